/*
 * Reads the size and pixel format of a PNG file without decoding its pixels, and encodes
 * single-colour RGB images to PNG bytes. For reading, readHeader checks the signature and has
 * readInfo fill a LayerImage, whose bitDepth and colourType the format queries then interpret. For
 * writing, encodeFlat prepares one row and encodeRows hands it to libpng once per image row.
 */
#include "LayerImage.h"
#include "PngErrors.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Reads the header chunks up to the pixels; kept free of objects with destructors so that a
// longjmp out of libpng skips nothing that needs cleaning up.
bool readInfo(png_structp png, png_infop info, std::FILE* file, LayerImage* header)
{
    // After a libpng error the header may be partly filled; readHeader throws in that case and
    // discards it.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // readHeader has already consumed the eight signature bytes, and without this libpng would
    // look for the signature in the bytes that follow them.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    header->width = static_cast<int>(png_get_image_width(png, info));
    header->height = static_cast<int>(png_get_image_height(png, info));
    header->bitDepth = png_get_bit_depth(png, info);
    header->colourType = png_get_color_type(png, info);
    return true;
}

void appendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

bool encodeRows(png_structp png, png_infop info, int width, int height, png_bytep row, std::string* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, appendToString, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Every row is the one before it: "up" filters them to zeros, and trying the others is wasted.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, row);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool LayerImage::hasAlpha() const
{
    // The colour type is a set of bits in which alpha is 4: RGBA (6) and grey with alpha (4)
    // match, RGB (2) does not. Transparency that a palette image keeps in a separate chunk is not
    // counted.
    return (colourType & PNG_COLOR_MASK_ALPHA) != 0;
}

bool LayerImage::isRgba8() const
{
    // Both parts must match, so a 16-bit RGBA image gives false.
    return bitDepth == 8 && colourType == PNG_COLOR_TYPE_RGB_ALPHA;
}

std::string LayerImage::formatName() const
{
    const char* kind = nullptr;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: kind = "greyscale"; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: kind = "greyscale with alpha"; break;
    case PNG_COLOR_TYPE_RGB: kind = "RGB"; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: kind = "RGBA"; break;
    case PNG_COLOR_TYPE_PALETTE: kind = "palette colour"; break;
    // Returns at once, so kind is never null when it is used below.
    default: return std::to_string(bitDepth) + "-bit, colour type " + std::to_string(colourType);
    }
    return std::to_string(bitDepth) + "-bit " + kind;
}

LayerImage LayerImage::readHeader(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error(std::string("cannot read it (") + std::strerror(errno) + ")");
    png_byte signature[8];
    // A file shorter than eight bytes fails the count and is reported like any other file that is
    // not a PNG.
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        throw std::runtime_error("is not a PNG image");
    }
    PngErrors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, PngErrors::onError,
                                             PngErrors::onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        // The plain FILE handle is not closed by a destructor, so each path that throws after
        // opening it has to close it first.
        std::fclose(file);
        throw std::runtime_error("cannot start the PNG decoder");
    }
    LayerImage header;
    const bool read = readInfo(png, info, file, &header);
    // libpng still holds the file pointer, so its structures go before the file is closed; both
    // are released before the result is checked.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!read)
        throw std::runtime_error(std::string("is a damaged or unreadable PNG image (") + errors.message + ")");
    return header;
}

std::string LayerImage::encodeFlat(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // One row is enough for any height: a 1000 x 1000 image needs 3000 bytes here instead of
    // 3,000,000.
    std::vector<png_byte> row(3 * static_cast<std::size_t>(width));
    for (std::size_t x = 0; x < row.size(); x += 3) {
        row[x] = red;
        row[x + 1] = green;
        row[x + 2] = blue;
    }
    return PngErrors::encode([&](png_structp png, png_infop info, std::string* out) {
        return encodeRows(png, info, width, height, row.data(), out);
    });
}
