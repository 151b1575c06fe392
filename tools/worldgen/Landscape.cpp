#include "Landscape.h"

#include "Landmarks.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace worldgen {

namespace {

float distance(float x, float y, const Sample& s) { return std::hypot(x - s.x, y - s.y); }

// Land before the landmarks are cut into it: broad rolling relief, ridged mountains towards the
// map's rim and calm, gentle hills around the start.
float naturalHeight(float x, float y)
{
    const float broad = fbm(x / 170.0f, y / 170.0f, 4, 0, 11u);
    const float hills = fbm(x / 40.0f, y / 40.0f, 4, 0, 23u);
    const float detail = fbm(x / 9.0f, y / 9.0f, 3, 0, 37u);
    float h = 60.0f + (broad - 0.5f) * 320.0f + (hills - 0.5f) * 110.0f + (detail - 0.5f) * 12.0f;
    // Lowland levels out a little above 0, so that the valley is the one place below it.
    h = 0.5f * (h + 12.0f + std::sqrt((h - 12.0f) * (h - 12.0f) + 400.0f));

    // Mountain ranges towards the rim, where a broad mask lets them rise.
    const float fromCentre = std::hypot(x - kMapCentre, y - kMapCentre);
    const float ridge = 1.0f - std::fabs(2.0f * fbm(x / 95.0f, y / 95.0f, 3, 0, 51u, 0.45f) - 1.0f);
    const float ranges = smoothstep(0.4f, 0.65f, fbm(x / 220.0f, y / 220.0f, 2, 0, 53u));
    h += smoothstep(190.0f, 330.0f, fromCentre) * (0.35f + 0.65f * ranges) * ridge * ridge * 560.0f;

    const float gentle = 25.0f + (hills - 0.5f) * 90.0f + (detail - 0.5f) * 6.0f;
    return mix(gentle, h, smoothstep(25.0f, 110.0f, distance(x, y, kStart)));
}

// A trough along (0.8, 0.6) through the valley landmark, 200 units deep at its axis.
float valleyDepth(float x, float y)
{
    const float dx = x - kValley.x, dy = y - kValley.y;
    const float along = dx * 0.8f + dy * 0.6f;
    const float across = dx * 0.6f - dy * 0.8f;
    const float profile = std::exp(-(across / 14.0f) * (across / 14.0f));
    return 200.0f * profile * (1.0f - smoothstep(40.0f, 95.0f, std::fabs(along)));
}

// The mesa: a flat top; its west face drops within one sample, its other sides slope down over
// about 16 samples.
float withPlateau(float x, float y, float h)
{
    const float dx = x - kPlateau.x, dy = y - kPlateau.y;
    const float r = std::hypot(dx, dy);
    const float towardsWest = r > 0.0f ? -dx / r : 0.0f;
    const float width = mix(16.0f, 1.0f, smoothstep(0.45f, 0.75f, towardsWest));
    const float inside = 1.0f - smoothstep(static_cast<float>(kPlateauRadius), kPlateauRadius + width, r);
    const float top = kPlateauHeight + (fbm(x / 9.0f, y / 9.0f, 3, 0, 37u) - 0.5f) * 8.0f;
    return mix(h, top, inside);
}

float heightAt(int col, int row)
{
    const float x = static_cast<float>(col), y = static_cast<float>(row);
    float h = naturalHeight(x, y) - valleyDepth(x, y);
    h = withPlateau(x, y, h);

    // The settlement's yard is level; the land eases into it over ten samples.
    h = mix(static_cast<float>(kSettlementHeight), h,
            smoothstep(static_cast<float>(kSettlementRadius), kSettlementRadius + 10.0f, distance(x, y, kSettlement)));

    const int border = std::min(std::min(col, row), std::min(kMapSize - 1 - col, kMapSize - 1 - row));
    h *= smoothstep(static_cast<float>(kFlatBorder), kFlatBorder + 80.0f, static_cast<float>(border));
    return h;
}

float segmentDistance(float x, float y, float ax, float ay, float bx, float by)
{
    const float vx = bx - ax, vy = by - ay;
    const float t = clamp01(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy));
    return std::hypot(x - (ax + t * vx), y - (ay + t * vy));
}

// Distance in samples to the nearest trodden path: from the start into the settlement, round its
// yard, west down to the valley and east towards the plateau's gentle side.
float pathDistance(float x, float y)
{
    static const float paths[][4] = {
        {505, 517, 516, 525},                                               // start to the yard
        {518, 547, 494, 556}, {494, 556, 474, 560},                         // to the valley
        {542, 523, 560, 500}, {560, 500, 578, 488}, {578, 488, 590, 476},   // to the plateau
    };
    float best = std::fabs(distance(x, y, kSettlement) - (kSettlementRadius + 1.5f)); // ring road
    for (const auto& p : paths)
        best = std::min(best, segmentDistance(x, y, p[0], p[1], p[2], p[3]));
    return best;
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

} // namespace

std::vector<std::int16_t> makeHeightmap()
{
    std::vector<std::int16_t> heights(static_cast<std::size_t>(kMapSize) * kMapSize);
    for (int row = 0; row < kMapSize; ++row)
        for (int col = 0; col < kMapSize; ++col) {
            const float h = std::clamp(std::round(heightAt(col, row)), -32768.0f, 32767.0f);
            heights[static_cast<std::size_t>(row) * kMapSize + col] = static_cast<std::int16_t>(h);
        }
    return heights;
}

std::vector<std::uint8_t> makeLayers(const std::vector<std::int16_t>& heights)
{
    auto sample = [&](int col, int row) {
        col = std::clamp(col, 0, kMapSize - 1);
        row = std::clamp(row, 0, kMapSize - 1);
        return static_cast<float>(heights[static_cast<std::size_t>(row) * kMapSize + col]);
    };
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kMapSize) * kMapSize * 3);
    for (int row = 0; row < kMapSize; ++row)
        for (int col = 0; col < kMapSize; ++col) {
            const float x = static_cast<float>(col), y = static_cast<float>(row);
            const float h = sample(col, row);
            // Rise per world unit across two samples each way.
            const float gx = (sample(col + 1, row) - sample(col - 1, row)) / (2.0f * kUnitsPerSample);
            const float gy = (sample(col, row + 1) - sample(col, row - 1)) / (2.0f * kUnitsPerSample);
            const float slope = std::hypot(gx, gy);
            const float variation = fbm(x / 14.0f, y / 14.0f, 3, 0, 71u);

            float rock = smoothstep(0.3f, 0.8f, slope + (variation - 0.5f) * 0.2f);
            rock = std::max(rock, 0.8f * smoothstep(380.0f, 520.0f, h));

            float dirt = 1.0f - smoothstep(0.6f, 1.6f, pathDistance(x, y));
            if (distance(x, y, kSettlement) < kSettlementRadius)
                dirt = std::max(dirt, 0.55f + 0.3f * variation);
            dirt = std::max(dirt, 0.7f * smoothstep(0.0f, -40.0f, h));  // mud at the valley floor
            dirt = std::max(dirt, 0.5f * smoothstep(0.68f, 0.8f, variation)); // bare patches

            const float red = dirt * (1.0f - rock);
            const std::uint8_t r = toByte(red), g = toByte(rock);
            const std::size_t i = (static_cast<std::size_t>(row) * kMapSize + col) * 3;
            rgb[i] = r;
            rgb[i + 1] = g;
            rgb[i + 2] = static_cast<std::uint8_t>(std::max(0, 255 - r - g));
        }
    return rgb;
}

std::vector<std::uint8_t> makeRelief(const std::vector<std::int16_t>& heights)
{
    auto sample = [&](int col, int row) {
        col = std::clamp(col, 0, kMapSize - 1);
        row = std::clamp(row, 0, kMapSize - 1);
        return static_cast<float>(heights[static_cast<std::size_t>(row) * kMapSize + col]);
    };
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kMapSize) * kMapSize * 3);
    const float lx = -0.5f, ly = 0.7f, lz = -0.5f; // light from low x, low z, above
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    for (int row = 0; row < kMapSize; ++row)
        for (int col = 0; col < kMapSize; ++col) {
            const float h = sample(col, row);
            const float gx = (sample(col + 1, row) - sample(col - 1, row)) / (2.0f * kUnitsPerSample);
            const float gz = (sample(col, row + 1) - sample(col, row - 1)) / (2.0f * kUnitsPerSample);
            const float nl = std::sqrt(gx * gx + 1.0f + gz * gz);
            const float shade = clamp01((-gx * lx + ly - gz * lz) / (nl * ll));
            float r, g, b;
            if (h < 0.0f) { r = 0.35f; g = 0.45f; b = 0.75f; }
            else {
                const float t = clamp01(h / 500.0f);
                r = mix(0.35f, 0.85f, t); g = mix(0.6f, 0.8f, t); b = mix(0.3f, 0.75f, t);
            }
            const float light = 0.25f + 0.75f * shade;
            const std::size_t i = (static_cast<std::size_t>(row) * kMapSize + col) * 3;
            rgb[i] = toByte(r * light);
            rgb[i + 1] = toByte(g * light);
            rgb[i + 2] = toByte(b * light);
        }
    return rgb;
}

} // namespace worldgen
