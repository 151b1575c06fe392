// The scatter brush on heightmaps made in memory: density, slope limit, no second layer, removal
// of the chosen templates and the history of clicks and drags.
#include "EditHistory.h"
#include "GroundSurface.h"
#include "InstanceTemplates.h"
#include "Instances.h"
#include "ScatterBrush.h"
#include "Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Instance = Instances::Instance;

const float PI = 3.14159265f;

InstanceTemplates threeTemplates()
{
    return InstanceTemplates::parse("template = Tree tree.mesh - 30\n"
                                    "template = Pine pine.mesh - 20\n"
                                    "template = Rock rock.mesh - 60\n",
                                    "test", nullptr);
}

// Sorted, so that two lists of the same instances compare equal whatever their order.
std::vector<Instance> sorted(std::vector<Instance> list)
{
    std::sort(list.begin(), list.end(), [](const Instance& a, const Instance& b) {
        return std::tie(a.x, a.z, a.y, a.kind, a.yaw, a.scale) < std::tie(b.x, b.z, b.y, b.kind, b.yaw, b.scale);
    });
    return list;
}

// A side x side heightmap (20 units a sample, centred on the origin) of heights h(x, z) and the
// brush on it, recording into its own history.
class Scatter : public ::testing::Test {
protected:
    void SetUp() override { shape(300, [](float, float) { return 0.0f; }); }

    void shape(long side, const std::function<float(float x, float z)>& h)
    {
        heights.setMapSize(side, side);
        for (long r = 0; r < side; ++r)
            for (long c = 0; c < side; ++c)
                heights.terrain[r * side + c] = short(std::lround(h(surface.xOf(c), surface.zOf(r))));
    }
    ScatterSettings settings(std::vector<std::string> templates, float density = 1)
    {
        ScatterSettings s;
        s.on = true;
        s.templates = std::move(templates);
        s.density = density;
        return s;
    }
    std::size_t countWithin(float x, float z, float radius, int kind = -1) const
    {
        std::size_t n = 0;
        instances.forEachIn(x - radius, z - radius, x + radius, z + radius, [&](const Instance& i) {
            if ((i.x - x) * (i.x - x) + (i.z - z) * (i.z - z) <= radius * radius && (kind < 0 || i.kind == kind))
                ++n;
        });
        return n;
    }
    int kind(const std::string& name) const
    {
        const auto& names = instances.names();
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : int(found - names.begin());
    }

    Terrain heights;
    GroundSurface surface{&heights};
    Instances instances;
    EditHistory history;
    Ogre::ScatterBrush brush{&instances, &surface, threeTemplates(), &history};
};

TEST_F(Scatter, DensityHoldsOverFlatGround)
{
    for (const float density : {0.1f, 0.5f, 1.0f, 3.7f, 10.0f}) {
        instances.clear();
        brush.setSettings(settings({"Tree"}, density));
        brush.click(0, 0, 2500, false);
        // Away from the dab's rim, whose grid cells are cut.
        const float r = 2200;
        const double measured = double(countWithin(0, 0, r)) / (PI * r * r) * 10000;
        EXPECT_NEAR(measured, density, 0.1 * density) << "density " << density;
    }
}

TEST_F(Scatter, TurnSizeAndLeanAsSet)
{
    // A plane rising 20 degrees towards +x.
    const float rise = std::tan(20 * PI / 180);
    shape(300, [&](float x, float) { return 1000 + x * rise; });
    struct Case {
        bool turn, align;
        float minScale, maxScale;
    };
    for (const Case c : {Case{false, false, 1, 1}, Case{true, false, 0.5f, 2}, Case{true, true, 0.8f, 1.2f}}) {
        instances.clear();
        ScatterSettings s = settings({"Tree", "Pine"}, 2);
        s.randomTurn = c.turn;
        s.alignToSlope = c.align;
        s.minScale = c.minScale;
        s.maxScale = c.maxScale;
        brush.setSettings(s);
        brush.click(0, 0, 800, false);
        ASSERT_GT(instances.size(), 300u);
        std::set<int> yaws, kinds;
        float smallest = 100, largest = 0;
        for (const Instance& i : instances.all()) {
            yaws.insert(i.yaw);
            kinds.insert(i.kind);
            smallest = std::min(smallest, i.size());
            largest = std::max(largest, i.size());
            float ground = 0;
            ASSERT_TRUE(surface.heightAt(i.x, i.z, ground));
            EXPECT_FLOAT_EQ(i.y, ground);
            // Leaning: the up direction is the drawn ground's normal there (whole-unit heights
            // make the slope vary a little between triangles); about -sin 20 along x.
            Ogre::Vector3 normal;
            ASSERT_TRUE(surface.normalAt(i.x, i.z, normal));
            EXPECT_NEAR(i.tiltX, c.align ? normal.x * 127 : 0, 0.5f);
            EXPECT_NEAR(i.tiltZ, c.align ? normal.z * 127 : 0, 0.5f);
            if (c.align) {
                EXPECT_NEAR(i.tiltX / 127.0f, -std::sin(20 * PI / 180), 0.05f);
            }
        }
        EXPECT_EQ(kinds.size(), 2u) << "both templates planted";
        EXPECT_EQ(yaws.size() > 100, c.turn);
        EXPECT_GE(smallest, c.minScale - 1.0f / 4096);
        EXPECT_LE(largest, c.maxScale + 1.0f / 4096);
        // The sizes spread over the range.
        EXPECT_LT(smallest, c.minScale + 0.1f * (c.maxScale - c.minScale) + 1.0f / 4096);
        EXPECT_GT(largest, c.maxScale - 0.1f * (c.maxScale - c.minScale) - 1.0f / 4096);
    }
}

TEST_F(Scatter, NoInstanceOnGroundSteeperThanTheLimit)
{
    struct Case {
        float slope, limit;
        bool onSlope;
    };
    for (const Case c : {Case{40, 30, false}, Case{40, 45, true}, Case{20, 30, true}, Case{34, 30, false}}) {
        // Flat west of x = 0, rising at `slope` degrees east of it (the kink on a sample column).
        const float rise = std::tan(c.slope * PI / 180);
        shape(300, [&](float x, float) { return x > 0 ? x * rise : 0.0f; });
        instances.clear();
        ScatterSettings s = settings({"Rock"}, 4);
        s.maxSlope = c.limit;
        brush.setSettings(s);
        brush.click(0, 0, 600, false);
        std::size_t east = 0, west = 0;
        for (const Instance& i : instances.all())
            ++(i.x > 0 ? east : west);
        EXPECT_GT(west, 100u) << c.slope << " / " << c.limit;
        if (c.onSlope)
            EXPECT_GT(east, 100u) << c.slope << " / " << c.limit;
        else
            EXPECT_EQ(east, 0u) << c.slope << " / " << c.limit;
    }
}

TEST_F(Scatter, RepeatedClicksAndCrossingDragsAddNoSecondLayer)
{
    brush.setSettings(settings({"Tree", "Rock"}, 5));
    brush.click(100, 100, 400, false);
    const std::size_t once = instances.size();
    ASSERT_GT(once, 200u);
    brush.click(100, 100, 400, false);
    brush.click(100, 100, 200, false);
    EXPECT_EQ(instances.size(), once) << "a repeated click plants nothing";

    // A drag along a figure of eight, twice round: it crosses itself and the clicks.
    brush.press(0, 0, 300, false);
    for (int k = 1; k <= 200; ++k) {
        const float t = float(k) / 200 * 4 * PI;
        brush.dragTo(600 * std::sin(t), 400 * std::sin(2 * t));
    }
    EXPECT_TRUE(brush.release());
    ASSERT_GT(instances.size(), once);

    // At most one instance per grid cell, and none nearer to another than the jitter allows.
    const float side = Ogre::ScatterBrush::cellSide(5);
    std::set<std::pair<long, long>> cells;
    const std::vector<Instance> all = instances.all();
    for (const Instance& i : all)
        EXPECT_TRUE(cells.insert({long(std::floor(i.x / side)), long(std::floor(i.z / side))}).second)
            << "two instances in the cell of " << i.x << ", " << i.z;
    float nearest = 1e9f;
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a + 1; b < all.size(); ++b)
            nearest = std::min(nearest, std::hypot(all[a].x - all[b].x, all[a].z - all[b].z));
    EXPECT_GE(nearest, 0.2f * side - 0.01f);
}

TEST_F(Scatter, ShiftRemovesOnlyTheChosenTemplatesUnderTheRing)
{
    struct Case {
        std::vector<std::string> chosen;
        bool trees, rocks;
    };
    for (const Case& c : {Case{{"Tree"}, true, false}, Case{{"Tree", "Rock"}, true, true}, Case{{"Pine"}, false, false},
                          Case{{}, false, false}}) {
        instances.clear();
        brush.setSettings(settings({"Tree", "Rock"}, 4));
        brush.click(0, 0, 900, false);
        const int tree = kind("Tree"), rock = kind("Rock");
        const std::size_t trees = countWithin(0, 0, 2000, tree), rocks = countWithin(0, 0, 2000, rock);
        const std::size_t innerTrees = countWithin(0, 0, 400, tree), innerRocks = countWithin(0, 0, 400, rock);
        ASSERT_GT(innerTrees, 20u);
        ASSERT_GT(innerRocks, 20u);

        brush.setSettings(settings(c.chosen, 4));
        brush.click(0, 0, 400, true);
        EXPECT_EQ(countWithin(0, 0, 400, tree), c.trees ? 0 : innerTrees);
        EXPECT_EQ(countWithin(0, 0, 400, rock), c.rocks ? 0 : innerRocks);
        // Outside the ring everything stays.
        EXPECT_EQ(countWithin(0, 0, 2000, tree), trees - (c.trees ? innerTrees : 0));
        EXPECT_EQ(countWithin(0, 0, 2000, rock), rocks - (c.rocks ? innerRocks : 0));
    }
}

TEST_F(Scatter, OneHistoryStepPerClickOrDragAndUndoRedoRestoreExactly)
{
    brush.setSettings(settings({"Tree", "Pine", "Rock"}, 3));
    brush.click(-500, -500, 300, false);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.nextUndoName(), "scatter");

    struct Stroke {
        bool removing;
        const char* name;
    };
    for (const Stroke stroke : {Stroke{false, "scatter"}, Stroke{true, "scatter removal"}}) {
        const std::vector<Instance> before = sorted(instances.all());
        const std::size_t steps = history.size();
        brush.press(-800, -500, 300, stroke.removing);
        for (int k = 1; k <= 60; ++k)
            brush.dragTo(-800 + 25.0f * float(k), -500 + 10.0f * float(k));
        EXPECT_TRUE(brush.release());
        const std::vector<Instance> after = sorted(instances.all());
        ASSERT_NE(after, before);
        ASSERT_EQ(history.size(), steps + 1) << "one step for the whole drag";
        EXPECT_EQ(history.nextUndoName(), stroke.name);

        ASSERT_TRUE(history.undo());
        EXPECT_EQ(sorted(instances.all()), before);
        ASSERT_TRUE(history.redo());
        EXPECT_EQ(sorted(instances.all()), after);
    }
    // A drag that changes nothing (a removal over bare ground) leaves no step.
    const std::size_t steps = history.size();
    brush.press(1500, 1500, 200, true);
    brush.dragTo(1800, 1500);
    EXPECT_TRUE(brush.release());
    EXPECT_EQ(history.size(), steps);
}

// The ground moves planted instances up and back down (a stroke and its undo, with the rounding
// of each): undoing the planting still takes every one of them away.
TEST_F(Scatter, AnUndoFindsItsInstancesAfterTheGroundMovedThem)
{
    brush.setSettings(settings({"Tree", "Rock"}, 3));
    brush.click(200, 100, 300, false);
    const std::size_t planted = instances.size();
    ASSERT_GT(planted, 20u);
    for (const float step : {37.3f, -37.3f})
        instances.adjustIn(-3000, -3000, 3000, 3000, [&](Instance& i) {
            i.y = (i.y + 0.7f) + step - 0.7f;
            return true;
        });
    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(instances.empty()) << instances.size() << " of " << planted << " left";
}

} // namespace
