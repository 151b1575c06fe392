/*
 * Builds square ground and sky textures from layered noise. Each maker passes a shader lambda to
 * paint(), which calls it once per pixel and turns the returned colour into three bytes. The
 * shaders blend noise into brightness factors and masks, and within one texture the layers use
 * different seeds so that their patterns do not coincide. No state survives a call, so the same
 * size gives the same bytes.
 */
#include "Textures.h"

#include "Noise.h"

#include <cmath>
#include <functional>

namespace worldgen {

namespace {

struct Colour {
    float r, g, b;
};

// Clamping comes before scaling because shaders may overshoot 1: 1.02 would become 260 and wrap to
// 4 in a byte.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// Fills size × size pixels; `shade` gets the pixel's position in [0, 1) on both axes. Every noise
// the shaders use has a whole number of lattice cells across the image and that cell count as its
// period, so the images tile.
std::vector<std::uint8_t> paint(int size, const std::function<Colour(float, float)>& shade)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Dividing by size, not size - 1, keeps the last column from duplicating the first: at
            // 512 pixels it sits at 511/512, one step before the wrap.
            const Colour c = shade(static_cast<float>(x) / size, static_cast<float>(y) / size);
            const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 3;
            rgb[i] = toByte(c.r);
            rgb[i + 1] = toByte(c.g);
            rgb[i + 2] = toByte(c.b);
        }
    return rgb;
}

// Periodic fBm with `cells` lattice cells across the tile.
float tiled(float u, float v, int cells, int octaves, std::uint32_t seed, float gain = 0.5f)
{
    // fbm doubles the period along with the frequency, so 6 cells wrap at 6, 12, 24 and so on, and
    // each octave meets itself at the tile's edge.
    return fbm(u * cells, v * cells, octaves, cells, seed, gain);
}

} // namespace

std::vector<std::uint8_t> makeDirt(int size)
{
    return paint(size, [](float u, float v) {
        const float soil = tiled(u, v, 6, 5, 201u);
        const float clods = tiled(u, v, 24, 3, 202u);
        const float grit = valueNoise(u * 128, v * 128, 128, 203u);
        const float pebble = smoothstep(0.78f, 0.86f, valueNoise(u * 48, v * 48, 48, 204u));
        // Each noise is centred on 0.5, so k stays between about 0.08 and 1.16 and never turns
        // negative.
        float k = 0.62f + 0.55f * (soil - 0.5f) + 0.35f * (clods - 0.5f) + 0.18f * (grit - 0.5f);
        Colour c{0.52f * k, 0.38f * k, 0.25f * k};
        c.r = mix(c.r, 0.62f, pebble * 0.8f);
        c.g = mix(c.g, 0.58f, pebble * 0.8f);
        c.b = mix(c.b, 0.52f, pebble * 0.8f);
        return c;
    });
}

std::vector<std::uint8_t> makeRock(int size)
{
    return paint(size, [](float u, float v) {
        const float mass = tiled(u, v, 4, 6, 301u, 0.55f);
        // Folding the noise at 0.5 makes a crest along that contour; cracks are full where the
        // noise lies within 0.49 to 0.51.
        const float ridged = 1.0f - std::fabs(2.0f * tiled(u, v, 8, 4, 302u) - 1.0f);
        const float crack = smoothstep(0.9f, 0.98f, ridged);
        // The 10 bands across v must stay a whole number, or the sine would break at the seam; the
        // periodic noise only bends them.
        const float strata = 0.5f + 0.5f * std::sin((v * 10.0f + 2.5f * tiled(u, v, 5, 3, 303u)) * 6.2831853f);
        const float grain = valueNoise(u * 160, v * 160, 160, 304u);
        float k = 0.55f + 0.6f * (mass - 0.5f) + 0.08f * strata + 0.12f * (grain - 0.5f);
        k *= 1.0f - 0.55f * crack;
        return Colour{0.56f * k, 0.55f * k, 0.54f * k + 0.02f};
    });
}

std::vector<std::uint8_t> makeGrass(int size)
{
    return paint(size, [](float u, float v) {
        const float patches = tiled(u, v, 5, 5, 401u);
        const float tufts = tiled(u, v, 32, 3, 402u);
        // Blades: noise stretched along v, so strokes run up the texture.
        const float blades = 0.65f * valueNoise(u * 256, v * 64, 256, 64, 403u) +
                             0.35f * valueNoise(u * 512, v * 128, 512, 128, 404u);
        const float dry = smoothstep(0.55f, 0.75f, patches);
        const float k = 0.75f + 0.35f * (tufts - 0.5f) + 0.5f * (blades - 0.5f);
        return Colour{mix(0.22f, 0.42f, dry) * k, mix(0.46f, 0.5f, dry) * k, mix(0.14f, 0.16f, dry) * k};
    });
}

std::vector<std::uint8_t> makeSky(int size)
{
    return paint(size, [](float u, float v) {
        const float cloud = smoothstep(0.48f, 0.72f, tiled(u, v, 5, 6, 501u, 0.55f));
        const float shade = tiled(u, v, 10, 3, 502u);
        const Colour blue{0.38f, 0.58f, 0.86f};
        const float white = 0.86f + 0.14f * shade;
        return Colour{mix(blue.r, white, cloud), mix(blue.g, white, cloud), mix(blue.b, white * 1.02f, cloud)};
    });
}

} // namespace worldgen
