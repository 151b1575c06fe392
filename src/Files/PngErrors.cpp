/*
 * Turns libpng's longjmp errors into C++ exceptions: the hook stores the message in the PngErrors
 * on encode's stack, and encode frees the writer before it throws with that text.
 */
#include "PngErrors.h"

#include <cstring>
#include <stdexcept>

void PngErrors::onError(png_structp png, png_const_charp message)
{
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    // At most 255 characters are copied, so the last byte of the zero-filled array stays the
    // terminator.
    std::strncpy(errors->message, message, sizeof errors->message - 1);
    png_longjmp(png, 1);
}

void PngErrors::onWarning(png_structp, png_const_charp) {}

std::string PngErrors::encode(const std::function<bool(png_structp, png_infop, std::string*)>& write)
{
    PngErrors errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot start the PNG encoder");
    }
    std::string out;
    const bool encoded = write(png, info, &out);
    png_destroy_write_struct(&png, &info);
    if (!encoded)
        throw std::runtime_error(std::string("cannot encode the PNG image (") + errors.message + ")");
    return out;
}
