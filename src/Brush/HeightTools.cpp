/*
 * Moves the heightmap samples inside a disc towards a goal height: the average of the neighbours
 * for smooth, one fixed height for flatten. Both turn the strength into a share, walk the disc
 * through one template that hands over each sample with its weight, and let one rounding helper
 * work out the height to store. Smooth copies the old heights first because its goals depend on
 * neighbours; flatten reads each sample just before writing it.
 */
#include "HeightTools.h"

#include "Terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// v moved by f of the way to goal, rounded to the nearest whole height and kept in range.
short towards(short v, float goal, float f)
{
    // With v = 100, goal = 110 and f = 0.25 this gives 102.5, stored as 103. A move of less than
    // half a unit rounds back to v.
    const float moved = static_cast<float>(v) + (goal - static_cast<float>(v)) * f;
    // Clamped while still a float, since converting an out-of-range float to short is undefined.
    const float clamped = std::min(std::max(std::round(moved), static_cast<float>(std::numeric_limits<short>::min())),
                                   static_cast<float>(std::numeric_limits<short>::max()));
    return static_cast<short>(clamped);
}

bool onMap(const Terrain& t, long x, long y) { return x >= 0 && y >= 0 && x < t.w && y < t.h; }

// Calls visit(x, y, weight) for each sample of the disc on the map with a weight above zero.
template <typename Visit>
void forEachInDisc(const Terrain& terrain, long column, long row, long r, Visit visit)
{
    for (long dy = -r; dy <= r; ++dy) {
        for (long dx = -r; dx <= r; ++dx) {
            const long x = column + dx, y = row + dy;
            const float w = HeightTools::weight(dx, dy, r);
            if (w > 0 && onMap(terrain, x, y))
                visit(x, y, w);
        }
    }
}

} // namespace

float HeightTools::share(int strength)
{
    // Strength 25 gives 0.5 and -25 gives 0.125; 0 gives 0, on which both tools return early.
    const float s = strength >= 0 ? static_cast<float>(strength) / 50.0f : static_cast<float>(-strength) / 200.0f;
    return std::min(s, 1.0f);
}

float HeightTools::weight(long dx, long dy, long r)
{
    if (dx * dx + dy * dy > r * r)
        return 0;
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // The centre-only disc, r = 0, would divide by zero here. With r = 10, d = 5 weighs 0.5.
    const float w = r > 0 ? (static_cast<float>(r) - d) / static_cast<float>(r) : 1.0f;
    return w < 0.1f ? 0.0f : w;
}

void HeightTools::smooth(Terrain& terrain, long column, long row, long r, int strength)
{
    const float s = share(strength);
    if (s <= 0)
        return;
    // The heights of the disc's square and a one-sample border, as they were before the stroke.
    const long x0 = column - r - 1, y0 = row - r - 1, side = 2 * r + 3;
    // For r = 2 the side is 7: five disc columns plus one border column on each side. Entries for
    // places off the map are filled too, but the averaging skips them.
    std::vector<short> before(static_cast<size_t>(side * side));
    for (long y = 0; y < side; ++y)
        for (long x = 0; x < side; ++x)
            before[static_cast<size_t>(y * side + x)] = terrain.getPixel(x0 + x, y0 + y);

    forEachInDisc(terrain, column, row, r, [&](long x, long y, float w) {
        float sum = 0;
        int n = 0;
        for (long ny = -1; ny <= 1; ++ny) {
            for (long nx = -1; nx <= 1; ++nx) {
                if ((nx == 0 && ny == 0) || !onMap(terrain, x + nx, y + ny))
                    continue;
                sum += before[static_cast<size_t>((y + ny - y0) * side + (x + nx - x0))];
                ++n;
            }
        }
        const short v = before[static_cast<size_t>((y - y0) * side + (x - x0))];
        // A sample in a corner of the map has three neighbours, so its sum is divided by 3, not 8.
        terrain.setPixel(x, y, towards(v, sum / static_cast<float>(n), w * s));
    });
}

void HeightTools::flatten(Terrain& terrain, long column, long row, long r, int strength, short target)
{
    const float s = share(strength);
    if (s <= 0)
        return;
    forEachInDisc(terrain, column, row, r, [&](long x, long y, float w) {
        terrain.setPixel(x, y, towards(terrain.getPixel(x, y), static_cast<float>(target), w * s));
    });
}
