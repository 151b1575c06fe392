#include "IconPainter.h"

#include <algorithm>
#include <cmath>

namespace iconmaker {

namespace {

// Premultiplied colour, used while compositing layers and averaging sub-samples.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

Colour opaque(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Puts `top` (straight colour) over `below` with the given coverage.
Colour over(const Colour& below, const Colour& top, float coverage)
{
    const float k = std::clamp(coverage, 0.0f, 1.0f) * top.a;
    return {below.r * (1 - k) + top.r * k, below.g * (1 - k) + top.g * k, below.b * (1 - k) + top.b * k,
            below.a * (1 - k) + k};
}

Colour mix(const Colour& a, const Colour& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Signed distance (negative inside) to a square of half-side `half` centred on (0.5, 0.5) with
// corners rounded by `radius`; unit square coordinates.
float roundedSquare(float u, float v, float half, float radius)
{
    const float qx = std::abs(u - 0.5f) - (half - radius);
    const float qy = std::abs(v - 0.5f) - (half - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Heights as v (0 at the top) along u of the far ridge and of the near hill's crest.
float farRidge(float u) { return 0.56f - 0.07f * std::sin(u * 7.0f + 0.6f) - 0.04f * std::sin(u * 15.0f + 2.0f); }
float hillCrest(float u) { return 0.60f - 0.10f * std::exp(-std::pow((u - 0.38f) * 3.2f, 2.0f)) + 0.03f * std::sin(u * 9.0f); }

// Where a point of the near hill lies on the ground grid: depth z (far at the crest, near at the
// bottom) and lateral x = screen offset * z, as a camera looking at flat ground would see it.
struct GroundPoint {
    float x, z;
};
GroundPoint ground(float u, float v)
{
    const float crest = hillCrest(u);
    const float t = std::max((v - crest) / (1.0f - crest), 0.0f);
    const float z = 1.0f / (t + 0.28f);
    return {(u - 0.5f) * z, z};
}

// Coverage of the grid lines at (u, v): distance to the nearest line of each family measured in
// pixels through the local derivative, so lines keep one width in pixels everywhere.
float gridCoverage(float u, float v, float pixel, float spacing, float halfWidth)
{
    const float d = pixel * 0.5f;
    const GroundPoint p = ground(u, v);
    const GroundPoint pu = ground(u + d, v);
    const GroundPoint pv = ground(u, v + d);
    auto line = [&](float value, float du, float dv) {
        const float cells = value / spacing;
        const float toLine = std::abs(cells - std::round(cells)) * spacing;
        const float perPixel = std::hypot(du, dv) / 0.5f; // change of value over one pixel
        return 1.0f - smoothstep(halfWidth - 0.5f, halfWidth + 0.5f, toLine / std::max(perPixel, 1e-6f));
    };
    const float across = line(p.x, pu.x - p.x, pv.x - p.x);
    const float along = line(p.z, pu.z - p.z, pv.z - p.z);
    // Far lines crowd together: fade them out towards the crest.
    const float fade = smoothstep(3.2f, 1.6f, p.z);
    return std::max(across, along) * fade;
}

// The colour of one sub-sample; `pixel` is one pixel's size in unit coordinates.
Colour sample(float u, float v, float pixel, int size)
{
    const float half = 0.45f, radius = 0.19f;
    const float edge = roundedSquare(u, v, half, radius);
    if (edge > 0)
        return {};

    // Sky: deep blue at the top to a pale haze at the horizon.
    Colour c = mix(opaque(0.16f, 0.38f, 0.72f), opaque(0.70f, 0.86f, 0.97f), smoothstep(0.08f, 0.58f, v));

    // Sun with a soft glow.
    const float sun = std::hypot(u - 0.71f, v - 0.27f);
    c = over(c, opaque(1.0f, 0.96f, 0.78f), 0.45f * (1.0f - smoothstep(0.0f, 0.20f, sun)));
    c = over(c, opaque(1.0f, 0.93f, 0.55f), 1.0f - smoothstep(0.085f - pixel, 0.085f, sun));

    // Far ridge, blue-green in the haze.
    if (v > farRidge(u))
        c = mix(opaque(0.36f, 0.58f, 0.55f), opaque(0.30f, 0.50f, 0.44f), (v - farRidge(u)) * 6.0f);

    // Near hill: bright green on the crest, darker at its foot, with the editor's grid over it.
    const float crest = hillCrest(u);
    if (v > crest) {
        const float depth = (v - crest) / (1.0f - crest);
        c = mix(opaque(0.45f, 0.78f, 0.30f), opaque(0.17f, 0.47f, 0.16f), depth);
        // A thin light rim along the crest.
        c = over(c, opaque(0.72f, 0.92f, 0.50f), 1.0f - smoothstep(0.0f, 2.0f * pixel, v - crest));
        const float spacing = size < 96 ? 0.5f : 0.25f;
        const float lineHalfWidth = size < 96 ? 0.45f : 0.6f + size / 512.0f;
        c = over(c, Colour{0.88f, 1.0f, 0.70f, 0.75f}, gridCoverage(u, v, pixel, spacing, lineHalfWidth));
    }

    // Dark rim just inside the edge of the square.
    const float rim = std::max(1.0f, size / 64.0f) * pixel;
    if (edge > -rim)
        c = mix(c, opaque(0.08f, 0.18f, 0.28f), 0.85f);
    return c;
}

std::uint8_t toByte(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

} // namespace

std::vector<std::uint8_t> paintIcon(int size)
{
    const int sub = 6; // sub-samples per pixel along each axis
    const float pixel = 1.0f / size;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Colour sum;
            for (int sy = 0; sy < sub; ++sy)
                for (int sx = 0; sx < sub; ++sx) {
                    const float u = (x + (sx + 0.5f) / sub) * pixel;
                    const float v = (y + (sy + 0.5f) / sub) * pixel;
                    const Colour s = sample(u, v, pixel, size);
                    sum.r += s.r;
                    sum.g += s.g;
                    sum.b += s.b;
                    sum.a += s.a;
                }
            const float n = static_cast<float>(sub * sub);
            const float a = sum.a / n;
            const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
            // Back to straight alpha for the PNG.
            rgba[i] = toByte(a > 0 ? sum.r / n / a : 0);
            rgba[i + 1] = toByte(a > 0 ? sum.g / n / a : 0);
            rgba[i + 2] = toByte(a > 0 ? sum.b / n / a : 0);
            rgba[i + 3] = toByte(a);
        }
    return rgba;
}

} // namespace iconmaker
