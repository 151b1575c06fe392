/*
 * Hooks for libpng: keeps the error text in the caller's PngErrors, then jumps; warnings are
 * dropped.
 */
#include "PngErrors.h"

#include <cstring>

void PngErrors::onError(png_structp png, png_const_charp message)
{
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    // strncpy may leave the text unterminated; the untouched last byte stays zero.
    std::strncpy(errors->message, message, sizeof errors->message - 1);
    png_longjmp(png, 1);
}

void PngErrors::onWarning(png_structp, png_const_charp) {}
