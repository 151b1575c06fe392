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

namespace {

// The source samples one result sample is made of, along one axis: `weights` for the samples
// from `first` on.
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

// Result sample i of an axis that grows from n to m samples: the straight line between the two
// source samples around its position.
Taps linearTaps(int i, int n, int m)
{
    const double position = n > 1 && m > 1 ? double(i) * double(n - 1) / double(m - 1) : 0.0;
    const int i0 = std::min(int(position), n - 1);
    const double f = position - double(i0);
    if (i0 == n - 1 || f == 0.0)
        return {i0, {1.0}};
    return {i0, {1.0 - f, f}};
}

// Result sample i of an axis that shrinks from n to m samples: the mean of the source, read
// linearly between its samples, from the position of result sample i - 1 to that of i + 1. A
// span two result samples wide cancels the finest wave the result can hold (two samples a period)
// and weakens those around it, which would otherwise alias into long bands. The border samples
// keep the source's: a span centred on them would reach outside the map.
Taps averageTaps(int i, int n, int m)
{
    if (i == 0 || m < 2)
        return {0, {1.0}};
    if (i == m - 1)
        return {n - 1, {1.0}};
    const double step = double(n - 1) / double(m - 1);
    const double from = double(i - 1) * step;
    const double to = std::min(double(i + 1) * step, double(n - 1));
    Taps taps;
    taps.first = int(from);
    const int last = std::min(int(std::ceil(to)), n - 1);
    taps.weights.assign(std::size_t(last - taps.first + 1), 0.0);
    // Over each source interval [j, j + 1] the surface is a straight line: its integral over the
    // part [u, w] of the interval inside the span is (w - u) times its value at the part's middle.
    double total = 0.0;
    for (int j = taps.first; j < last; ++j) {
        const double u = std::max(from, double(j));
        const double w = std::min(to, double(j + 1));
        if (w <= u)
            continue;
        const double middle = (u + w) / 2 - double(j);
        taps.weights[std::size_t(j - taps.first)] += (w - u) * (1.0 - middle);
        taps.weights[std::size_t(j + 1 - taps.first)] += (w - u) * middle;
        total += w - u;
    }
    for (double& weight : taps.weights)
        weight /= total;
    return taps;
}

std::vector<Taps> axisTaps(int n, int m)
{
    std::vector<Taps> taps(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i)
        taps[std::size_t(i)] = m > n ? linearTaps(i, n, m) : averageTaps(i, n, m);
    return taps;
}

// Each of the `rows` rows of n samples resampled to taps.size() samples.
std::vector<double> alongRows(const std::vector<double>& values, int n, int rows, const std::vector<Taps>& taps)
{
    const std::size_t m = taps.size();
    std::vector<double> out(m * std::size_t(rows));
    for (std::size_t y = 0; y < std::size_t(rows); ++y) {
        const double* source = &values[y * std::size_t(n)];
        double* target = &out[y * m];
        for (std::size_t x = 0; x < m; ++x) {
            double sum = 0.0;
            for (std::size_t k = 0; k < taps[x].weights.size(); ++k)
                sum += taps[x].weights[k] * source[std::size_t(taps[x].first) + k];
            target[x] = sum;
        }
    }
    return out;
}

// Each of the `columns` columns resampled to taps.size() samples; whole rows are weighted and
// added, in memory order.
std::vector<double> alongColumns(const std::vector<double>& values, int columns, const std::vector<Taps>& taps)
{
    const std::size_t width = std::size_t(columns);
    std::vector<double> out(width * taps.size(), 0.0);
    for (std::size_t y = 0; y < taps.size(); ++y) {
        double* target = &out[y * width];
        for (std::size_t k = 0; k < taps[y].weights.size(); ++k) {
            const double weight = taps[y].weights[k];
            const double* source = &values[(std::size_t(taps[y].first) + k) * width];
            for (std::size_t x = 0; x < width; ++x)
                target[x] += weight * source[x];
        }
    }
    return out;
}

} // namespace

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

std::string flatBytes(std::size_t count, std::int16_t height)
{
    const auto v = static_cast<std::uint16_t>(height);
    std::string bytes(count * 2, static_cast<char>(v & 0xFF));
    for (std::size_t i = 1; i < bytes.size(); i += 2)
        bytes[i] = static_cast<char>(v >> 8);
    return bytes;
}

SampleGrid resample(SampleGrid grid, int width, int height)
{
    if (grid.width != width) {
        grid.values = alongRows(grid.values, grid.width, grid.height, axisTaps(grid.width, width));
        grid.width = width;
    }
    if (grid.height != height) {
        grid.values = alongColumns(grid.values, grid.width, axisTaps(grid.height, height));
        grid.height = height;
    }
    return grid;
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
