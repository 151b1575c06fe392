/*
 * Turns greyscale PNG bytes in memory into samples and back through libpng. Decoding checks the
 * signature, lets decodeInto fill a byte buffer row by row, then unpacks that buffer into samples;
 * encoding packs the samples into bytes and passes row pointers to encodeInto by way of
 * PngErrors::encode. Both libpng sequences run behind a setjmp and return false when libpng
 * reports an error, while their callers own the buffers.
 */
#include "GreyPng.h"
#include "PngErrors.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

namespace {

// The bytes are borrowed from the caller of decode. The offset never passes their size, because
// readFromMemory checks before it advances.
struct ReadCursor {
    const std::string* bytes;
    std::size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to the offset, so a huge length cannot wrap
    // around. With 100 bytes and offset 90, a request for 12 exceeds the 10 left; png_error then
    // jumps away and does not return.
    if (length > cursor->bytes->size() - cursor->offset)
        png_error(png, "the file ends in the middle of the image");
    std::memcpy(out, cursor->bytes->data() + cursor->offset, length);
    cursor->offset += length;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A string has nothing to flush, but given a null callback libpng would fall back on its own,
// which treats the io pointer as a FILE.
void flushMemory(png_structp) {}

const char* colourTypeName(int type)
{
    switch (type) {
    case PNG_COLOR_TYPE_RGB: return "RGB colour";
    case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA colour";
    case PNG_COLOR_TYPE_PALETTE: return "palette colour";
    default: return "colour";
    }
}

// The decoding steps between setjmp and the end of decoding; kept free of objects with
// destructors so that a longjmp out of libpng skips nothing that needs cleaning up.
bool decodeInto(png_structp png, png_infop info, ReadCursor* cursor, GreyPng* image,
                std::vector<png_byte>* pixels, std::vector<png_bytep>* rows, int maxSide,
                std::string* problem)
{
    // A libpng error in any later step lands here a second time with a non-zero value.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, cursor, readFromMemory);
    // Must come before png_read_info, which checks the header against these limits; an oversized
    // image fails there, before the pixel buffer is allocated.
    png_set_user_limits(png, maxSide, maxSide);
    png_read_info(png, info);

    const int type = png_get_color_type(png, info);
    if (type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_GRAY_ALPHA) {
        *problem = std::string("holds ") + colourTypeName(type) +
                   "; a heightmap must be a greyscale image (8 or 16 bits)";
        // True means only that libpng reported no error; decode looks at the problem text
        // separately.
        return true;
    }
    const int depth = png_get_bit_depth(png, info);
    // Scales to the full range: a 1-bit 1 becomes 255, a 2-bit 2 becomes 170.
    if (depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    // Brings info up to date with the conversions requested above, so the row size read below is
    // that of the converted rows: 100 pixels of 16-bit grey with alpha shrink from 400 bytes to
    // 200.
    png_read_update_info(png, info);

    image->width = static_cast<int>(png_get_image_width(png, info));
    image->height = static_cast<int>(png_get_image_height(png, info));
    image->bits = depth == 16 ? 16 : 8;
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    pixels->resize(rowBytes * static_cast<std::size_t>(image->height));
    rows->resize(static_cast<std::size_t>(image->height));
    // The pointers are taken after pixels has its final size, since a resize could move the
    // buffer.
    for (int y = 0; y < image->height; ++y)
        (*rows)[static_cast<std::size_t>(y)] = pixels->data() + rowBytes * static_cast<std::size_t>(y);
    png_read_image(png, rows->data());
    // Reads on to the closing chunk, so a file cut off after its last pixel row is also refused.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

GreyPng GreyPng::decode(const std::string& bytes, int maxSide)
{
    // The length is tested first because png_sig_cmp reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        throw std::runtime_error("is not a PNG image");

    PngErrors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, PngErrors::onError,
                                             PngErrors::onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // png itself may be null here, which png_destroy_read_struct accepts.
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("cannot start the PNG decoder");
    }

    GreyPng image;
    ReadCursor cursor{&bytes, 0};
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    std::string problem;
    const bool decoded = decodeInto(png, info, &cursor, &image, &pixels, &rows, maxSide, &problem);
    // Released before any of the throws below, so every outcome frees the libpng structures once.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded)
        throw std::runtime_error(std::string("is a damaged or unreadable PNG image (") + errors.message + ")");
    if (!problem.empty())
        throw std::runtime_error(problem);

    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    image.samples.resize(count);
    if (image.bits == 16) {
        // PNG stores 16-bit samples most significant byte first.
        for (std::size_t i = 0; i < count; ++i)
            image.samples[i] = static_cast<std::uint16_t>(pixels[2 * i] << 8 | pixels[2 * i + 1]);
    } else {
        // 8-bit samples stay in 0 to 255 and are not stretched to 16 bits; bits tells the caller
        // which range applies.
        for (std::size_t i = 0; i < count; ++i)
            image.samples[i] = pixels[i];
    }
    return image;
}

namespace {

bool encodeInto(png_structp png, png_infop info, const GreyPng* image, std::string* out,
                std::vector<png_bytep>* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, writeToMemory, flushMemory);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height),
                 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::string GreyPng::encode16() const
{
    // Samples in the 8-bit range would otherwise be written unscaled and come out nearly black.
    if (bits != 16)
        throw std::logic_error("GreyPng::encode16 needs 16-bit samples");
    const std::size_t rowBytes = 2 * static_cast<std::size_t>(width);
    std::vector<png_byte> pixels(rowBytes * static_cast<std::size_t>(height));
    // The buffer is sized from width and height, so samples must hold exactly width * height
    // values. High byte first: 0x1234 is stored as 0x12, 0x34.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        pixels[2 * i] = static_cast<png_byte>(samples[i] >> 8);
        pixels[2 * i + 1] = static_cast<png_byte>(samples[i] & 0xFF);
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = pixels.data() + rowBytes * static_cast<std::size_t>(y);

    // The rows point into pixels, so both must stay in place while the encoder runs.
    return PngErrors::encode([&](png_structp png, png_infop info, std::string* out) {
        return encodeInto(png, info, this, out, &rows);
    });
}
