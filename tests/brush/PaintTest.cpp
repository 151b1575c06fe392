// Painting the ground layers: a stroke moves each sample of its disc towards the chosen layer (or
// takes that layer away), in 8-bit weights, on the page manager's layer map and on images with an
// alpha channel.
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

TEST(PaintImage, OnlyTheLayerChannelsOfTheDiscChange)
{
    Ogre::Image image(Ogre::PF_BYTE_RGBA, 40, 30);
    ASSERT_EQ(Ogre::PixelUtil::getNumElemBytes(image.getFormat()), 4u);
    std::uint8_t* data = image.getData();
    for (size_t i = 0; i < image.getSize(); ++i)
        data[i] = std::uint8_t(i * 37 + 11);
    const std::vector<std::uint8_t> before(data, data + image.getSize());

    const long cx = 20, cy = 15, r = 6;
    GroundBrush::paint(image, 1, cx, cy, r, 30); // layer 2: green, the second byte
    long changed = 0;
    for (long y = 0; y < 30; ++y)
        for (long x = 0; x < 40; ++x) {
            const size_t at = size_t(y) * image.getRowSpan() + size_t(x) * 4;
            const std::uint8_t* was = &before[at];
            const std::uint8_t* now = &data[at];
            EXPECT_EQ(now[3], was[3]) << "alpha at " << x << ", " << y;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) >= r * r) {
                // Outside the disc and on its rim (weight 0).
                for (int b = 0; b < 3; ++b)
                    EXPECT_EQ(now[b], was[b]) << x << ", " << y << " byte " << b;
                continue;
            }
            EXPECT_GE(now[1], was[1]) << x << ", " << y;
            EXPECT_LE(now[0], was[0]) << x << ", " << y;
            EXPECT_LE(now[2], was[2]) << x << ", " << y;
            changed += now[0] != was[0] || now[1] != was[1] || now[2] != was[2];
        }
    EXPECT_GT(changed, 80);
    // The centre: k = 0.6.
    const size_t centre = size_t(cy) * image.getRowSpan() + size_t(cx) * 4;
    for (int b = 0; b < 3; ++b) {
        const double was = before[centre + size_t(b)];
        EXPECT_EQ(data[centre + size_t(b)], std::lround(b == 1 ? was + 0.6 * (255 - was) : was * 0.4)) << "byte " << b;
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
