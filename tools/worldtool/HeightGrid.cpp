/*
 * Moves height samples between byte layouts, grid sizes and value ranges. Raw files become a
 * SampleGrid of doubles, which can be stretched to the world's size while keeping its fractions,
 * and RangeMap rounds only when it converts a value. The functions do not validate their input, so
 * sizes, format names and ranges must be checked beforehand.
 */
#include "HeightGrid.h"

#include <algorithm>
#include <cmath>

long RangeMap::toFile(long height) const
{
    // Needs high to differ from low. With heights 0 to 1000 on 0 to 255, 500 gives 127.5 and
    // rounds to 128; 1200 gives 306, as nothing is clamped here.
    const double t = double(height - low) / double(high - low);
    return std::lround(double(lowest) + t * double(highest - lowest));
}

long RangeMap::toHeight(double value) const
{
    const double t = (value - double(lowest)) / double(highest - lowest);
    const long height = std::lround(double(low) + t * double(high - low));
    // A world range or value beyond 16 bits is held to what the heightmap can store.
    return std::clamp(height, -32768L, 32767L);
}

namespace HeightGrid {

std::vector<std::int16_t> fromBytes(const std::string& bytes)
{
    // An odd last byte is ignored: 5 bytes give 2 heights.
    std::vector<std::int16_t> heights(bytes.size() / 2);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // Going through unsigned char stops bytes from 0x80 up from sign-extending into the other
        // half. FE FF becomes 0xFFFE, which is -2.
        const auto lo = static_cast<unsigned char>(bytes[2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        heights[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
    }
    return heights;
}

std::string toBytes(const std::vector<std::int16_t>& heights)
{
    std::string bytes(heights.size() * 2, '\0');
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(heights[i]);
        bytes[2 * i] = static_cast<char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    return bytes;
}

SampleGrid resampleToWorld(const SampleGrid& grid)
{
    if (grid.width == side && grid.height == side)
        return grid;
    SampleGrid out;
    out.width = side;
    out.height = side;
    out.lowest = grid.lowest;
    out.highest = grid.highest;
    out.values.resize(std::size_t(side) * side);

    // Source coordinate of world sample i along an axis of n source samples.
    auto source = [](int i, int n, int* i0, int* i1, double* f) {
        // With 500 source samples, world sample 999 lands on 499 exactly; a single source sample
        // is repeated everywhere.
        const double s = n > 1 ? double(i) * double(n - 1) / double(side - 1) : 0.0;
        *i0 = std::min(int(s), n - 1);
        *i1 = std::min(*i0 + 1, n - 1);
        *f = s - double(*i0);
    };
    for (int y = 0; y < side; ++y) {
        int y0, y1;
        double fy;
        source(y, grid.height, &y0, &y1, &fy);
        const double* row0 = &grid.values[std::size_t(y0) * grid.width];
        const double* row1 = &grid.values[std::size_t(y1) * grid.width];
        for (int x = 0; x < side; ++x) {
            int x0, x1;
            double fx;
            source(x, grid.width, &x0, &x1, &fx);
            const double top = row0[x0] + (row0[x1] - row0[x0]) * fx;
            const double bottom = row1[x0] + (row1[x1] - row1[x0]) * fx;
            out.values[std::size_t(y) * side + x] = top + (bottom - top) * fy;
        }
    }
    return out;
}

bool rawFormatRange(const std::string& format, long* lowest, long* highest)
{
    if (format == "s16le" || format == "s16be") {
        *lowest = -32768;
        *highest = 32767;
        return true;
    }
    if (format == "u16le" || format == "u16be") {
        *lowest = 0;
        *highest = 65535;
        return true;
    }
    return false;
}

SampleGrid decodeRaw(const std::string& bytes, int width, int height, const std::string& format)
{
    SampleGrid grid;
    grid.width = width;
    grid.height = height;
    rawFormatRange(format, &grid.lowest, &grid.highest);
    // The letters are read by position, so format must be one of the four known names.
    const bool bigEndian = format[3] == 'b';
    const bool isSigned = format[0] == 's';
    grid.values.resize(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < grid.values.size(); ++i) {
        // Expects at least 2 × width × height bytes.
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        // Bytes 12 34 give 0x1234 as big-endian and 0x3412 as little-endian.
        const auto u = static_cast<std::uint16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
        grid.values[i] = isSigned ? double(static_cast<std::int16_t>(u)) : double(u);
    }
    return grid;
}

} // namespace HeightGrid
