#include "GroundBrush.h"

#include "Terrain.h"

#include <OgreColourValue.h>
#include <OgreImage.h>

#include <algorithm>
#include <cmath>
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
    const float unit = static_cast<float>(strength) / 150.0f / 2.0f;
    forEachInDisc(column, row, r, [&](long x, long y, float w) {
        if (x < 0 || y < 0 || static_cast<size_t>(x) >= map.getWidth() || static_cast<size_t>(y) >= map.getHeight())
            return;
        Ogre::ColourValue colour = map.getColourAt(static_cast<size_t>(x), static_cast<size_t>(y), 0);
        float& value = channel == 0 ? colour.r : channel == 1 ? colour.g : colour.b;
        // 8-bit channels saturate at 0 and 255.
        value = std::min(std::max(value + w * unit, 0.0f), 1.0f);
        map.setColourAt(colour, static_cast<size_t>(x), static_cast<size_t>(y), 0);
    });
}
