#include "GroundBrush.h"

#include "Terrain.h"

#include <OgreColourValue.h>
#include <OgreImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Calls visit(x, y, w) for every sample of the disc with its weight. The weight falls linearly
// from 1 at the centre to 0 at the rim, as (r - d) / r so that whole distances give exact tenths
// (1 - 0.8f is below 0.2 and 100 x it truncates to 19).
template <typename Visit>
void forEachInDisc(long column, long row, long r, Visit visit)
{
    for (long dy = -r; dy <= r; ++dy) {
        for (long dx = -r; dx <= r; ++dx) {
            if (dx * dx + dy * dy > r * r)
                continue;
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            const float w = r > 0 ? (static_cast<float>(r) - d) / static_cast<float>(r) : 1.0f;
            visit(column + dx, row + dy, w);
        }
    }
}

} // namespace

void GroundBrush::raise(Terrain& terrain, long column, long row, long r, int strength)
{
    forEachInDisc(column, row, r, [&](long x, long y, float w) {
        if (x < 0 || y < 0 || x >= terrain.w || y >= terrain.h)
            return;
        // The outer tenth of the disc is left alone.
        if (w < 0.1f)
            w = 0;
        const float sum = static_cast<float>(terrain.getPixel(x, y)) + static_cast<float>(strength) * w;
        // Clamped to the sample range: a sum past either end must not wrap to the other.
        const float clamped = std::min(std::max(sum, static_cast<float>(std::numeric_limits<short>::min())),
                                       static_cast<float>(std::numeric_limits<short>::max()));
        terrain.setPixel(x, y, static_cast<short>(clamped));
    });
}

void GroundBrush::paint(Ogre::Image& map, int channel, long column, long row, long r, int strength)
{
    // Layers 1 to 3 are red, green and blue.
    constexpr std::size_t LAYERS = 3;
    if (channel < 0 || static_cast<std::size_t>(channel) >= LAYERS)
        return;
    const double reach = std::fabs(static_cast<double>(strength)) / FULL_STRENGTH;
    forEachInDisc(column, row, r, [&](long x, long y, float w) {
        if (x < 0 || y < 0 || static_cast<size_t>(x) >= map.getWidth() || static_cast<size_t>(y) >= map.getHeight())
            return;
        const double k = std::min(static_cast<double>(w) * reach, 1.0);
        if (k <= 0)
            return;
        Ogre::ColourValue colour = map.getColourAt(static_cast<size_t>(x), static_cast<size_t>(y), 0);
        float* const channels[LAYERS] = {&colour.r, &colour.g, &colour.b};
        std::uint8_t before[LAYERS], after[LAYERS];
        std::uint8_t* weights[LAYERS];
        for (std::size_t i = 0; i < LAYERS; ++i) {
            // Exact for 8-bit channels: the engine reads byte v as v / 255.
            before[i] = after[i] = static_cast<std::uint8_t>(std::lround(std::min(std::max(*channels[i], 0.0f), 1.0f) * 255));
            weights[i] = &after[i];
        }
        if (!paintWeights(weights, LAYERS, static_cast<std::size_t>(channel), k, strength < 0))
            return;
        // Only the channels that changed are replaced, so an image of finer channels keeps the others.
        for (std::size_t i = 0; i < LAYERS; ++i)
            if (after[i] != before[i])
                *channels[i] = static_cast<float>(after[i]) / 255.0f;
        map.setColourAt(colour, static_cast<size_t>(x), static_cast<size_t>(y), 0);
    });
}

bool GroundBrush::paintWeights(std::uint8_t* const* weights, std::size_t count, std::size_t chosen, double k, bool away)
{
    if (chosen >= count)
        return false;
    k = std::min(std::max(k, 0.0), 1.0);
    bool changed = false;
    auto set = [&changed](std::uint8_t& weight, double value) {
        const std::uint8_t byte = static_cast<std::uint8_t>(std::min(std::max(std::lround(value), 0L), 255L));
        changed = changed || byte != weight;
        weight = byte;
    };
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t& weight = *weights[i];
        if (i == chosen)
            set(weight, away ? weight * (1 - k) : weight + k * (255 - weight));
        else if (!away)
            set(weight, weight * (1 - k));
    }
    return changed;
}
