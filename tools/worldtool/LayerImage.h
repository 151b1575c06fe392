#pragma once

#include <cstdint>
#include <string>

// The world's layer image (Media/terrain.png): an 8-bit RGB PNG on the heightmap's grid whose red,
// green and blue channels weight ground layers 1..3. The tool only makes flat ones and reads the
// size of any.
struct LayerImage {
    int width = 0;
    int height = 0;

    // The size in the PNG's header, read without decoding the pixels. Throws std::runtime_error
    // with a message meant for the user (without the file name) when the file cannot be read or
    // does not start as a PNG image.
    static LayerImage readSize(const std::string& path);

    // Encodes a width x height image of one colour. Rows go to the encoder one at a time, so
    // memory holds one row and the compressed file (small: the rows are all alike).
    static std::string encodeFlat(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
};
