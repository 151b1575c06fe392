#pragma once

// Pictures of the ground for the tests of its layers: a checkerboard image to choose, and
// measures of the window's picture that tell a checkerboard from plain ground and from streaks.
#include <OgreColourValue.h>
#include <OgreImage.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace groundpictures {

// A black and white checkerboard of 8 x 8 squares, 64 x 64 pixels, as Media/textures/checker.ppm.
inline void writeChecker()
{
    std::filesystem::create_directories("Media/textures");
    std::ofstream image("Media/textures/checker.ppm", std::ios::binary);
    image << "P6\n64 64\n255\n";
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const char v = ((x / 8 + y / 8) % 2) ? char(255) : char(0);
            image << v << v << v;
        }
}

// Standard deviation of the brightness of a region of `shot`: high for the checkerboard.
inline float contrast(const Ogre::Image& shot, size_t x0, size_t y0, size_t w, size_t h)
{
    double sum = 0, squares = 0;
    for (size_t y = y0; y < y0 + h; ++y)
        for (size_t x = x0; x < x0 + w; ++x) {
            const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
            const double v = (c.r + c.g + c.b) / 3;
            sum += v;
            squares += v * v;
        }
    const double n = double(w * h), mean = sum / n;
    return float(std::sqrt(std::max(0.0, squares / n - mean * mean)));
}

// Mean brightness change between pixels 6 rows apart: high where a pattern runs down the
// picture, low on streaks that run straight down it.
inline float verticalChange(const Ogre::Image& shot, size_t x0, size_t y0, size_t w, size_t h)
{
    double sum = 0;
    for (size_t y = y0; y < y0 + h; ++y)
        for (size_t x = x0; x < x0 + w; ++x) {
            const Ogre::ColourValue a = shot.getColourAt(x, y, 0), b = shot.getColourAt(x, y + 6, 0);
            sum += std::abs((a.r + a.g + a.b) - (b.r + b.g + b.b)) / 3;
        }
    return float(sum / double(w * h));
}

} // namespace groundpictures
