#include "GroundBrush.h"

#include "Terrain.h"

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

void GroundBrush::paint(Ogre::Image& first, Ogre::Image* second, std::size_t count, std::size_t chosen, long column,
                        long row, long r, int strength)
{
    constexpr std::size_t PER_IMAGE = 4, MOST = 2 * PER_IMAGE;
    count = std::min(count, second ? MOST : PER_IMAGE);
    if (chosen >= count || first.getFormat() != Ogre::PF_BYTE_RGBA ||
        (second && (second->getFormat() != Ogre::PF_BYTE_RGBA || second->getWidth() != first.getWidth() ||
                    second->getHeight() != first.getHeight())))
        return;
    const long width = long(first.getWidth()), height = long(first.getHeight());
    const std::size_t span = first.getRowSpan();
    const double reach = std::fabs(static_cast<double>(strength)) / FULL_STRENGTH;
    forEachInDisc(column, row, r, [&](long x, long y, float w) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        const double k = std::min(static_cast<double>(w) * reach, 1.0);
        if (k <= 0)
            return;
        const std::size_t at = std::size_t(y) * span + std::size_t(x) * PER_IMAGE;
        std::uint8_t* weights[MOST];
        for (std::size_t i = 0; i < count; ++i)
            weights[i] = (i < PER_IMAGE ? first.getData() : second->getData()) + at + i % PER_IMAGE;
        paintWeights(weights, count, chosen, k, strength < 0);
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
