// Painting the ground layers: a stroke moves each sample of its disc towards the chosen layer (or
// takes that layer away), in 8-bit weights, on the page manager's layer map and on the two layer
// images of up to eight layers.
#include "BrushFixture.h"

#include "GroundBrush.h"

#include <OgreImage.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

class Paint : public brushtest::BrushFixture {
protected:
    Rgb weights(long x, long y) { return {channel(x, y, 1), channel(x, y, 2), channel(x, y, 3)}; }
    // One stroke of radius 5 at (500, 500) on ground of one colour.
    void strokeOn(const Rgb& colour, int layer, int strength)
    {
        fillLayers(500, 500, 6, colour[0], colour[1], colour[2]);
        ground->setSelectedLayer(layer);
        ground->drawCircle(500, 500, 5, strength);
    }
};

TEST_F(Paint, StrokeMovesTheSampleTowardsTheChosenLayer)
{
    // k = w x |strength| / 50 in 0..1, w = (5 - d) / 5. Towards: chosen + k (255 - chosen), the
    // others x (1 - k); away: chosen x (1 - k). Rounded to the nearest byte.
    struct Case {
        const char* what;
        Rgb ground;
        int layer, strength;
        long dx, dy;
        Rgb expected;
    };
    const Case cases[] = {
        {"unpainted ground", {0, 0, 0}, 1, 20, 0, 0, {102, 0, 0}},
        {"unpainted ground, full strength", {0, 0, 0}, 2, 50, 0, 0, {0, 255, 0}},
        {"unpainted ground, taken away", {0, 0, 0}, 3, -50, 0, 0, {0, 0, 0}},
        {"ground full of another layer", {0, 0, 255}, 1, 20, 0, 0, {102, 0, 153}},
        {"ground full of another layer, full strength", {0, 0, 255}, 1, 50, 0, 0, {255, 0, 0}},
        {"ground full of another layer, w 0.6", {0, 0, 255}, 1, 50, 2, 0, {153, 0, 102}},
        {"half and half, one of the two", {128, 127, 0}, 1, 10, 0, 0, {153, 102, 0}},
        {"half and half, the third layer", {128, 127, 0}, 3, 30, 0, 0, {51, 51, 153}},
        {"nearly the layer alone: steps under half a byte round away", {253, 2, 0}, 1, 10, 0, 0, {253, 2, 0}},
        {"negative strength takes the layer away, the others stay", {200, 100, 50}, 1, -20, 0, 0, {120, 100, 50}},
        {"negative strength, w 0.6", {200, 100, 50}, 1, -50, 0, 2, {80, 100, 50}},
        {"negative full strength on ground full of the layer", {0, 0, 255}, 3, -50, 0, 0, {0, 0, 0}},
        {"strength 0", {10, 20, 30}, 2, 0, 0, 0, {10, 20, 30}},
        {"the disc's rim (w 0)", {0, 0, 255}, 1, 50, 5, 0, {0, 0, 255}},
        {"next to the rim (w 0.2)", {0, 0, 255}, 1, 50, 0, -4, {51, 0, 204}},
        {"outside the disc", {0, 0, 255}, 1, 50, 4, 4, {0, 0, 255}},
        {"beyond the bar's end k stops at 1", {200, 100, 10}, 1, 150, 0, 0, {255, 0, 0}},
        {"beyond the bar's end, w 0.2", {0, 0, 255}, 1, 150, -4, 0, {153, 0, 102}},
        {"far beyond it", {200, 100, 10}, 1, 3000, 1, 0, {255, 0, 0}},
        {"far beyond it, taken away", {200, 100, 10}, 3, -2000000000, 0, 1, {200, 100, 0}},
    };
    for (const Case& c : cases) {
        strokeOn(c.ground, c.layer, c.strength);
        EXPECT_EQ(weights(500 + c.dx, 500 + c.dy), c.expected) << c.what;
    }

    // A full-strength stroke leaves the chosen layer alone at the centre, whatever was there.
    const Rgb grounds[] = {{0, 0, 0}, {0, 0, 255}, {128, 127, 0}, {10, 200, 90}, {255, 255, 255}};
    for (const Rgb& g : grounds)
        for (int layer = 1; layer <= 3; ++layer) {
            strokeOn(g, layer, 50);
            Rgb alone{0, 0, 0};
            alone[layer - 1] = 255;
            EXPECT_EQ(weights(500, 500), alone) << g[0] << " " << g[1] << " " << g[2] << ", layer " << layer;
        }
    // Heights are not painted.
    EXPECT_EQ(height(500, 500), 0);
}

TEST_F(Paint, RepeatedWeakStrokesMakeTheLayerDominant)
{
    fillLayers(500, 500, 6, 0, 0, 255);
    ground->setSelectedLayer(1);
    for (int stroke = 0; stroke < 30; ++stroke)
        ground->drawCircle(500, 500, 5, 10);
    // At the centre (k 0.2 a stroke) and at distance 2 (k 0.12).
    for (long dx : {0L, 2L}) {
        const Rgb w = weights(500 + dx, 500);
        EXPECT_GT(double(w[0]) / (w[0] + w[1] + w[2]), 0.9) << "distance " << dx << ": " << w[0] << " " << w[2];
        EXPECT_EQ(w[1], 0);
    }
}

TEST(PaintImage, OnlyTheLayersOfTheDiscChangeInOneOrTwoImages)
{
    // Layers 1-4 in the first image's bytes, 5-8 in the second's; weights past the list's count
    // are no layer's and stay as they are.
    struct Case {
        const char* what;
        std::size_t count, chosen;
        bool second;
    };
    const Case cases[] = {{"three layers: the second (green)", 3, 1, false},
                          {"seven layers: the sixth (the second image's green)", 7, 5, true},
                          {"eight layers: the fourth (the first image's alpha)", 8, 3, true}};
    for (const Case& c : cases) {
        Ogre::Image images[2] = {Ogre::Image(Ogre::PF_BYTE_RGBA, 40, 30), Ogre::Image(Ogre::PF_BYTE_RGBA, 40, 30)};
        std::vector<std::uint8_t> before[2];
        for (int i = 0; i < 2; ++i) {
            for (size_t b = 0; b < images[i].getSize(); ++b)
                images[i].getData()[b] = std::uint8_t(b * 37 + 11 + i * 101);
            before[i].assign(images[i].getData(), images[i].getData() + images[i].getSize());
        }
        const long cx = 20, cy = 15, r = 6;
        GroundBrush::paint(images[0], c.second ? &images[1] : nullptr, c.count, c.chosen, cx, cy, r, 30);
        long changed = 0;
        for (long y = 0; y < 30; ++y)
            for (long x = 0; x < 40; ++x) {
                const size_t at = size_t(y) * images[0].getRowSpan() + size_t(x) * 4;
                const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
                for (std::size_t layer = 0; layer < 8; ++layer) {
                    const int was = before[layer / 4][at + layer % 4];
                    const int now = images[layer / 4].getData()[at + layer % 4];
                    if (!inside || layer >= c.count) {
                        // Outside the disc, on its rim (weight 0), and no layer's.
                        EXPECT_EQ(now, was) << c.what << ": " << x << ", " << y << " layer " << layer + 1;
                        continue;
                    }
                    if (layer == c.chosen)
                        EXPECT_GE(now, was) << c.what << ": " << x << ", " << y;
                    else
                        EXPECT_LE(now, was) << c.what << ": " << x << ", " << y << " layer " << layer + 1;
                    changed += now != was;
                }
            }
        EXPECT_GT(changed, 80) << c.what;
        // The centre: k = 0.6.
        const size_t centre = size_t(cy) * images[0].getRowSpan() + size_t(cx) * 4;
        for (std::size_t layer = 0; layer < c.count; ++layer) {
            const double was = before[layer / 4][centre + layer % 4];
            EXPECT_EQ(images[layer / 4].getData()[centre + layer % 4],
                      std::lround(layer == c.chosen ? was + 0.6 * (255 - was) : was * 0.4))
                << c.what << ": layer " << layer + 1;
        }
    }
}

TEST(PaintWeights, AnyNumberOfLayersWhereverTheyAreStored)
{
    // Eight layers in two four-channel pixels; the painted one is the second pixel's second.
    std::uint8_t first[4] = {40, 0, 80, 255}, second[4] = {0, 120, 10, 30};
    std::uint8_t* const layers[8] = {&first[0], &first[1], &first[2], &first[3],
                                     &second[0], &second[1], &second[2], &second[3]};
    using Bytes = std::array<int, 4>;
    auto bytes = [](const std::uint8_t* p) { return Bytes{p[0], p[1], p[2], p[3]}; };

    // Halves round away from 0: 127.5 -> 128, 187.5 -> 188.
    EXPECT_TRUE(GroundBrush::paintWeights(layers, 8, 5, 0.5, false));
    EXPECT_EQ(bytes(first), (Bytes{20, 0, 40, 128}));
    EXPECT_EQ(bytes(second), (Bytes{0, 188, 5, 15}));

    EXPECT_TRUE(GroundBrush::paintWeights(layers, 8, 5, 0.25, true));
    EXPECT_EQ(bytes(first), (Bytes{20, 0, 40, 128}));
    EXPECT_EQ(bytes(second), (Bytes{0, 141, 5, 15}));

    // No step, a step cut to 0..1, and a layer that is not there.
    EXPECT_FALSE(GroundBrush::paintWeights(layers, 8, 5, 0, false));
    EXPECT_FALSE(GroundBrush::paintWeights(layers, 8, 5, -1, false));
    EXPECT_FALSE(GroundBrush::paintWeights(layers, 8, 8, 1, false));
    EXPECT_EQ(bytes(second), (Bytes{0, 141, 5, 15}));
    EXPECT_TRUE(GroundBrush::paintWeights(layers, 8, 0, 7, false));
    EXPECT_EQ(bytes(first), (Bytes{255, 0, 0, 0}));
    EXPECT_EQ(bytes(second), (Bytes{0, 0, 0, 0}));
}

} // namespace
