#pragma once

#include "BuildQueue.h"
#include "InstanceShape.h"
#include "Instances.h"

#include <OgreAxisAlignedBox.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** Merges the instances of one page cell into one vertex and index list per template and material
    on a thread of its own, from a copy of the cell's instances that the frame takes, so that the
    frame only uploads finished lists. Builds run in the order they were asked for; the thread is
    joined when the builder goes. */
class InstanceBatchBuilder {
public:
    struct Job {
        std::uint64_t key;
        unsigned long ticket;
        Instances::Cell cell;
        std::vector<Instances::Instance> instances;
        // The shape of each kind (null: that kind is not drawn).
        std::vector<std::shared_ptr<const InstanceShape>> shapes;
    };
    // One material's triangles of one kind, positioned relative to the cell's corner.
    struct Part {
        std::string material;
        std::vector<InstanceShape::Vertex> vertices;
        // 16-bit indices when the vertices allow it, else 32-bit (`wide`).
        std::vector<std::uint16_t> shortIndices;
        std::vector<std::uint32_t> wideIndices;
        bool wide = false;
        std::size_t indexCount() const { return wide ? wideIndices.size() : shortIndices.size(); }
    };
    struct Batch {
        std::uint8_t kind;
        std::size_t instances;
        std::vector<Part> parts;
        Ogre::AxisAlignedBox bounds;
    };
    struct Result {
        std::uint64_t key;
        unsigned long ticket;
        std::vector<Batch> batches;
    };

    InstanceBatchBuilder();

    void submit(Job job) { queue.submit(std::move(job)); }
    // Forgets the build of `ticket` when it has not started yet or was not taken.
    void drop(unsigned long ticket) { queue.drop(ticket); }
    // Takes the builds finished so far, oldest first; never waits.
    std::vector<Result> finished() { return queue.finished(); }
    // Waits until every build asked for so far is finished.
    void wait() { queue.wait(); }
    // Whether builds are asked for or finished and not taken.
    bool busy() { return queue.busy(); }

    // The merging itself, on any thread.
    static Result build(const Job& job);

private:
    BuildQueue<Job, Result> queue;
};
