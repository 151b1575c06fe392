#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A greyscale PNG read or written through libpng. Samples are row-major, row 0 first; `bits` is
// 8 or 16 (1, 2 and 4-bit files are widened to 8 bits with their full range kept).
struct GreyPng {
    int width = 0;
    int height = 0;
    int bits = 16;
    std::vector<std::uint16_t> samples;

    // Decodes a whole PNG file held in memory. Throws std::runtime_error with a message meant for
    // the user (what is wrong with the file, without the file name) when the bytes are not a PNG,
    // are damaged, hold colour, or are larger than `maxSide` along a side.
    static GreyPng decode(const std::string& bytes, int maxSide);

    // Encodes as a 16-bit greyscale PNG (`bits` must be 16).
    std::string encode16() const;
};
