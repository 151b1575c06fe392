#pragma once

#include "BlockChanges.h"
#include "World.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

/** The world's heights and layer pixels as they were at one moment, for a save that reads them
    on its own thread while the user goes on editing: nothing is copied up front; a block of
    64 x 64 samples is kept aside only when the world is about to change it (World::changing)
    and the save has not read it yet. So a save costs the memory of what is edited meanwhile, not
    a second world.

    Made, told of changes and dropped on the frame's thread; rows are read on any thread. */
class FrozenWorld : public World::Listener {
public:
    static const long SIDE = BlockChanges::SIDE;
    // The images, as the autosave's blocks name them.
    using Image = BlockChanges::Image;

    // Freezes `world` (its second layer image too when `moreLayers`); listens to it until dropped.
    FrozenWorld(World& world, bool moreLayers);
    ~FrozenWorld();
    FrozenWorld(const FrozenWorld&) = delete;
    FrozenWorld& operator=(const FrozenWorld&) = delete;

    long width() const { return w; }
    long height() const { return h; }
    // Row y of `image` as it was frozen, into `out` (width x sampleBytes). Rows are read in order;
    // once row y is read, the blocks wholly above it need no keeping any more. peek reads a row
    // the same way and leaves it to be read (a pass that looks at the image before writing it).
    void row(Image image, long y, unsigned char* out) { read(image, y, out, true); }
    void peek(Image image, long y, unsigned char* out) { read(image, y, out, false); }

    // Whether the world changed somewhere the save had not read yet without saying so first
    // (then what is read may be a mix; a save must not be trusted).
    bool torn() const { return tornSeen; }
    // The bytes kept aside so far.
    std::size_t keptBytes() const { return kept; }

    void worldChanging(const World::Rect& samples, World::Data what) override;
    void worldChanged(const World::Rect& samples, World::Data what) override;

private:
    void read(Image image, long y, unsigned char* out, bool done);
    unsigned char* live(Image image) const;
    long across() const { return (w + SIDE - 1) / SIDE; }
    // Visits the blocks under `samples` of the images `what` stands for that the save has not
    // read yet, with the image; the caller holds the lock.
    template <typename Visit> void unread(const World::Rect& samples, World::Data what, Visit visit);

    World& world;
    long w, h;
    bool more;
    std::mutex lock;
    std::vector<std::unique_ptr<unsigned char[]>> blocks[BlockChanges::IMAGES];
    // The rows of each image read so far.
    std::atomic<long> rowsRead[BlockChanges::IMAGES];
    std::atomic<bool> tornSeen{false};
    std::size_t kept = 0;
};
