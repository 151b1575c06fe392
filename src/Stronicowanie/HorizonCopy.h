#pragma once

#include "World.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/** The horizon's own coarse copy of the world: every step-th heightmap sample (the step divides
    a page's 50 samples, so page borders fall on copy samples), the lowest sample along the two
    lines from each copy sample to its next ones (how deep a skirt there must hang), and the layer
    weights averaged around each copy sample.

    Copy sample (m, n) stands for heightmap column W / 2 + m * step and row H / 2 + n * step, so
    it lies at world x = m * step * 20, z = n * step * 20; the first and last samples of each
    side are clamped onto the map's edges, which the copy then reaches exactly. */
class HorizonCopy {
public:
    // Heightmap samples along a page's side.
    static const long PAGE_SAMPLES = 50;
    // World units between neighbouring heightmap samples.
    static const long SAMPLE_UNITS = 20;
    // The copy keeps at most this many samples a side (the step grows with the world).
    static const long MOST_SAMPLES = 1024;

    // Sizes the copy for `world` and takes every sample (the world must be loaded).
    explicit HorizonCopy(const World& world);

    // Heightmap samples between neighbouring copy samples: 5, 10, 25 or 50.
    long step() const { return mStep; }
    // Copy samples a page side spans (50 / step).
    long perPage() const { return PAGE_SAMPLES / mStep; }
    // The copy's range of m (columns) and n (rows), inclusive.
    long firstM() const { return mFirstM; }
    long lastM() const { return mLastM; }
    long firstN() const { return mFirstN; }
    long lastN() const { return mLastN; }
    long columns() const { return mLastM - mFirstM + 1; }
    long rows() const { return mLastN - mFirstN + 1; }

    // The heightmap column of m and row of n, clamped to the map.
    long columnOf(long m) const;
    long rowOf(long n) const;
    // World x of m and z of n (m and n clamped to the copy first).
    float xOf(long m) const;
    float zOf(long n) const;
    // Height of copy sample (m, n) and the lowest heightmap sample on the lines from it to
    // (m + 1, n) and to (m, n + 1); both clamped to the copy.
    float height(long m, long n) const;
    float low(long m, long n) const;
    // The averaged weights of layers 1 to 4 and 5 to 8 around (m, n), RGBA, a row per n.
    const std::vector<std::uint8_t>& weights() const { return mWeights; }
    const std::vector<std::uint8_t>& moreWeights() const { return mMoreWeights; }

    // Copy samples, inclusive; empty when m0 > m1 or n0 > n1.
    struct Area {
        long m0, n0, m1, n1;
        bool empty() const { return m0 > m1 || n0 > n1; }
    };
    // The copy samples a change of heightmap samples `samples` reaches (heights, edge lows and
    // averaged weights), clipped to the copy.
    Area reached(const World::Rect& samples) const;
    // Takes the heights (and lows) or the weights of `area` anew from the world.
    void takeHeights(const Area& area);
    void takeWeights(const Area& area);

    // Bytes the copy holds.
    std::size_t bytes() const;

private:
    std::size_t index(long m, long n) const;

    const World& mWorld;
    long mStep;
    long mFirstM, mLastM, mFirstN, mLastN;
    std::vector<std::int16_t> mHeights;
    std::vector<std::int16_t> mLows;
    std::vector<std::uint8_t> mWeights;
    std::vector<std::uint8_t> mMoreWeights;
};
