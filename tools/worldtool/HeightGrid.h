#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Samples of a file being exchanged with the world's heightmap, in the file's own value domain:
// `lowest` and `highest` are the smallest and largest values its format can hold (0 and 255 for
// an 8-bit image, -32768 and 32767 for signed 16-bit, ...). Row-major, row 0 first.
struct SampleGrid {
    int width = 0;
    int height = 0;
    long lowest = 0;
    long highest = 0;
    std::vector<double> values;
};

// Heights in world units onto file values and back. A linear map that sends the file's `lowest`
// value to world height `low` and its `highest` value to world height `high`, rounding to the
// nearest whole number. When the world range is no wider than the file's (high - low <=
// highest - lowest), every height gets its own file value, so heights -> file -> heights gives
// the heights back exactly.
struct RangeMap {
    long low;
    long high;
    long lowest;
    long highest;

    long toFile(long height) const;
    long toHeight(double value) const;
};

namespace HeightGrid {

// Heights from the bytes of "mapa.bin" (signed 16-bit little-endian, row-major) and back.
std::vector<std::int16_t> fromBytes(const std::string& bytes);
std::string toBytes(const std::vector<std::int16_t>& heights);
// The bytes of "mapa.bin" for `count` samples all at `height`.
std::string flatBytes(std::size_t count, std::int16_t height);

// The grid resampled onto width x height samples; a grid of that size comes back as it is. The
// corner samples of the source land on the corner samples of the result (a heightmap's samples
// are grid points, not pixel areas). Each axis on its own: one that grows is read bilinearly;
// one that shrinks averages, for each sample, the source (read linearly) over the span between
// its two neighbours' positions, so that detail finer than the result can hold is smoothed away
// instead of folding into bands; its first and last samples keep the source's border samples.
SampleGrid resample(SampleGrid grid, int width, int height);

// Raw sample formats: "s16le", "s16be", "u16le", "u16be". Returns false for an unknown name.
bool rawFormatRange(const std::string& format, long* lowest, long* highest);
SampleGrid decodeRaw(const std::string& bytes, int width, int height, const std::string& format);

} // namespace HeightGrid
