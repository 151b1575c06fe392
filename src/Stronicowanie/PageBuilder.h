#pragma once

#include "BuildQueue.h"
#include "PageSamples.h"
#include "PageShape.h"

#include <vector>

// Works out pages' meshes (PageShape::build) on a thread of its own, from copies of their
// samples that the frame takes, so that the frame never waits for the vertex work and the thread
// never reads the world the frame writes. Builds run in the order they were asked for; the
// finished ones wait until the frame takes them. The thread is joined when the builder goes.
class PageBuilder {
public:
    struct Job {
        // The page's cell key and the build's number, by which the page manager knows its own.
        long long key;
        unsigned long ticket;
        PageShape::Layout layout;
        PageSamples samples;
    };
    struct Result {
        long long key;
        unsigned long ticket;
        PageShape::Layout layout;
        // The samples the mesh was made from, to tell whether the world still holds them.
        PageSamples samples;
        PageShape::Mesh mesh;
    };

    PageBuilder();

    void submit(Job job) { queue.submit(std::move(job)); }
    // Forgets the build of `ticket` when it has not started yet or was not taken.
    void drop(unsigned long ticket) { queue.drop(ticket); }
    // Takes the builds finished so far, oldest first; never waits.
    std::vector<Result> finished() { return queue.finished(); }
    // Waits until every build asked for so far is finished.
    void wait() { queue.wait(); }

    // The page's mesh from the job's copy of its samples, on any thread.
    static Result build(Job& job);

private:
    BuildQueue<Job, Result> queue;
};
