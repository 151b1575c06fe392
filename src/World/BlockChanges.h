#pragma once

#include "World.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** Which blocks of the world's heights and layer pixels changed since a given moment, and the
    file that carries such blocks: the autosave keeps only what differs from Media/'s files.

    The world's grid is cut into blocks of SIDE x SIDE samples (smaller at the right and bottom
    edges). Each block of each image remembers the moment (a count the caller keeps, growing) of
    its last change, so "every block changed after moment m" costs a pass over the blocks, not
    over the samples.

    The file ("changes-N.blocks"): the 8 bytes "WEBLKS1\n", then four little-endian 32-bit
    numbers: the world's width and height in samples, SIDE, and the count of blocks; then each
    block: three 32-bit numbers (its image: 0 heights, 1 layer image, 2 second layer image; its
    column and row of blocks) and its samples row by row (2 bytes a height, 4 bytes a pixel). */
class BlockChanges {
public:
    static const long SIDE = 64;
    static const char MAGIC[9];
    enum Image { HEIGHTS, LAYERS, MORE_LAYERS, IMAGES };

    // Blocks for a world of width x height samples, none changed (moment 0).
    void reset(long width, long height);
    long width() const { return w; }
    long height() const { return h; }

    // The samples `samples` of `image` changed at moment `mark`.
    void mark(Image image, const World::Rect& samples, std::uint64_t mark);
    // The blocks of `world` changed after moment `since` (those of the second layer image only
    // while the world has one): how many, and the bytes of their file.
    std::size_t countSince(const World& world, std::uint64_t since) const;
    std::size_t bytesSince(const World& world, std::uint64_t since) const;
    // Writes that file into `out`, resized to its length (reusing its memory when it has room).
    void write(const World& world, std::uint64_t since, std::vector<unsigned char>& out) const;

    // What a file holds, checked: its header and every block within its world; the world's size
    // goes to `width` and `height`. std::runtime_error saying what is wrong otherwise.
    static void check(const std::string& bytes, long& width, long& height);
    // Writes a checked file's blocks into `world` (making its second layer image when a block
    // needs it) and marks them changed at `mark`. std::runtime_error when the file does not
    // fit the world; nothing is written then.
    void apply(const std::string& bytes, World& world, std::uint64_t mark);

    // An image's bytes a sample (2 a height, 4 a pixel), and its first byte in `world` (null
    // while the world has no such image).
    static std::size_t sampleBytes(Image image);
    static unsigned char* data(const World& world, Image image);

private:
    long across() const { return (w + SIDE - 1) / SIDE; }
    long down() const { return (h + SIDE - 1) / SIDE; }
    // The bytes of block (bx, by) of an image of `bytes` a sample.
    std::size_t blockBytes(long bx, long by, std::size_t bytes) const;

    long w = 0, h = 0;
    std::vector<std::uint64_t> changedAt[IMAGES];
};
