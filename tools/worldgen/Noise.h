#pragma once

#include <cmath>
#include <cstdint>

// Deterministic value noise on an integer lattice. With a period the lattice wraps, so a texture
// of period × cell pixels tiles seamlessly.
namespace worldgen {

inline std::uint32_t hash3(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Uniform value in [0, 1) for a lattice point.
inline float latticeValue(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    return static_cast<float>(hash3(x, y, seed) >> 8) / 16777216.0f;
}

inline float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline int wrap(int v, int period)
{
    if (period <= 0)
        return v;
    const int m = v % period;
    return m < 0 ? m + period : m;
}

// Smooth noise in [0, 1) at (x, y) in lattice units; the lattice repeats every `periodX` cells
// along x and `periodY` along y (0: never).
inline float valueNoise(float x, float y, int periodX, int periodY, std::uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = fade(x - fx), ty = fade(y - fy);
    const int x0 = wrap(ix, periodX), x1 = wrap(ix + 1, periodX);
    const int y0 = wrap(iy, periodY), y1 = wrap(iy + 1, periodY);
    const float a = latticeValue(x0, y0, seed), b = latticeValue(x1, y0, seed);
    const float c = latticeValue(x0, y1, seed), d = latticeValue(x1, y1, seed);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

inline float valueNoise(float x, float y, int period, std::uint32_t seed)
{
    return valueNoise(x, y, period, period, seed);
}

// Sum of `octaves` layers of noise, each of twice the frequency and `gain` times the amplitude
// of the one before, normalised to [0, 1). (x, y) are in units of the first layer's cells.
inline float fbm(float x, float y, int octaves, int period, std::uint32_t seed, float gain = 0.5f)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(x, y, period, seed + 101u * static_cast<std::uint32_t>(i));
        total += amplitude;
        amplitude *= gain;
        x *= 2.0f;
        y *= 2.0f;
        if (period > 0)
            period *= 2;
    }
    return sum / total;
}

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

inline float smoothstep(float edge0, float edge1, float x)
{
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

inline float mix(float a, float b, float t) { return a + (b - a) * t; }

} // namespace worldgen
