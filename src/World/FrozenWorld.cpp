/*
 * Gives a save the world's samples as they stood at construction, by copying a block just before
 * its first change instead of copying everything up front. The world's notices drive it:
 * worldChanging stores the old samples of blocks with rows still to read, and worldChanged checks
 * that each such block was stored. The reader takes each row from stored blocks where they exist
 * and from the live world elsewhere. One mutex guards the blocks, and the count of rows read
 * decides which of them still matter.
 */
#include "FrozenWorld.h"

#include "LayersTextures.h"
#include "Terrain.h"

#include <algorithm>
#include <cstring>

FrozenWorld::FrozenWorld(World& world, bool moreLayers)
    : world(world), w(world.width()), h(world.height()), more(moreLayers && world.moreLayers())
{
    const std::size_t count = std::size_t(across()) * std::size_t((h + SIDE - 1) / SIDE);
    for (int image = 0; image < BlockChanges::IMAGES; ++image) {
        // One null pointer a block, so no samples are copied yet: a 100 x 130 world gets 2 x 3 =
        // 6. An image that is not frozen gets an empty list, which unread() skips.
        blocks[image].resize(live(Image(image)) ? count : 0);
        rowsRead[image] = 0;
    }
    world.addListener(this);
}

FrozenWorld::~FrozenWorld() { world.removeListener(this); }

unsigned char* FrozenWorld::live(Image image) const
{
    return image == BlockChanges::MORE_LAYERS && !more ? nullptr : BlockChanges::data(world, image);
}

template <typename Visit> void FrozenWorld::unread(const World::Rect& samples, World::Data what, Visit visit)
{
    if (what == World::GROUND)
        return;
    for (int image = 0; image < BlockChanges::IMAGES; ++image) {
        if (blocks[image].empty() || (what == World::HEIGHTS) != (image == BlockChanges::HEIGHTS))
            continue;
        const long x0 = std::max(0L, samples.x0), x1 = std::min(w - 1, samples.x1);
        // Rows read already are safe to change: the save has them.
        const long y0 = std::max(rowsRead[image].load(), std::max(0L, samples.y0)), y1 = std::min(h - 1, samples.y1);
        // With 70 rows read, a change of rows 10 to 200 visits block rows 1 to 3 only.
        for (long by = y0 / SIDE; x0 <= x1 && y0 <= y1 && by <= y1 / SIDE; ++by)
            for (long bx = x0 / SIDE; bx <= x1 / SIDE; ++bx)
                visit(Image(image), bx, by, blocks[image][std::size_t(by) * std::size_t(across()) + std::size_t(bx)]);
    }
}

void FrozenWorld::worldChanging(const World::Rect& samples, World::Data what)
{
    std::lock_guard<std::mutex> guard(lock);
    unread(samples, what, [&](Image image, long bx, long by, std::unique_ptr<unsigned char[]>& block) {
        // The first copy holds the frozen samples; copying again at a later change would replace
        // them with edited ones.
        if (block)
            return;
        // The block as the save must see it, row by row.
        const unsigned char* source = live(image);
        const std::size_t bytes = BlockChanges::sampleBytes(image);
        const long columns = std::min(SIDE, w - bx * SIDE), rows = std::min(SIDE, h - by * SIDE);
        const std::size_t line = std::size_t(columns) * bytes;
        block.reset(new unsigned char[line * std::size_t(rows)]);
        for (long y = 0; y < rows; ++y)
            std::memcpy(block.get() + std::size_t(y) * line,
                        source + (std::size_t(by * SIDE + y) * std::size_t(w) + std::size_t(bx * SIDE)) * bytes, line);
        kept += line * std::size_t(rows);
    });
}

void FrozenWorld::worldChanged(const World::Rect& samples, World::Data what)
{
    std::lock_guard<std::mutex> guard(lock);
    unread(samples, what, [&](Image, long, long, std::unique_ptr<unsigned char[]>& block) {
        // Rows still to be read changed with no copy made first, so the frozen samples are lost.
        if (!block)
            tornSeen = true;
    });
}

void FrozenWorld::read(Image image, long y, unsigned char* out, bool done)
{
    const std::size_t bytes = BlockChanges::sampleBytes(image);
    const unsigned char* source = live(image);
    {
        // Held while copying, so that a worldChanging call waits and its change cannot start in
        // the middle of a live row.
        std::lock_guard<std::mutex> guard(lock);
        const long by = y / SIDE;
        for (long bx = 0; bx < across(); ++bx) {
            const long columns = std::min(SIDE, w - bx * SIDE);
            const std::size_t line = std::size_t(columns) * bytes;
            const std::unique_ptr<unsigned char[]>& block = blocks[image][std::size_t(by) * std::size_t(across()) + std::size_t(bx)];
            // A kept block packs its own rows, while live rows lie a whole world width apart: row
            // 70 is row 6 of its kept block.
            const unsigned char* from = block ? block.get() + std::size_t(y - by * SIDE) * line
                                              : source + (std::size_t(y) * std::size_t(w) + std::size_t(bx * SIDE)) * bytes;
            std::memcpy(out + std::size_t(bx * SIDE) * bytes, from, line);
        }
        if (done)
            rowsRead[image] = std::max(rowsRead[image].load(), y + 1);
    }
    // A block row read whole is kept no longer.
    if (done && ((y + 1) % SIDE == 0 || y + 1 == h)) {
        std::lock_guard<std::mutex> guard(lock);
        const long by = y / SIDE;
        for (long bx = 0; bx < across(); ++bx) {
            std::unique_ptr<unsigned char[]>& block = blocks[image][std::size_t(by) * std::size_t(across()) + std::size_t(bx)];
            // The count of rows read is already past this block row, so later notices do not visit
            // it or copy it again.
            block.reset();
        }
    }
}
