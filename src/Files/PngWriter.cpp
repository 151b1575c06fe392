#include "PngWriter.h"

#include "PngErrors.h"

#include <png.h>

#include <csetjmp>
#include <exception>
#include <stdexcept>
#include <vector>

namespace {

// What libpng's output hook reaches: the sink, and what it raised (no exception may cross
// libpng's frames: it is kept and raised again once libpng has given up).
struct Output {
    const PngWriter::Sink* sink;
    std::exception_ptr failure;
};

void writeBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    try {
        (*output->sink)(data, size);
    } catch (...) {
        output->failure = std::current_exception();
    }
    // Out of the handler: the jump must not leave it.
    if (output->failure)
        png_error(png, "the file cannot be written");
}

void flushNothing(png_structp) {}

// The picture encoded row by row; free of objects with destructors, so that a longjmp out of
// libpng skips nothing that needs cleaning up. The rows come from `next` (a plain hook, which may
// raise: it runs here, not inside libpng).
using NextRow = void (*)(void* context, std::uint32_t y, unsigned char* out);
bool encode(png_structp png, png_infop info, Output* output, std::uint32_t width, std::uint32_t height, int channels,
            unsigned char* row, NextRow next, void* context)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, output, writeBytes, flushNothing);
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Smooth weights compress well with the "up" and "paeth" filters; a low level keeps a
    // large world's save to seconds.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP | PNG_FILTER_PAETH);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        next(context, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

void callRow(void* context, std::uint32_t y, unsigned char* out) { (*static_cast<const PngWriter::Row*>(context))(y, out); }

} // namespace

void PngWriter::write(std::uint32_t width, std::uint32_t height, int channels, const Row& row, const Sink& sink)
{
    if (channels != 3 && channels != 4)
        throw std::invalid_argument("a PNG of 3 or 4 channels");
    PngErrors errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, PngErrors::onError, PngErrors::onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot start the PNG encoder");
    }
    Output output{&sink, nullptr};
    std::vector<unsigned char> buffer(std::size_t(width) * std::size_t(channels));
    bool done = false;
    try {
        done = encode(png, info, &output, width, height, channels, buffer.data(), callRow, const_cast<Row*>(&row));
    } catch (...) {
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    if (output.failure)
        std::rethrow_exception(output.failure);
    if (!done)
        throw std::runtime_error(std::string("cannot encode the PNG image (") + errors.message + ")");
}
