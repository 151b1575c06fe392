#include "PngReader.h"

#include "PngErrors.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// What libpng's callbacks reach: the source, and whether it failed or ran out.
struct Input {
    const PngReader::Source* source;
    bool shortRead = false;
};

void readBytes(png_structp png, png_bytep into, png_size_t bytes)
{
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    std::size_t got = 0;
    // A source that throws counts as one that ends: no exception may cross libpng's frames.
    try {
        while (got < bytes) {
            const std::size_t n = (*input->source)(into + got, bytes - got);
            if (n == 0)
                break;
            got += n;
        }
    } catch (...) {
    }
    if (got < bytes) {
        input->shortRead = true;
        png_error(png, "the file ends before its picture does");
    }
}

// The header read and the transforms to 8-bit RGBA set. Free of objects with destructors, so a
// longjmp out of libpng skips nothing that needs cleaning up.
bool readHeader(png_structp png, png_infop info, Input* input, std::uint32_t maxSide, PngReader::Header* header,
                int* passes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, input, readBytes);
    png_set_user_limits(png, maxSide, maxSide);
    // A chunk's length is read from the file before its bytes: a few bytes may claim a gigabyte
    // of text. No chunk a layer image needs is that large.
    png_set_chunk_malloc_max(png, png_alloc_size_t(8) << 20);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->colourType = png_get_color_type(png, info);
    header->bitDepth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header->alpha = (header->colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (header->colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (header->colourType == PNG_COLOR_TYPE_GRAY && header->bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (header->bitDepth == 16)
        png_set_scale_16(png);
    if ((header->colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    if (!header->alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    *passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(header->width) * 4)
        png_error(png, "its pixels cannot be read as 8-bit RGBA");
    return true;
}

using ProgressHook = void (*)(void* context, float share);

// The rows into `pixels`, every pass of an interlaced picture over the same rows.
bool readRows(png_structp png, png_infop info, const PngReader::Header* header, int passes, unsigned char* pixels,
              ProgressHook hook, void* context)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const std::size_t stride = std::size_t(header->width) * 4;
    const std::uint32_t every = header->height / 64 + 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < header->height; ++y) {
            png_read_row(png, pixels + std::size_t(y) * stride, nullptr);
            if (hook && y % every == 0)
                hook(context, (float(pass) + float(y) / float(header->height)) / float(passes));
        }
    }
    // The chunks after the pixels (text, times) are not read: nothing of them is used.
    return true;
}

void callProgress(void* context, float share) { (*static_cast<const PngReader::Progress*>(context))(share); }

} // namespace

bool PngReader::signature(const unsigned char* first) { return png_sig_cmp(first, 0, 8) == 0; }

PngReader::Header PngReader::read(const Source& source, std::uint32_t maxSide, const Allocate& allocate,
                                  const Progress& progress)
{
    PngErrors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, PngErrors::onError, PngErrors::onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("cannot start the PNG decoder");
    }
    Input input{&source};
    Header header;
    int passes = 1;
    bool done = readHeader(png, info, &input, maxSide, &header, &passes);
    try {
        if (done) {
            unsigned char* pixels = allocate(header);
            done = readRows(png, info, &header, passes, pixels, progress ? callProgress : nullptr,
                            const_cast<Progress*>(&progress));
        }
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!done)
        throw std::runtime_error(input.shortRead ? std::string("it is cut short (") + errors.message + ")"
                                                 : std::string("it is not a readable PNG picture (") + errors.message + ")");
    if (progress)
        progress(1);
    return header;
}
