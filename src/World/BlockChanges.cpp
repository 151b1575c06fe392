/*
 * Remembers, for each image of the world, the change count at which every square block of samples
 * was last touched, and turns the blocks touched after a given count into bytes and back. reset()
 * comes first, as it sizes the tables that mark() stamps and write() reads. write() copies the
 * chosen blocks out of the world's own buffers. apply() has check() go through the whole input,
 * then copies the blocks back and stamps them, so that a later write() can pick them up again.
 */
#include "BlockChanges.h"

#include "LayersTextures.h"
#include "Terrain.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// Eight characters and the closing null; only the eight are written and compared.
const char BlockChanges::MAGIC[9] = "WEBLKS1\n";

namespace {

// The magic, then width, height, block side and number of blocks: 24 bytes.
const std::size_t HEADER = 8 + 4 * 4;
// Before each block's samples: its image, block column and block row, 12 bytes.
const std::size_t RECORD = 3 * 4;

// Lowest byte first on any machine, so 0x0102 becomes 02 01 00 00. `out` must already have room:
// `at` moves on, but the vector does not grow.
void put(std::vector<unsigned char>& out, std::size_t& at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at++] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t get(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Without the cast to unsigned char, a byte of 0x80 would be sign-extended where char is
    // signed and set all the higher bits.
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

} // namespace

void BlockChanges::reset(long width, long height)
{
    w = width;
    h = height;
    // Zero means untouched: the comparisons with `since` are strict, so such a block is not
    // written even for a `since` of 0.
    for (std::vector<std::uint64_t>& blocks : changedAt)
        blocks.assign(std::size_t(across()) * std::size_t(down()), 0);
}

void BlockChanges::mark(Image image, const World::Rect& samples, std::uint64_t mark)
{
    // The rectangle includes both its corners. Clipping comes before the division into blocks,
    // which would round a small negative coordinate to block 0. Samples SIDE - 1 to SIDE touch
    // blocks 0 and 1.
    const long x0 = std::max(0L, samples.x0), y0 = std::max(0L, samples.y0);
    const long x1 = std::min(w - 1, samples.x1), y1 = std::min(h - 1, samples.y1);
    if (x0 > x1 || y0 > y1)
        return;
    std::vector<std::uint64_t>& blocks = changedAt[image];
    for (long by = y0 / SIDE; by <= y1 / SIDE; ++by)
        for (long bx = x0 / SIDE; bx <= x1 / SIDE; ++bx)
            blocks[std::size_t(by) * std::size_t(across()) + std::size_t(bx)] = mark;
}

std::size_t BlockChanges::sampleBytes(Image image) { return image == HEIGHTS ? 2 : 4; }

// Null when the world does not have the image; the counting and writing methods then skip it, even
// if its blocks were marked.
unsigned char* BlockChanges::data(const World& world, Image image)
{
    switch (image) {
    case HEIGHTS:
        return world.terrain() ? reinterpret_cast<unsigned char*>(world.terrain()->getTerrainDataPtr()) : nullptr;
    case LAYERS:
        return world.layers() ? world.layers()->map.getData() : nullptr;
    case MORE_LAYERS:
        return world.moreLayers() ? world.moreLayers()->map.getData() : nullptr;
    default:
        return nullptr;
    }
}

std::size_t BlockChanges::blockBytes(long bx, long by, std::size_t bytes) const
{
    // Blocks at the right and bottom edges are cut to the world: with w = 2 * SIDE + 1, block
    // column 2 is one sample wide.
    const long columns = std::min(SIDE, w - bx * SIDE), rows = std::min(SIDE, h - by * SIDE);
    return std::size_t(columns) * std::size_t(rows) * bytes;
}

std::size_t BlockChanges::countSince(const World& world, std::uint64_t since) const
{
    std::size_t count = 0;
    for (int image = 0; image < IMAGES; ++image) {
        if (!data(world, Image(image)))
            continue;
        for (std::uint64_t at : changedAt[image])
            count += at > since;
    }
    return count;
}

// Must choose the same blocks as write() and countSince(), since write() sizes its buffer by it.
// With no changed block it is still the header's size.
std::size_t BlockChanges::bytesSince(const World& world, std::uint64_t since) const
{
    std::size_t bytes = HEADER;
    for (int image = 0; image < IMAGES; ++image) {
        if (!data(world, Image(image)))
            continue;
        const std::vector<std::uint64_t>& blocks = changedAt[image];
        for (long by = 0; by < down(); ++by)
            for (long bx = 0; bx < across(); ++bx)
                if (blocks[std::size_t(by) * std::size_t(across()) + std::size_t(bx)] > since)
                    bytes += RECORD + blockBytes(bx, by, sampleBytes(Image(image)));
    }
    return bytes;
}

void BlockChanges::write(const World& world, std::uint64_t since, std::vector<unsigned char>& out) const
{
    // Sized once to the exact total; everything below writes in place at `at`.
    out.resize(bytesSince(world, since));
    std::memcpy(out.data(), MAGIC, 8);
    std::size_t at = 8;
    put(out, at, std::uint32_t(w));
    put(out, at, std::uint32_t(h));
    put(out, at, std::uint32_t(SIDE));
    put(out, at, std::uint32_t(countSince(world, since)));
    for (int image = 0; image < IMAGES; ++image) {
        const unsigned char* source = data(world, Image(image));
        if (!source)
            continue;
        const std::size_t bytes = sampleBytes(Image(image));
        const std::vector<std::uint64_t>& blocks = changedAt[image];
        for (long by = 0; by < down(); ++by) {
            for (long bx = 0; bx < across(); ++bx) {
                if (blocks[std::size_t(by) * std::size_t(across()) + std::size_t(bx)] <= since)
                    continue;
                put(out, at, std::uint32_t(image));
                put(out, at, std::uint32_t(bx));
                put(out, at, std::uint32_t(by));
                const long columns = std::min(SIDE, w - bx * SIDE), rows = std::min(SIDE, h - by * SIDE);
                const std::size_t row = std::size_t(columns) * bytes;
                // A block's rows lie w samples apart in the image but follow each other without
                // gaps in the file. Samples are copied as they are in memory, unlike the numbers
                // written by put().
                for (long y = by * SIDE; y < by * SIDE + rows; ++y) {
                    std::memcpy(out.data() + at, source + (std::size_t(y) * std::size_t(w) + std::size_t(bx * SIDE)) * bytes, row);
                    at += row;
                }
            }
        }
    }
}

// Needs no world, and sets `width` and `height` only when the whole input holds together.
void BlockChanges::check(const std::string& bytes, long& width, long& height)
{
    if (bytes.size() < HEADER || bytes.compare(0, 8, MAGIC, 8) != 0)
        throw std::runtime_error("not a file of changed blocks");
    const std::uint32_t fileWidth = get(bytes, 8), fileHeight = get(bytes, 12), side = get(bytes, 16), count = get(bytes, 20);
    if (fileWidth < std::uint32_t(World::MIN_SIDE) || fileWidth > std::uint32_t(World::MAX_SIDE) ||
        fileHeight < std::uint32_t(World::MIN_SIDE) || fileHeight > std::uint32_t(World::MAX_SIDE) || side != SIDE)
        throw std::runtime_error("its world of " + std::to_string(fileWidth) + " x " + std::to_string(fileHeight) +
                                 " samples in blocks of " + std::to_string(side) + " is not one the editor makes");
    // Only lends its size to across(), down() and blockBytes(); its tables stay empty.
    BlockChanges shape;
    shape.w = fileWidth;
    shape.h = fileHeight;
    std::size_t at = HEADER;
    for (std::uint32_t i = 0; i < count; ++i) {
        // `at` never passes the end, so the subtraction cannot wrap, whereas adding lengths to
        // `at` first could.
        if (bytes.size() - at < RECORD)
            throw std::runtime_error("it ends inside block " + std::to_string(i + 1) + " of " + std::to_string(count));
        const std::uint32_t image = get(bytes, at), bx = get(bytes, at + 4), by = get(bytes, at + 8);
        if (image >= IMAGES || bx >= std::uint32_t(shape.across()) || by >= std::uint32_t(shape.down()))
            throw std::runtime_error("block " + std::to_string(i + 1) + " lies outside its world");
        const std::size_t length = shape.blockBytes(long(bx), long(by), sampleBytes(Image(image)));
        if (bytes.size() - at - RECORD < length)
            throw std::runtime_error("it ends inside block " + std::to_string(i + 1) + " of " + std::to_string(count));
        at += RECORD + length;
    }
    if (at != bytes.size())
        throw std::runtime_error("it has " + std::to_string(bytes.size() - at) + " bytes after its last block");
    width = long(fileWidth);
    height = long(fileHeight);
}

// Sizes are compared with both the world and these tables before anything is copied, so input
// refused here leaves the world as it was. Blocks overwrite what is there, so successive files
// must be applied in the order they were written.
void BlockChanges::apply(const std::string& bytes, World& world, std::uint64_t mark)
{
    long width = 0, height = 0;
    check(bytes, width, height);
    if (width != world.width() || height != world.height() || width != w || height != h)
        throw std::runtime_error("its blocks are of a world of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " samples, not of this one");
    const std::uint32_t count = get(bytes, 20);
    std::size_t at = HEADER;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Image image = Image(get(bytes, at));
        const long bx = long(get(bytes, at + 4)), by = long(get(bytes, at + 8));
        at += RECORD;
        // Comes before data(), so that the pointer is taken from the layers as they are after this
        // call.
        if (image == MORE_LAYERS)
            world.makeMoreLayers();
        unsigned char* target = data(world, image);
        const std::size_t sample = sampleBytes(image);
        const long columns = std::min(SIDE, w - bx * SIDE), rows = std::min(SIDE, h - by * SIDE);
        const std::size_t row = std::size_t(columns) * sample;
        for (long y = by * SIDE; y < by * SIDE + rows; ++y) {
            std::memcpy(target + (std::size_t(y) * std::size_t(w) + std::size_t(bx * SIDE)) * sample, bytes.data() + at, row);
            at += row;
        }
        // Counts the block as changed at `mark`: a write() with a smaller `since` includes it, one
        // with `since` equal to `mark` does not.
        changedAt[image][std::size_t(by) * std::size_t(across()) + std::size_t(bx)] = mark;
    }
}
