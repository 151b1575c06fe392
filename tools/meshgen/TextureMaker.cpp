/*
 * Computes the object textures pixel by pixel and saves them as square RGB images. makeAll hands
 * paint a file name and a function from (u, v) to a colour; paint calls that function for each
 * pixel, clamps the result and writes the image into the folder. The colour functions layer
 * stripes, edges and tints over fractal, which sums octaves of noise, which in turn blends hashed
 * lattice values. There is no random state, so the textures can be painted in any order.
 */
#include "TextureMaker.h"

#include <OgreImage.h>

#include <cmath>
#include <cstdint>

using Ogre::ColourValue;

namespace {

const int kSize = 256;

float hash(int x, int y, unsigned seed)
{
    // The casts to unsigned matter: overflow then wraps in a defined way, where signed overflow
    // would be undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float fract(float x) { return x - std::floor(x); }

ColourValue mix(const ColourValue& a, const ColourValue& b, float t)
{
    // Callers rely on this clamp: the leaves pass clumps * 1.4 - 0.2, which runs from -0.2 to 1.2,
    // to get areas of pure dark and pure light.
    t = std::min(1.0f, std::max(0.0f, t));
    return a * (1.0f - t) + b * t;
}

ColourValue shade(const ColourValue& c, float f) { return ColourValue(c.r * f, c.g * f, c.b * f, 1.0f); }

} // namespace

TextureMaker::TextureMaker(std::string folder) : folder_(std::move(folder)) {}

float TextureMaker::noise(float u, float v, int period, unsigned seed)
{
    const float x = fract(u) * period, y = fract(v) * period;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - x0), fy = smooth(y - y0);
    // Wrapping the lattice index makes opposite edges match. With period 8 and u = 0.95, x is 7.6,
    // so the right-hand neighbour is column 8, which wraps to column 0. The period must not be 0.
    auto at = [&](int i, int j) { return hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    const float top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
    const float bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

float TextureMaker::fractal(float u, float v, int period, unsigned seed, int octaves)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(u, v, period << o, seed + static_cast<unsigned>(o) * 17u) * weight;
        total += weight;
        weight *= 0.5f;
    }
    // Dividing by the summed weights, 0.9375 for four octaves, brings the result back to the range
    // of a single noise. At least one octave is needed, or this is 0 / 0.
    return sum / total;
}

void TextureMaker::paint(const std::string& name, const std::function<ColourValue(float, float)>& pixel) const
{
    Ogre::Image image;
    image.create(Ogre::PF_BYTE_RGB, kSize, kSize);
    // Sampling at pixel centres, from 0.5 / 256 to 255.5 / 256, keeps u and v strictly inside 0 to
    // 1.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            image.setColourAt(pixel((x + 0.5f) / kSize, (y + 0.5f) / kSize).saturateCopy(), x, y, 0);
    image.save(folder_ + "/" + name);
}

void TextureMaker::makeAll() const
{
    // Bark: vertical ridges with dark furrows between them.
    paint("obj_bark.png", [](float u, float v) {
        const float wobble = fractal(u, v, 4, 11) * 1.5f;
        // The absolute sine repeats once per unit, giving nine ridges across. A whole number is
        // needed for the left and right edges to meet; the wobble bends the ridges sideways.
        const float ridge = std::abs(std::sin((u * 9.0f + wobble) * Ogre::Math::PI));
        const float grain = fractal(u * 1.0f, v, 8, 12);
        const ColourValue light(0.47f, 0.36f, 0.26f), dark(0.16f, 0.11f, 0.08f);
        return shade(mix(dark, light, std::pow(ridge, 0.6f)), 0.75f + 0.5f * grain);
    });
    // Leaves: clumps of light and dark green.
    paint("obj_leaves.png", [](float u, float v) {
        const float clumps = fractal(u, v, 8, 21, 5);
        const float speckle = noise(u, v, 64, 22);
        const ColourValue dark(0.08f, 0.22f, 0.06f), light(0.35f, 0.6f, 0.18f);
        return shade(mix(dark, light, clumps * 1.4f - 0.2f), 0.8f + 0.35f * speckle);
    });
    // Needles: fine blue-green streaks.
    paint("obj_needles.png", [](float u, float v) {
        const float streak = noise(u, v * 0.25f, 64, 31);
        const float patches = fractal(u, v, 4, 32);
        const ColourValue dark(0.04f, 0.16f, 0.09f), light(0.18f, 0.4f, 0.24f);
        return mix(dark, light, 0.3f + 0.5f * streak * patches + 0.3f * patches);
    });
    // Stone: mottled grey with darker cracks.
    paint("obj_stone.png", [](float u, float v) {
        const float base = fractal(u, v, 4, 41, 5);
        const float crack = std::abs(fractal(u, v, 8, 42, 3) - 0.5f);
        const ColourValue grey(0.55f, 0.53f, 0.5f);
        // Cracks follow the lines where the noise passes through 0.5. Brightness goes from 0.55 on
        // the line to 0.85 at the crack's edge, then jumps to 1.
        const float cracks = crack < 0.03f ? 0.55f + crack * 10.0f : 1.0f;
        return shade(grey, (0.7f + 0.55f * base) * cracks);
    });
    // Plaster: nearly white with a soft, uneven surface, tinted by the mesh's vertex colours.
    paint("obj_plaster.png", [](float u, float v) {
        const float f = 0.86f + 0.1f * fractal(u, v, 8, 51, 5) + 0.04f * noise(u, v, 128, 52);
        return ColourValue(f, f * 0.98f, f * 0.95f);
    });
    // Roof tiles: eight staggered rows, each tile darker towards its lower edge.
    paint("obj_rooftiles.png", [](float u, float v) {
        const int rows = 8, columns = 8;
        const float row = v * rows;
        const int r = static_cast<int>(std::floor(row));
        const float tu = fract(u * columns + (r % 2 ? 0.5f : 0.0f)), tv = fract(row);
        const float rounded = 0.75f + 0.25f * std::sin(tu * Ogre::Math::PI);
        const float edge = (tu < 0.04f || tu > 0.96f || tv > 0.93f) ? 0.35f : 1.0f;
        // In the staggered rows the last tile is cut by the right edge and gets index 8. The
        // modulo turns that into 0, so both halves of the tile share one tint.
        const float tint = 0.85f + 0.3f * hash(static_cast<int>(std::floor(u * columns + (r % 2 ? 0.5f : 0.0f))) % columns, r, 61);
        const ColourValue clay(0.62f, 0.26f, 0.16f);
        return shade(clay, rounded * edge * tint * (1.05f - 0.35f * tv) * (0.9f + 0.2f * noise(u, v, 32, 62)));
    });
    // Planks: four horizontal boards with grain running along them.
    paint("obj_planks.png", [](float u, float v) {
        const float board = v * 4.0f;
        const int b = static_cast<int>(std::floor(board));
        const float grain = fractal(u, fract(board) * 0.25f + b * 0.25f, 4, 71, 4);
        // Three light and dark bands run along each board, bent by the grain.
        const float rings = 0.5f + 0.5f * std::sin((fract(board) * 6.0f + grain * 8.0f) * Ogre::Math::PI);
        const float gap = (fract(board) < 0.04f) ? 0.35f : 1.0f;
        const ColourValue wood(0.62f, 0.45f, 0.28f);
        return shade(wood, gap * (0.75f + 0.2f * rings + 0.15f * hash(b, 0, 72)));
    });
    // Crate: the boards inside a frame of darker battens with one diagonal brace.
    paint("obj_crate.png", [](float u, float v) {
        const float board = v * 5.0f;
        const int b = static_cast<int>(std::floor(board));
        const float grain = fractal(u, fract(board) * 0.2f + b * 0.2f, 4, 81, 4);
        const float rings = 0.5f + 0.5f * std::sin((fract(board) * 5.0f + grain * 7.0f) * Ogre::Math::PI);
        const ColourValue boards(0.72f, 0.55f, 0.33f), battens(0.48f, 0.33f, 0.19f);
        const bool frame = u < 0.11f || u > 0.89f || v < 0.11f || v > 0.89f;
        const bool brace = std::abs(u - v) < 0.08f;
        if (frame || brace) {
            const float along = frame ? fractal(u * 0.5f, v * 0.5f, 8, 83) : fractal(u, v, 8, 84);
            // The frame is tested before the brace, so the brace seems to end beneath the battens.
            // Seams are dark lines along the frame's inner and outer edges, or along both sides of
            // the brace.
            const bool seam = (frame && (u < 0.012f || u > 0.988f || v < 0.012f || v > 0.988f ||
                                          std::abs(u - 0.11f) < 0.008f || std::abs(u - 0.89f) < 0.008f ||
                                          std::abs(v - 0.11f) < 0.008f || std::abs(v - 0.89f) < 0.008f)) ||
                              (!frame && std::abs(std::abs(u - v) - 0.08f) < 0.008f);
            return shade(battens, (seam ? 0.45f : 1.0f) * (0.8f + 0.35f * along));
        }
        const float gap = fract(board) < 0.035f ? 0.4f : 1.0f;
        return shade(boards, gap * (0.78f + 0.18f * rings + 0.1f * hash(b, 1, 82)));
    });
    // Cloth: a fine weave, light grey so that vertex colours give the hue.
    paint("obj_cloth.png", [](float u, float v) {
        const float weave = 0.5f + 0.25f * std::sin(u * 64.0f * Ogre::Math::TWO_PI) * std::sin(v * 64.0f * Ogre::Math::TWO_PI);
        // The weave lies between 0.25 and 0.75, so f stays between 0.81 and 0.99 and is not
        // clipped.
        const float f = 0.78f + 0.12f * weave + 0.12f * fractal(u, v, 8, 91, 3);
        return ColourValue(f, f, f);
    });
}
