#include "FrozenWorld.h"

#include "LayersTextures.h"
#include "Terrain.h"

#include <algorithm>
#include <cstring>

FrozenWorld::FrozenWorld(World& world, bool moreLayers)
    : world(world), w(world.width()), h(world.height()), more(moreLayers && world.moreLayers())
{
    const std::size_t count = std::size_t(across()) * std::size_t((h + SIDE - 1) / SIDE);
    for (int image = 0; image < IMAGES; ++image) {
        blocks[image].resize(live(Image(image)) ? count : 0);
        rowsRead[image] = 0;
    }
    world.addListener(this);
}

FrozenWorld::~FrozenWorld() { world.removeListener(this); }

unsigned char* FrozenWorld::live(Image image) const
{
    switch (image) {
    case HEIGHTS:
        return world.terrain() ? reinterpret_cast<unsigned char*>(world.terrain()->getTerrainDataPtr()) : nullptr;
    case LAYERS:
        return world.layers() ? world.layers()->map.getData() : nullptr;
    case MORE_LAYERS:
        return more && world.moreLayers() ? world.moreLayers()->map.getData() : nullptr;
    default:
        return nullptr;
    }
}

template <typename Visit> void FrozenWorld::unread(Image image, const World::Rect& samples, Visit visit)
{
    if (blocks[image].empty())
        return;
    const long x0 = std::max(0L, samples.x0), x1 = std::min(w - 1, samples.x1);
    // Rows read already are safe to change: the save has them.
    const long y0 = std::max(rowsRead[image].load(), std::max(0L, samples.y0)), y1 = std::min(h - 1, samples.y1);
    if (x0 > x1 || y0 > y1)
        return;
    for (long by = y0 / SIDE; by <= y1 / SIDE; ++by)
        for (long bx = x0 / SIDE; bx <= x1 / SIDE; ++bx)
            visit(bx, by, blocks[image][std::size_t(by) * std::size_t(across()) + std::size_t(bx)]);
}

void FrozenWorld::worldChanging(const World::Rect& samples, World::Data what)
{
    if (what == World::GROUND)
        return;
    std::lock_guard<std::mutex> guard(lock);
    for (int image = 0; image < IMAGES; ++image) {
        if ((what == World::HEIGHTS) != (image == HEIGHTS))
            continue;
        const unsigned char* source = live(Image(image));
        const std::size_t bytes = sampleBytes(Image(image));
        unread(Image(image), samples, [&](long bx, long by, std::unique_ptr<unsigned char[]>& block) {
            if (block)
                return;
            // The block as the save must see it, row by row.
            const long columns = std::min(SIDE, w - bx * SIDE), rows = std::min(SIDE, h - by * SIDE);
            const std::size_t line = std::size_t(columns) * bytes;
            block.reset(new unsigned char[line * std::size_t(rows)]);
            for (long y = 0; y < rows; ++y)
                std::memcpy(block.get() + std::size_t(y) * line,
                            source + (std::size_t(by * SIDE + y) * std::size_t(w) + std::size_t(bx * SIDE)) * bytes, line);
            kept += line * std::size_t(rows);
        });
    }
}

void FrozenWorld::worldChanged(const World::Rect& samples, World::Data what)
{
    if (what == World::GROUND)
        return;
    std::lock_guard<std::mutex> guard(lock);
    for (int image = 0; image < IMAGES; ++image) {
        if ((what == World::HEIGHTS) != (image == HEIGHTS))
            continue;
        unread(Image(image), samples, [&](long, long, std::unique_ptr<unsigned char[]>& block) {
            if (!block)
                tornSeen = true;
        });
    }
}

void FrozenWorld::read(Image image, long y, unsigned char* out, bool done)
{
    const std::size_t bytes = sampleBytes(image);
    const unsigned char* source = live(image);
    {
        std::lock_guard<std::mutex> guard(lock);
        const long by = y / SIDE;
        for (long bx = 0; bx < across(); ++bx) {
            const long columns = std::min(SIDE, w - bx * SIDE);
            const std::size_t line = std::size_t(columns) * bytes;
            const std::unique_ptr<unsigned char[]>& block = blocks[image][std::size_t(by) * std::size_t(across()) + std::size_t(bx)];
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
            block.reset();
        }
    }
}
