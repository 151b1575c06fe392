/*
 * Samples the world's heightmap and layer weights at a fixed step into plain arrays. The
 * constructor chooses the step, sizes the arrays and fills them once; after a change in the world,
 * reached() gives the area to pass to takeHeights() and takeWeights(). Reads and writes of samples
 * go through index(), which clamps to the copy, so a neighbour past an edge reads as the edge
 * sample. Step and range stay fixed after construction, and the world is held by reference, so it
 * must outlive the copy.
 */
#include "HorizonCopy.h"

#include "LayersTextures.h"
#include "Terrain.h"

#include <algorithm>

const long HorizonCopy::PAGE_SAMPLES;
const long HorizonCopy::SAMPLE_UNITS;
const long HorizonCopy::MOST_SAMPLES;

namespace {

// Whole-number division rounding up, for any sign of `a` (b > 0).
long divUp(long a, long b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
// And rounding down.
long divDown(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Weights are averaged over at most this many samples a side around each copy sample.
const long AVERAGED = 5;

} // namespace

HorizonCopy::HorizonCopy(const World& world) : mWorld(world), mStep(50)
{
    const long w = world.width(), h = world.height();
    const long side = std::max(w, h);
    // The smallest step that keeps the longer side within MOST_SAMPLES wins; a world too large for
    // all four keeps 50. The 3 covers the centre sample and the rounding up on both sides: a side
    // of 10000 gives 2002 at step 5, too many, and 1002 at step 10.
    for (long step : {5L, 10L, 25L, 50L}) {
        if ((side - 1) / step + 3 <= MOST_SAMPLES) {
            mStep = step;
            break;
        }
    }
    // Counted outwards from the centre, so m = 0 lies at world x = 0. With w = 1000 and step 5, m
    // runs from -100 to 100; m = 100 would be column 1000, which columnOf() pulls back to 999.
    mFirstM = -divUp(w / 2, mStep);
    mLastM = divUp(w - 1 - w / 2, mStep);
    mFirstN = -divUp(h / 2, mStep);
    mLastN = divUp(h - 1 - h / 2, mStep);
    const std::size_t count = std::size_t(columns()) * std::size_t(rows());
    mHeights.assign(count, 0);
    mLows.assign(count, 0);
    mWeights.assign(count * 4, 0);
    const Area all{mFirstM, mFirstN, mLastM, mLastN};
    takeHeights(all);
    takeWeights(all);
}

long HorizonCopy::columnOf(long m) const
{
    const long w = mWorld.width();
    return std::min(std::max(w / 2 + m * mStep, 0L), w - 1);
}

long HorizonCopy::rowOf(long n) const
{
    const long h = mWorld.height();
    return std::min(std::max(h / 2 + n * mStep, 0L), h - 1);
}

float HorizonCopy::xOf(long m) const
{
    m = std::min(std::max(m, mFirstM), mLastM);
    // In a world 1000 wide at step 5, m = 100 lies at (999 - 500) * 20 = 9980, as does any larger
    // m. The last cell is therefore a little narrower than the others.
    return float((columnOf(m) - mWorld.width() / 2) * SAMPLE_UNITS);
}

float HorizonCopy::zOf(long n) const
{
    n = std::min(std::max(n, mFirstN), mLastN);
    return float((rowOf(n) - mWorld.height() / 2) * SAMPLE_UNITS);
}

std::size_t HorizonCopy::index(long m, long n) const
{
    m = std::min(std::max(m, mFirstM), mLastM);
    n = std::min(std::max(n, mFirstN), mLastN);
    return std::size_t(n - mFirstN) * std::size_t(columns()) + std::size_t(m - mFirstM);
}

float HorizonCopy::height(long m, long n) const { return float(mHeights[index(m, n)]); }

float HorizonCopy::low(long m, long n) const { return float(mLows[index(m, n)]); }

HorizonCopy::Area HorizonCopy::reached(const World::Rect& samples) const
{
    // With w = 1000 and step 5, a change of column 503 alone has offset 3, which rounds to 0 and 1
    // and widens to m = -1 to 2.
    const long w = mWorld.width(), h = mWorld.height();
    // A copy sample reads the heightmap up to one step on (its lines) and half a step around
    // (its weights): one copy sample more on each side covers both.
    Area area{divDown(samples.x0 - w / 2, mStep) - 1, divDown(samples.y0 - h / 2, mStep) - 1,
              divUp(samples.x1 - w / 2, mStep) + 1, divUp(samples.y1 - h / 2, mStep) + 1};
    area.m0 = std::max(area.m0, mFirstM);
    area.n0 = std::max(area.n0, mFirstN);
    area.m1 = std::min(area.m1, mLastM);
    area.n1 = std::min(area.n1, mLastN);
    return area;
}

void HorizonCopy::takeHeights(const Area& area)
{
    Terrain* terrain = mWorld.terrain();
    if (!terrain || area.empty())
        return;
    // Rows are addressed with the terrain's width but clamped by the world's size, so the two must
    // agree.
    const long w = terrain->getWidth();
    const short* data = terrain->getTerrainDataPtr();
    for (long n = area.n0; n <= area.n1; ++n) {
        const long row = rowOf(n), nextRow = rowOf(n + 1);
        for (long m = area.m0; m <= area.m1; ++m) {
            const long column = columnOf(m), nextColumn = columnOf(m + 1);
            const short here = data[row * w + column];
            short lowest = here;
            // Both ends count, so the runs of neighbouring copy samples leave no gap. At the last
            // column nextColumn equals column and the run is the sample itself.
            for (long c = column; c <= nextColumn; ++c)
                lowest = std::min(lowest, data[row * w + c]);
            for (long r = row; r <= nextRow; ++r)
                lowest = std::min(lowest, data[r * w + column]);
            const std::size_t i = index(m, n);
            mHeights[i] = here;
            mLows[i] = lowest;
        }
    }
}

void HorizonCopy::takeWeights(const Area& area)
{
    if (area.empty() || !mWorld.layers())
        return;
    const LayersTextures* more = mWorld.moreLayers();
    // A second set that newly appears starts as zeros over the whole copy; this call fills only
    // `area` of it.
    if (more && mMoreWeights.size() != mWeights.size())
        mMoreWeights.assign(mWeights.size(), 0);
    else if (!more)
        mMoreWeights.clear();
    const long w = mWorld.width(), h = mWorld.height();
    // A few samples spread over the step around each copy sample, averaged.
    const long spread = std::min(AVERAGED, mStep);
    auto average = [&](const Ogre::Image& image, std::vector<std::uint8_t>& out) {
        // An image of another size is passed over and the earlier averages stay. Pixels are read
        // as four bytes each, so the maps must be stored that way.
        if (long(image.getWidth()) != w || long(image.getHeight()) != h)
            return;
        const std::uint8_t* pixels = image.getData();
        for (long n = area.n0; n <= area.n1; ++n) {
            for (long m = area.m0; m <= area.m1; ++m) {
                const long column = columnOf(m), row = rowOf(n);
                unsigned sum[4] = {0, 0, 0, 0};
                unsigned taken = 0;
                for (long a = 0; a < spread; ++a) {
                    // The offsets are centred on the copy sample: -2 to 2 at step 5, and -4, -2,
                    // 0, 2, 4 at step 10. At the map's edge clamping repeats the edge pixels, so
                    // `taken` is spread * spread everywhere.
                    const long r = std::min(std::max(row + (2 * a + 1 - spread) * mStep / (2 * spread), 0L), h - 1);
                    for (long b = 0; b < spread; ++b) {
                        const long c = std::min(std::max(column + (2 * b + 1 - spread) * mStep / (2 * spread), 0L), w - 1);
                        const std::uint8_t* p = pixels + (std::size_t(r) * std::size_t(w) + std::size_t(c)) * 4;
                        for (int k = 0; k < 4; ++k)
                            sum[k] += p[k];
                        ++taken;
                    }
                }
                std::uint8_t* o = &out[index(m, n) * 4];
                for (int k = 0; k < 4; ++k)
                    o[k] = std::uint8_t((sum[k] + taken / 2) / taken);
            }
        }
    };
    average(mWorld.layers()->map, mWeights);
    if (more)
        average(more->map, mMoreWeights);
}

std::size_t HorizonCopy::bytes() const
{
    return mHeights.size() * sizeof(std::int16_t) + mLows.size() * sizeof(std::int16_t) + mWeights.size() +
           mMoreWeights.size();
}
