// The sculpting brush: the smooth and flatten tools on the heightmap, drag strokes and their one
// history entry, and the footprint ring on the drawn ground, on the real page manager and pages.
#include "BrushFixture.h"

#include "BrushFootprint.h"
#include "BrushTool.h"
#include "DataConnectSing.h"
#include "DataConnector.h"
#include "DotSceneSaver.h"
#include "EditHistory.h"
#include "Flags.h"
#include "HeightTools.h"
#include "MouseEvents.h"
#include "MySceneNode.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

using Ogre::BrushTool;
using Ogre::Vector3;
using Sample = std::pair<long, long>;

// Gives the tests a BrushTool on the start disc with its own edit history. Tool and tests share
// their settings through the DataConnector: mode, radius and strength are set there, and the tool
// is expected to follow later changes.
class Sculpt : public brushtest::BrushFixture {
protected:
    void SetUp() override
    {
        autoCreatedWindow_ = true;
        BrushFixture::SetUp();
        if (HasFatalFailure())
            return;
        buildStartDisc();
        camera_->setAspectRatio(640.0f / 480.0f);
        camera_->setFarClipDistance(5000);
        lookFrom(Vector3(300, 600, 1100), Vector3(300, 0, 300));
        data = DataConnectSing::getSingleton()->getDataConnector();
        history = std::make_unique<EditHistory>();
        // The connector is reached through a singleton and keeps only a raw pointer; the fixture
        // owns the history and has to clear this pointer again in releaseEngineObjects.
        data->history = history.get();
        data->freeMode = 3;
        // The radius is in map samples of 20 world units, so 6 makes a brush of 120 units.
        data->painSize = 6;
        data->painHeight = 40;
        ground->setSelectedLayer(0);
        tool = std::make_unique<BrushTool>(camera_, scene_, kafle_, ground.get());
    }

    void releaseEngineObjects() override
    {
        // The tool goes first because its footprint ring lives in the scene, which has to exist
        // still when the ring is taken down.
        tool.reset();
        GroundGl::releaseEngineObjects();
        data->history = nullptr;
    }

    void lookFrom(const Vector3& eye, const Vector3& target)
    {
        Ogre::SceneNode* node = camera_->getParentSceneNode();
        node->setPosition(eye);
        node->lookAt(target, Ogre::Node::TS_WORLD);
        scene_->_updateSceneGraph(camera_);
    }

    Terrain& map() { return *ground->getTerrainPtr(); }
    // Copies the whole map, row by row, so that a later comparison also catches a change far from
    // the brush.
    std::vector<short> heights() { return std::vector<short>(map().terrain, map().terrain + map().w * map().h); }
    std::vector<Ogre::uchar> layerBytes()
    {
        Ogre::Image& image = ground->getLayersTexturesPtr()->map;
        return std::vector<Ogre::uchar>(image.getData(), image.getData() + image.getSize());
    }
    void setHeights(short (*height)(long column, long row))
    {
        for (long row = 0; row < 1000; ++row)
            for (long column = 0; column < 1000; ++column)
                map().setPixel(column, row, height(column, row));
        // setPixel changes the map alone. The drawn pages must be rebuilt from it before a ray or
        // the ring can meet the new heights.
        ground->refreshAllPlanes();
        scene_->_updateSceneGraph(camera_);
    }

    DataConnector* data = nullptr;
    std::unique_ptr<EditHistory> history;
    std::unique_ptr<BrushTool> tool;
    testsupport::MouseEvents events{640, 480};
};

// A slope rising towards +x and +z with a steep mound on it.
short slopeWithMound(long column, long row)
{
    // The mound loses 40 for each step in column or row and is gone after 8 steps. Its top at 512,
    // 508 is 1536 + 1016 + 300 = 2852, and the slope ends at 4995 in the far corner, well inside a
    // short.
    const long dx = column - 512, dy = row - 508;
    const long mound = std::max(0L, 300 - 40 * (std::abs(dx) + std::abs(dy)));
    return short(3 * column + 2 * row + mound);
}

TEST_F(Sculpt, SmoothLowersASpikeAndKeepsFlatGroundFlat)
{
    for (long row = 480; row <= 520; ++row)
        for (long column = 480; column <= 520; ++column)
            map().setPixel(column, row, 250);
    map().setPixel(500, 500, 1250);

    // The values below need averages taken from the heights before the stroke. Smoothing in place
    // would already have levelled the spike when the next sample in the row is reached, and that
    // sample would stay at 250.
    HeightTools::smooth(map(), 500, 500, 3, 50);
    // Full blend at the centre: the spike takes its neighbours' average.
    EXPECT_EQ(map().getPixel(500, 500), 250);
    // Its neighbours (weight 2/3) go two thirds of the way to their average, which holds an
    // eighth of the spike.
    EXPECT_EQ(map().getPixel(501, 500), 250 + 83);
    // A diagonal neighbour is sqrt(2) samples away, so its weight in a disc of 3 is about 0.529.
    // Its average is 250 + 1000 / 8 = 375, which brings it to 250 + 66 = 316.
    EXPECT_EQ(map().getPixel(499, 501), short(std::lround(250 + 125 * (3 - std::sqrt(2.0f)) / 3)));
    // Everything else was flat at 250 and stays so.
    for (long row = 490; row <= 510; ++row)
        for (long column = 490; column <= 510; ++column)
            if (std::abs(column - 500) > 1 || std::abs(row - 500) > 1) {
                // Samples two steps away are still inside the disc, but the spike is not among
                // their direct neighbours, so their average is 250.
                EXPECT_EQ(map().getPixel(column, row), 250) << column << ", " << row;
            }

    // Flat ground stays flat whatever the strength, also at the map's edge and corner.
    for (long row = 480; row <= 520; ++row)
        for (long column = 480; column <= 520; ++column)
            map().setPixel(column, row, 250);
    const std::vector<short> flat = heights();
    // Radius 8 around 500, 500 reads samples 491 to 509, which stay inside the block of 250. The
    // other two centres put part of the disc outside the map, where missing neighbours must not
    // pull the average down.
    for (int strength : {50, 17, -50})
        for (Sample centre : {Sample{500, 500}, Sample{0, 300}, Sample{999, 999}})
            HeightTools::smooth(map(), centre.first, centre.second, 8, strength);
    EXPECT_TRUE(heights() == flat);
}

TEST_F(Sculpt, FlattenBringsTheDiscToTheTargetByItsWeights)
{
    setHeights(slopeWithMound);
    const std::vector<short> before = heights();
    struct Case { int strength; float share; };
    // The share is the part of the way to the target taken at the centre. From 2852 to 777,
    // strength 25 gives 1814.5, rounded to 1815. A negative strength does not push away from the
    // target: -50 still approaches it, by a quarter, giving 2333.
    for (const Case& c : {Case{50, 1.0f}, Case{25, 0.5f}, Case{-50, 0.25f}, Case{0, 0.0f}}) {
        // Flattening builds on the present heights, so each case starts again from the same slope.
        std::copy(before.begin(), before.end(), map().terrain);
        HeightTools::flatten(map(), 512, 508, 10, c.strength, 777);
        // The loop runs two samples past the radius of 10, where the weight is 0 and the old
        // height must remain.
        for (long dy = -12; dy <= 12; ++dy) {
            for (long dx = -12; dx <= 12; ++dx) {
                const long column = 512 + dx, row = 508 + dy;
                const short old = before[size_t(row * 1000 + column)];
                const float f = HeightTools::weight(dx, dy, 10) * c.share;
                const short expected = short(std::lround(old + (777 - old) * f));
                ASSERT_EQ(map().getPixel(column, row), expected) << column << ", " << row << " strength " << c.strength;
            }
        }
        if (c.strength == 50) {
            // The expected values above use the same weight function as the brush. This fixed
            // number does not depend on it.
            EXPECT_EQ(map().getPixel(512, 508), 777);
        }
    }
}

TEST_F(Sculpt, SmoothAndFlattenStayInTheSixteenBitRange)
{
    const short low = std::numeric_limits<short>::min(), high = std::numeric_limits<short>::max();
    // Centre and its neighbour (weight 3/4 in a disc of 4) after one full-strength stroke.
    struct Case { const char* what; short around, centre, target; bool smooth; short expected, neighbour; };
    // In the first case the neighbour's average is (7 * 32767 - 32768) / 8 = 24575.125, and three
    // quarters of the way there from 32767 is 26623. In the third, the gap of 65535 does not fit a
    // short; three quarters of it added to -32768 gives 16383. Sums and differences therefore need
    // a wider type than the samples.
    const Case cases[] = {
        {"smooth a pit at the floor among peaks", high, low, 0, true, high, 26623},
        {"smooth a peak among the floor", low, high, 0, true, low, -26624},
        {"flatten the floor to the top", low, low, high, false, high, 16383},
        {"flatten the top to the floor", high, high, low, false, low, -16384},
    };
    for (const Case& c : cases) {
        for (long row = 490; row <= 510; ++row)
            for (long column = 490; column <= 510; ++column)
                map().setPixel(column, row, c.around);
        map().setPixel(500, 500, c.centre);
        if (c.smooth)
            HeightTools::smooth(map(), 500, 500, 4, 50);
        else
            HeightTools::flatten(map(), 500, 500, 4, 50, c.target);
        EXPECT_EQ(map().getPixel(500, 500), c.expected) << c.what;
        EXPECT_EQ(map().getPixel(499, 500), c.neighbour) << c.what;
        // Sample 500, 496 is exactly 4 steps from the centre, where the weight has fallen to 0.
        EXPECT_EQ(map().getPixel(500, 496), c.around) << c.what << ": the rim stays";
    }
}

// The samples a chain of discs of radius r at these world points changes.
std::set<Sample> discs(Ogre::Stronicowanie& ground, const std::vector<Vector3>& centres, long r, bool rimToo)
{
    // A set, because neighbouring discs overlap and a shared sample must count once. With rimToo
    // the samples at distance r belong as well; by weight they drop out, since it is 0 there.
    std::set<Sample> out;
    for (const Vector3& p : centres) {
        const Ogre::Vector2 s = ground.getPixeltoVertexCoords(p.x, p.z);
        for (long dy = -r; dy <= r; ++dy)
            for (long dx = -r; dx <= r; ++dx)
                if (rimToo ? dx * dx + dy * dy <= r * r : HeightTools::weight(dx, dy, r) > 0)
                    out.insert({long(s.x) + dx, long(s.y) + dy});
    }
    return out;
}

TEST_F(Sculpt, ADragTouchesTheChainOfDiscsAndIsOneUndoableEntry)
{
    struct Case { const char* what; int layer; BrushTool::Tool heightTool; const char* entry; };
    const Case cases[] = {
        {"raise", 0, BrushTool::RAISE_LOWER, "height drag"},
        {"flatten", 0, BrushTool::FLATTEN, "height drag"},
        {"paint", 1, BrushTool::RAISE_LOWER, "paint drag"},
    };
    const Vector3 from(100, 0, 350), to(100 + 333, 0, 350 + 100);
    const long r = 6;
    const float spacing = 30; // a quarter of 6 samples is 1.5 samples of 20 units
    for (const Case& c : cases) {
        history->clear();
        ground->setSelectedLayer(c.layer);
        tool->setTool(c.heightTool);
        setHeights(slopeWithMound);
        fillLayers(100 / 20 + 500, 350 / 20 + 500, 40, 0, 0, 0);
        const std::vector<short> heightsBefore = heights();
        const std::vector<Ogre::uchar> layersBefore = layerBytes();

        // The pointer goes there in uneven steps, as a hand moves it.
        tool->press(from);
        for (float t : {0.01f, 0.2f, 0.21f, 0.5f, 0.77f, 1.0f})
            tool->dragTo(from + (to - from) * t);
        EXPECT_TRUE(tool->isDragging()) << c.what;
        EXPECT_TRUE(tool->release()) << c.what;

        std::vector<Vector3> chain;
        const float length = (to - from).length();
        for (float d = 0; d <= length; d += spacing)
            chain.push_back(from + (to - from) * (d / length));
        ASSERT_EQ(chain.size(), 12u);
        std::set<Sample> changed;
        const std::vector<short> heightsAfter = heights();
        const std::vector<Ogre::uchar> layersAfter = layerBytes();
        for (long i = 0; i < 1000 * 1000; ++i) {
            const bool differs = c.layer == 0 ? heightsAfter[size_t(i)] != heightsBefore[size_t(i)]
                                              : std::memcmp(&layersAfter[size_t(i) * 4], &layersBefore[size_t(i) * 4], 4) != 0;
            if (differs)
                changed.insert({i % 1000, i / 1000});
        }
        const std::set<Sample> reach = discs(*ground, chain, r, c.layer != 0);
        for (const Sample& s : changed)
            EXPECT_TRUE(reach.count(s)) << c.what << ": sample " << s.first << ", " << s.second << " is off the path";
        if (c.layer == 0) {
            // Every disc sample away from the flatten target moved.
            size_t moved = 0;
            for (const Sample& s : reach)
                moved += changed.count(s);
            EXPECT_GT(moved, reach.size() * 9 / 10) << c.what;
        } else {
            for (const Vector3& p : chain) {
                const Ogre::Vector2 s = ground->getPixeltoVertexCoords(p.x, p.z);
                EXPECT_TRUE(changed.count({long(s.x), long(s.y)})) << c.what << ": no paint at a stroke centre";
            }
        }

        // One entry; undo gives back the exact bytes, redo those after the drag.
        ASSERT_EQ(history->size(), 1u) << c.what;
        EXPECT_EQ(history->nextUndoName(), c.entry);
        ASSERT_TRUE(history->undo());
        EXPECT_TRUE(heights() == heightsBefore) << c.what;
        EXPECT_TRUE(layerBytes() == layersBefore) << c.what;
        ASSERT_TRUE(history->redo());
        EXPECT_TRUE(heights() == heightsAfter) << c.what;
        EXPECT_TRUE(layerBytes() == layersAfter) << c.what;
    }
}

TEST_F(Sculpt, AClickOrAWobbleIsNoDrag)
{
    // Pointer moves shorter than a stroke spacing lay nothing; the release leaves the click's
    // single stroke to the caller.
    const std::vector<short> before = heights();
    tool->press(Vector3(100, 0, 350));
    tool->dragTo(Vector3(112, 0, 358));
    // The pointer has now travelled about 39 units, more than one spacing of 30, but is only about
    // 11 from the press. Distance counts from the last stroke point and not along the way.
    tool->dragTo(Vector3(95, 0, 340));
    EXPECT_FALSE(tool->isDragging());
    EXPECT_FALSE(tool->release());
    EXPECT_TRUE(heights() == before);
    EXPECT_EQ(history->size(), 0u);

    // The click's stroke is the plain disc, one entry named as before.
    tool->stroke(Vector3(100, 0, 350));
    // The ground was at 0, so the centre shows the full strength of 40. Sample 508 is 3 of 6
    // samples out, where half the strength is left.
    EXPECT_EQ(height(505, 517), 40);
    EXPECT_EQ(height(508, 517), 20);
    EXPECT_EQ(history->nextUndoName(), "height stroke");

    // A drag cut short (an undo during the hold) is recorded; the rest of the hold paints nothing.
    history->clear();
    tool->press(Vector3(100, 0, 350));
    tool->dragTo(Vector3(200, 0, 350));
    tool->endDrag();
    const std::vector<short> cut = heights();
    EXPECT_EQ(history->nextUndoName(), "height drag");
    tool->dragTo(Vector3(400, 0, 350));
    EXPECT_TRUE(heights() == cut);
    // Still true after endDrag, so the caller does not add a click stroke to a hold that has
    // already painted.
    EXPECT_TRUE(tool->release());
    EXPECT_EQ(history->size(), 1u);
}

TEST_F(Sculpt, TheRingLiesOnTheDrawnGround)
{
    setHeights(slopeWithMound);
    Ogre::BrushFootprint* ring = tool->getFootprint();
    struct Case { long column, row, r; };
    // Over the mound, across page borders (at samples 475 and 525), and the smallest brush.
    for (const Case& c : {Case{512, 508, 10}, Case{525, 525, 25}, Case{470, 530, 7}, Case{513, 509, 0}}) {
        ring->place(c.column, c.row, c.r, Ogre::ColourValue::White);
        ASSERT_TRUE(ring->isVisible());
        const Vector3 centre = ring->sampleCentre(c.column, c.row);
        // A brush of radius 0 changes a single sample, and its ring gets 8 units so that it can
        // still be seen.
        const float radius = c.r > 0 ? c.r * 20.0f : 8.0f;
        const auto& points = ring->points();
        // At least 24 points, and about one for every 10 units of the circumference: radius 200
        // needs 125. Wider gaps would let the ring cut through the ground between points.
        ASSERT_GE(points.size(), std::max<size_t>(24, size_t(Ogre::Math::TWO_PI * radius / 10))) << c.r;
        for (const Vector3& p : points) {
            Vector3 hit;
            // The height comes from a ray on the drawn mesh, not from the map, because the mesh
            // between samples is what the ring has to lie on.
            ASSERT_TRUE(groundBelow(p.x, p.z, hit));
            EXPECT_NEAR(p.y, hit.y, 1.0f) << "ring r " << c.r << " at " << p;
            EXPECT_NEAR(Ogre::Vector2(p.x - centre.x, p.z - centre.z).length(), radius, 0.05f);
        }
    }
    // The ring's centre is the stroke's centre sample: the brush takes that sample for its point.
    for (const Case& c : {Case{512, 508, 0}, Case{0, 999, 0}, Case{474, 526, 0}}) {
        const Vector3 centre = ring->sampleCentre(c.column, c.row);
        // Goes from sample to world and back. If the ring's centre sat on the edge between two
        // samples, the conversion could return the neighbour instead.
        EXPECT_EQ(ground->getPixeltoVertexCoords(centre.x, centre.z), Ogre::Vector2(c.column, c.row));
    }
}

TEST_F(Sculpt, TheRingFollowsThePointerOnlyOverTheGroundInTheBrushModes)
{
    struct Case { const char* what; unsigned mode; bool overGui; bool sky; bool shown; };
    const Case cases[] = {
        {"heights over the ground", 3, false, false, true},
        {"paint over the ground", 2, false, false, true},
        {"over the GUI", 3, true, false, false},
        {"walk mode", 1, false, false, false},
        {"object mode", 4, false, false, false},
        {"over the sky", 3, false, true, false},
    };
    for (const Case& c : cases) {
        data->freeMode = c.mode;
        lookFrom(c.sky ? Vector3(300, 100, 1100) : Vector3(300, 600, 1100), c.sky ? Vector3(300, 400, 300) : Vector3(300, 0, 300));
        const OIS::MouseEvent e = events.at(320, 240);
        tool->updateFootprint(e.state, c.overGui);
        EXPECT_EQ(tool->getFootprint()->isVisible(), c.shown) << c.what;
        Vector3 point;
        EXPECT_EQ(tool->groundPoint(point), c.shown) << c.what << ": a ground point while the ring is shown";
        if (c.shown) {
            // Around the sample under the pointer, with the brush's radius.
            Vector3 hit;
            ASSERT_TRUE(tool->getMouseHitPointGround(e, hit));
            const Ogre::Vector2 s = ground->getPixeltoVertexCoords(hit.x, hit.z);
            const Vector3 centre = tool->getFootprint()->sampleCentre(long(s.x), long(s.y));
            for (const Vector3& p : tool->getFootprint()->points())
                EXPECT_NEAR(Ogre::Vector2(p.x - centre.x, p.z - centre.z).length(), 120.0f, 0.05f) << c.what;
        }
    }
}

// Wherever the pointer stands within a sample's cell, the ring is centred on the sample the stroke
// there centres on (found from the heights the stroke changed), and its ground point is that
// sample's vertex on the drawn ground.
TEST_F(Sculpt, TheRingIsCentredWhereTheStrokeIs)
{
    setHeights(slopeWithMound);
    // Points between samples, also at negative coordinates (where rounding down and truncation
    // differ) and on the mound; a sample is 20 units, sample (500, 500) lies at world (0, 0). The
    // pointer meets the ground within a fraction of a unit of each (the centre pixel's ray is not
    // quite the view's axis).
    struct Case { float x, z; };
    const Case cases[] = {{301, 301}, {310, 310}, {318.5f, 303}, {-125, 267}, {-47.5f, -12.25f}, {245, 165}, {1, 18.75f}};
    for (const Case& c : cases) {
        Vector3 below;
        ASSERT_TRUE(groundBelow(c.x, c.z, below));
        lookFrom(below + Vector3(0, 600, 800), below);
        const OIS::MouseEvent e = events.at(320, 240);
        Vector3 hit;
        ASSERT_TRUE(tool->getMouseHitPointGround(e, hit));
        ASSERT_NEAR(hit.x, c.x, 0.75f);
        ASSERT_NEAR(hit.z, c.z, 0.75f);

        tool->updateFootprint(e.state, false);
        Vector3 point;
        ASSERT_TRUE(tool->groundPoint(point)) << c.x << ", " << c.z;
        const std::vector<Vector3> ring = tool->getFootprint()->points();
        ASSERT_FALSE(ring.empty());

        const std::vector<short> before = heights();
        tool->stroke(hit);
        const std::vector<short> after = heights();
        long centre = 0;
        for (long i = 0; i < 1000 * 1000; ++i)
            if (after[size_t(i)] - before[size_t(i)] > after[size_t(centre)] - before[size_t(centre)])
                centre = i;
        ASSERT_EQ(after[size_t(centre)] - before[size_t(centre)], 40) << "the full strength at the centre";
        const long column = centre % 1000, row = centre / 1000;
        const Vector3 sample(float(column - 500) * 20, float(before[size_t(centre)]), float(row - 500) * 20);

        const std::string where = std::to_string(c.x) + ", " + std::to_string(c.z);
        EXPECT_NEAR(point.x, sample.x, 1e-3f) << where;
        EXPECT_NEAR(point.z, sample.z, 1e-3f) << where;
        EXPECT_NEAR(point.y, sample.y, 0.01f) << where << ": on the ground";
        // The pointer lies in the cell from that sample on.
        EXPECT_GE(hit.x - sample.x, 0) << where;
        EXPECT_LT(hit.x - sample.x, 20) << where;
        EXPECT_GE(hit.z - sample.z, 0) << where;
        EXPECT_LT(hit.z - sample.z, 20) << where;
        for (const Vector3& p : ring)
            EXPECT_NEAR(Ogre::Vector2(p.x - sample.x, p.z - sample.z).length(), 120.0f, 0.05f) << where;

        ASSERT_TRUE(history->undo());
    }
}

TEST_F(Sculpt, TheRingTellsRaiseFromLowerAndTheLayer)
{
    std::set<std::vector<float>> seen;
    auto colour = [&] {
        const Ogre::ColourValue v = tool->footprintColour();
        return std::vector<float>{v.r, v.g, v.b};
    };
    for (int layer : {0, 1, 2, 3}) {
        ground->setSelectedLayer(layer);
        for (int strength : {30, -30}) {
            data->painHeight = strength;
            // insert reports false for a colour seen before, so the eight combinations of layer
            // and sign must all differ.
            EXPECT_TRUE(seen.insert(colour()).second) << "layer " << layer << " strength " << strength;
        }
    }
}

TEST_F(Sculpt, TheRingIsNeverPickedCastOrSaved)
{
    data->freeMode = 3;
    const OIS::MouseEvent e = events.at(320, 240);
    tool->updateFootprint(e.state, false);
    scene_->_updateSceneGraph(camera_);
    Ogre::ManualObject* ring = tool->getFootprint()->object();
    // An unseen ring would be left out of ray queries anyway, and the checks below would then
    // prove nothing.
    ASSERT_TRUE(ring->getVisible());
    // The engine ands these flags with the query mask, so 0 is rejected by any mask, even one with
    // every bit set.
    EXPECT_EQ(ring->getQueryFlags(), 0u);
    EXPECT_EQ(dynamic_cast<Ogre::MySceneNode*>(tool->getFootprint()->node()), nullptr) << "the ring belongs to no group";

    // The engine's own ray query through the ring's centre, with every flag, does not list it.
    const Ogre::Ray ray = tool->getFromCameraRay(e);
    Ogre::RaySceneQuery* query = scene_->createRayQuery(ray, 0xFFFFFFFF);
    for (const Ogre::RaySceneQueryResultEntry& hit : query->execute())
        EXPECT_NE(hit.movable, ring);
    // The results belong to the query, so it is destroyed only after the loop, and through the
    // scene manager that created it.
    scene_->destroyQuery(query);

    // Picks and unmasked casts meet the ground.
    Vector3 hp;
    EXPECT_TRUE(tool->mouseOverGround(e, hp));
    // The pointer is over the ring and bare ground, so a throw shows that neither was taken for an
    // object.
    EXPECT_THROW(tool->getObjectHitObject(e, hp), std::runtime_error);
    MyRaycast caster(2);
    Ogre::Entity* entity = nullptr;
    ASSERT_TRUE(caster.raycastFromPoint(ray, hp, entity));
    EXPECT_EQ(entity->getQueryFlags(), Ogre::Flags::GROUND_OBJ);

    Ogre::DotSceneSaver saver(scene_);
    EXPECT_EQ(saver.sceneToXML().find("BrushFootprint"), std::string::npos);
}

} // namespace
