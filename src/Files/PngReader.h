#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

/** Reads a PNG picture as 8-bit RGBA, row by row straight into the caller's buffer, from a
    source of bytes read as they are needed: a large layer image costs its pixels' memory and no
    more (no copy of the file, no picture in the file's own format beside it), and the reading
    can say how far it is.

    Every PNG form is read: greys become equal red, green and blue, palettes their colours,
    16-bit samples are scaled to 8 bits, and a picture without alpha (or palette transparency)
    gets alpha 0. Pictures larger than the given side are refused before any pixel is read. */
class PngReader {
public:
    // The picture's size and its pixels as the file holds them (libpng's colour type and bit
    // depth, and whether it has alpha, counting palette transparency).
    struct Header {
        std::uint32_t width = 0, height = 0;
        int colourType = 0;
        int bitDepth = 0;
        bool alpha = false;
    };
    // Up to `bytes` more bytes of the file into `into`; fewer only at its end (0: no more).
    using Source = std::function<std::size_t(unsigned char* into, std::size_t bytes)>;
    // The buffer of header.width x header.height x 4 bytes the rows go into (the caller's).
    using Allocate = std::function<unsigned char*(const Header& header)>;
    // The share of the rows read so far, 0 to 1, called every few rows.
    using Progress = std::function<void(float share)>;

    // Whether the 8 bytes at `first` are a PNG file's signature.
    static bool signature(const unsigned char* first);

    // Reads the PNG from `source`; std::runtime_error saying what is wrong (libpng's message)
    // when it is not a readable PNG or is larger than maxSide a side. A buffer already given by
    // `allocate` stays the caller's then, with the rows read so far.
    static Header read(const Source& source, std::uint32_t maxSide, const Allocate& allocate,
                       const Progress& progress = nullptr);
};
