#pragma once

#include <cstdint>
#include <string>

// A world's layer image: a PNG on the heightmap's grid whose red, green, blue and alpha channels
// weight four ground layers (Media/terrain.png layers 1..4, an image without alpha having no
// weight on layer 4; Media/terrain2.png, 8-bit RGBA, layers 5..8). The tool only makes flat ones
// (8-bit RGB) and reads the header of any.
struct LayerImage {
    int width = 0;
    int height = 0;
    // As the PNG header gives them: 1, 2, 4, 8 or 16 bits a sample; PNG_COLOR_TYPE_GRAY (0), _RGB
    // (2), _PALETTE (3), _GRAY_ALPHA (4) or _RGB_ALPHA (6).
    int bitDepth = 0;
    int colourType = 0;

    bool hasAlpha() const;
    // 8 bits a sample, red, green, blue and alpha: the format of a second layer image.
    bool isRgba8() const;
    // "8-bit RGBA", "16-bit greyscale", "8-bit palette colour"...
    std::string formatName() const;

    // The size and pixel format in the PNG's header, read without decoding the pixels. Throws
    // std::runtime_error with a message meant for the user (without the file name) when the file
    // cannot be read or does not start as a PNG image.
    static LayerImage readHeader(const std::string& path);

    // Encodes a width x height image of one colour. Rows go to the encoder one at a time, so
    // memory holds one row and the compressed file (small: the rows are all alike).
    static std::string encodeFlat(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
};
