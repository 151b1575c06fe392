#pragma once

#include <png.h>

// libpng reports errors through longjmp; the message is kept here until the jump has landed.
// Pass an instance as libpng's error pointer with onError and onWarning as its hooks.
struct PngErrors {
    char message[256] = "";

    static void onError(png_structp png, png_const_charp message);
    static void onWarning(png_structp png, png_const_charp message);
};
