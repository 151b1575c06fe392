#pragma once

#include "PageSamples.h"
#include "PageShape.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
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
    // Lets the build under way finish, drops the others and joins the thread.
    ~PageBuilder();
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    void submit(Job job);
    // Forgets the build of `ticket` when it has not started yet.
    void drop(unsigned long ticket);
    // Takes the builds finished so far, oldest first; never waits.
    std::vector<Result> finished();
    // Waits until every build asked for so far is finished.
    void wait();

private:
    void run();

    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::vector<Result> done;
    bool building = false;
    bool stopping = false;
    std::thread worker;
};
