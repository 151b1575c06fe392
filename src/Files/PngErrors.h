#pragma once

#include <png.h>

#include <functional>
#include <string>

// libpng reports errors through longjmp; the message is kept here until the jump has landed.
// Pass an instance as libpng's error pointer with onError and onWarning as its hooks.
struct PngErrors {
    char message[256] = "";

    static void onError(png_structp png, png_const_charp message);
    static void onWarning(png_structp png, png_const_charp message);

    // The bytes of a PNG that `write` encodes into its output string on a fresh libpng writer
    // (it sets its own jump point and returns false when libpng failed); std::runtime_error
    // with libpng's message when it cannot.
    static std::string encode(const std::function<bool(png_structp, png_infop, std::string*)>& write);
};
