#include "WalkWorld.h"

#include "Flags.h"
#include "MyRaycast.h"
#include "Player.h"
#include "WalkProbe.h"

#include <cmath>
#include <memory>
#include <ostream>

namespace {

using Ogre::Flags;
using Ogre::Player;
using Ogre::Vector3;
using walktest::WalkWorld;

// The player on the map node "Kafle" of a flat ground at height 0, the camera in the shared record.
class PlayerWalk : public walktest::HeadlessWalk {
protected:
    void SetUp() override
    {
        HeadlessWalk::SetUp();
        ground();
        kafle_ = scene_->getRootSceneNode()->createChildSceneNode("Kafle");
        player_ = std::make_unique<Player>(kafle_);
        player_->preparePlayerNode();
        refresh();
    }
    void TearDown() override
    {
        player_.reset();
        HeadlessWalk::TearDown();
    }
    virtual void ground() { WalkWorld::ground(scene_, "flat", 2000, 100, [](Ogre::Real, Ogre::Real) { return 0; }); }

    Vector3 at() { return player_->getPlayerPosition(); }
    Ogre::AnimationState* walk() { return player_->getPlayerEnt()->getAnimationState("Walk"); }
    Ogre::Real h() { return Ogre::WalkProbe(player_->getPlayerEnt(), Player::MAX_HITS).halfDepth(); }
    // Frames of `seconds` each until the walk ends (at most `limit`); the number of frames.
    int walkOut(Ogre::Real seconds, int limit = 200)
    {
        int frames = 0;
        while (player_->movePlayer() && frames < limit) {
            player_->movePlayer(seconds);
            refresh();
            ++frames;
        }
        return frames;
    }

    Ogre::SceneNode* kafle_ = nullptr;
    std::unique_ptr<Player> player_;
};

TEST_F(PlayerWalk, FigureNodeAndEntity)
{
    Ogre::SceneNode* node = player_->getPlayerNode();
    Ogre::Entity* ent = player_->getPlayerEnt();
    EXPECT_EQ(node->getName(), "ninia1");
    EXPECT_EQ(node->getParent(), kafle_);
    EXPECT_EQ(node->getScale(), Vector3(0.6f, 0.6f, 0.6f));
    EXPECT_EQ(ent->getName(), "robot2");
    EXPECT_EQ(ent->getMesh()->getName(), "ninja.mesh");
    EXPECT_EQ(ent->getParentSceneNode(), node);
    EXPECT_EQ(ent->getQueryFlags(), Ogre::uint32(Flags::MOVING_OBJ));
    EXPECT_TRUE(ent->getCastShadows());
    EXPECT_EQ(ent->getListener(), player_.get());
    EXPECT_FALSE(player_->movePlayer());
    EXPECT_EQ(player_->getGear(), 5);
}

TEST_F(PlayerWalk, StartPositionPutsTheCameraBehindTheFigure)
{
    player_->setStartPosition(Vector3(100, 0, 350));
    EXPECT_EQ(at(), Vector3(100, 0, 350));
    for (const Vector3& v : {player_->cel, player_->krok, player_->krok2})
        EXPECT_EQ(v, Vector3(100, 0, 350));
    EXPECT_TRUE(camera_->getPosition().positionEquals(Vector3(1300, 700, 350), 1e-3f));
    EXPECT_TRUE(camera_->getDirection().directionEquals(Vector3(-1200, -700, 0).normalisedCopy(), Ogre::Degree(0.01f)));

    // Every step takes the camera along.
    player_->moveToPoint(Vector3(-500, 0, 350));
    player_->movePlayer(0.1f);
    player_->movePlayer(0.1f);
    EXPECT_TRUE(at().positionEquals(Vector3(32.5f, 0, 350), 1e-3f));
    EXPECT_TRUE(camera_->getPosition().positionEquals(at() + Vector3(1200, 700, 0), 1e-3f));
    EXPECT_TRUE(camera_->getDirection().directionEquals(Vector3(-1200, -700, 0).normalisedCopy(), Ogre::Degree(0.01f)));
}

TEST_F(PlayerWalk, HundredMillisecondsAdvance67Point5UnitsFacingTheTarget)
{
    player_->moveToPoint(Vector3(0, 0, -500));
    EXPECT_TRUE(player_->movePlayer());
    EXPECT_TRUE(walk()->getEnabled());
    player_->movePlayer(0.1f);
    EXPECT_FLOAT_EQ(player_->point, 67.5f);
    EXPECT_FLOAT_EQ(walk()->getTimePosition(), std::fmod(0.5f, walk()->getLength()));
    EXPECT_EQ(at(), Vector3::ZERO) << "the node shows the step before the advance";
    player_->movePlayer(0.1f);
    EXPECT_TRUE(at().positionEquals(Vector3(0, 0, -67.5f), 1e-3f));
    EXPECT_TRUE((player_->getPlayerNode()->getOrientation() * Vector3::NEGATIVE_UNIT_Z)
                    .directionEquals(Vector3::NEGATIVE_UNIT_Z, Ogre::Degree(0.01f)));
}

TEST_F(PlayerWalk, ClickOnItsOwnPositionLeavesItStanding)
{
    player_->setStartPosition(Vector3(40, 0, 40));
    const Ogre::Quaternion facing = player_->getPlayerNode()->getOrientation();
    player_->moveToPoint(Vector3(40, 0, 40));
    EXPECT_EQ(player_->kierunek, Vector3::ZERO);
    EXPECT_EQ(player_->getPlayerNode()->getOrientation(), facing) << "no direction to turn to";
    EXPECT_TRUE(walk()->getEnabled());
    for (int i = 0; i < 5; ++i)
        player_->movePlayer(0.1f);
    EXPECT_EQ(at(), Vector3(40, 0, 40));
    EXPECT_EQ(walk()->getTimePosition(), 0) << "the animation is on but does not advance";
}

TEST_F(PlayerWalk, WalkEndsOnTheFirstFrameNoNearer)
{
    player_->moveToPoint(Vector3(100, 0, 0));
    // 0, 67.5, then 135 is farther from 100 than 67.5 was: stop there, standing at 67.5.
    EXPECT_EQ(walkOut(0.1f), 3);
    EXPECT_FALSE(player_->movePlayer());
    EXPECT_FALSE(walk()->getEnabled());
    EXPECT_TRUE(at().positionEquals(Vector3(67.5f, 0, 0), 1e-3f));
    EXPECT_TRUE(camera_->getPosition().positionEquals(at() + Player::CAMERA_OFFSET, 1e-3f));
}

TEST_F(PlayerWalk, NewClickRestartsFromWhereItStands)
{
    player_->moveToPoint(Vector3(600, 0, 0));
    for (int i = 0; i < 3; ++i)
        player_->movePlayer(0.1f);
    const Vector3 standing = at();
    ASSERT_TRUE(standing.positionEquals(Vector3(135, 0, 0), 1e-3f));
    player_->moveToPoint(Vector3(135, 0, 400));
    EXPECT_EQ(player_->krok2, standing);
    EXPECT_EQ(player_->point, 0);
    EXPECT_EQ(player_->oldval, 0);
    EXPECT_TRUE((player_->getPlayerNode()->getOrientation() * Vector3::NEGATIVE_UNIT_Z)
                    .directionEquals(Vector3::UNIT_Z, Ogre::Degree(0.01f)));
    player_->movePlayer(0.1f);
    player_->movePlayer(0.1f);
    EXPECT_TRUE(at().positionEquals(Vector3(135, 0, 67.5f), 1e-3f));
}

TEST_F(PlayerWalk, FollowsTheGroundAndStopsWhereTheGroundEnds)
{
    // A gentle ramp rising 1 unit per 4 along +x up to x = 1000.
    WalkWorld::ground(scene_, "ramp", 1000, 50, [](Ogre::Real x, Ogre::Real) { return (x + 1000) / 4; });
    player_->setStartPosition(Vector3(-800, 50, 0));
    refresh();
    player_->moveToPoint(Vector3(-600, 0, 0));
    player_->movePlayer(0.1f);
    player_->movePlayer(0.1f);
    // The walking ray slopes down to the target at height 0; the step is put back on the ramp.
    const Vector3 step = player_->ray.getPoint(67.5f);
    EXPECT_NEAR(at().x, step.x, 1e-3);
    EXPECT_NEAR(at().y, (step.x + 1000) / 4, 1e-2);

    // Where there is no ground (beyond the map's edge) the figure takes no step: the walk ends.
    player_->setStartPosition(Vector3(2100, 30, 0));
    player_->moveToPoint(Vector3(2600, 30, 0));
    player_->movePlayer(0.1f);
    player_->movePlayer(0.1f);
    EXPECT_TRUE(at().positionEquals(Vector3(2100, 30, 0), 1e-3f));
    EXPECT_FALSE(player_->movePlayer());

    // A walk off the ramp's far edge ends on the ramp, within a stride of its edge.
    player_->setStartPosition(Vector3(900, 475, 0));
    player_->moveToPoint(Vector3(1400, 475, 0));
    for (int i = 0; i < 100 && player_->movePlayer(); ++i)
        player_->movePlayer(0.1f);
    EXPECT_FALSE(player_->movePlayer());
    EXPECT_LE(at().x, 1000);
    EXPECT_GT(at().x, 950);
}

// The obstacle probe: a box whose near face stands `ahead` units in front of the probe's start.
struct ProbeCase {
    const char* name;
    Ogre::Real ahead;       // in units of h: the face sits at 10 + ahead * h
    Ogre::uint32 flags;
    bool obstacle; // seen by the probe from 10 units before the face
    bool stops;    // a walk up to it ends before the face
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ObstacleProbe : public PlayerWalk, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ObstacleProbe, StopsOnlyForMovingObjectsAboutTenUnitsAhead)
{
    const ProbeCase& c = GetParam();
    const Ogre::Real face = 200 + 10 + c.ahead * h();
    WalkWorld::block(scene_, "box", Vector3(face, 0, -60), Vector3(face + 40, 300, 60), c.flags);
    refresh();
    player_->moveToPoint(Vector3(600, 0, 0));
    EXPECT_EQ(player_->colision(Vector3(200, 0, 0)), c.obstacle);

    // Walking up to it: the walk ends before the figure reaches the face, or passes it.
    const int frames = walkOut(0.02f);
    EXPECT_LT(frames, 200);
    if (c.stops) {
        EXPECT_LT(at().x, face - 10 + h() / 2);
        EXPECT_GT(at().x, face - 10 - h() / 2 - 13.5f - 12) << "stopped within a step of the probe's reach";
    } else {
        EXPECT_GT(at().x, face + 40);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObstacleProbe,
    ::testing::Values(ProbeCase{"MovingAtTen", 0, Flags::MOVING_OBJ, true, true},
                      ProbeCase{"MovingWithinHalfH", 0.4f, Flags::MOVING_OBJ, true, true},
                      ProbeCase{"MovingBeyondHalfH", 0.6f, Flags::MOVING_OBJ, false, true},
                      ProbeCase{"StaticAtTen", 0, Flags::STATIC_OBJ, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerWalk, ItsOwnEntityIsNoObstacle)
{
    // The figure stands at x = 300; find where a probe from the west meets its front at probe height.
    player_->setStartPosition(Vector3(300, 0, 0));
    refresh();
    const Ogre::Ray across(Vector3(0, 2 * h(), 0), Vector3::UNIT_X);
    MyRaycast caster(5);
    caster.setRayMask(Flags::MOVING_OBJ);
    Vector3 hit;
    ASSERT_TRUE(caster.raycastFromPoint(across, hit)) << "the probe must meet the figure";
    const Vector3 p(hit.x - 10, 0, 0);

    // A walk from the west: the probe from p meets the figure's surface 10 units ahead.
    Ogre::SceneNode* node = player_->getPlayerNode();
    player_->ray = Ogre::Ray(Vector3(0, 0, 0), Vector3::UNIT_X);
    EXPECT_FALSE(player_->colision(p));

    // The same mesh as another figure in the same place is an obstacle.
    Ogre::Entity* twin = WalkWorld::figure(scene_, "twin", node->getPosition(), Flags::MOVING_OBJ);
    twin->getParentSceneNode()->setOrientation(node->getOrientation());
    node->setPosition(Vector3(-900, 0, -900));
    refresh();
    EXPECT_TRUE(player_->colision(p));
}

// Ground with a step between x = 0 and x = 10: 10.25 before it, the parameter after it.
class SlopeSpread : public PlayerWalk, public ::testing::WithParamInterface<std::pair<Ogre::Real, bool>> {
protected:
    void ground() override
    {
        const Ogre::Real high = GetParam().first;
        WalkWorld::ground(scene_, "step", 300, 10, [high](Ogre::Real x, Ogre::Real) { return x < 5 ? 10.25f : high; });
    }
};

TEST_P(SlopeSpread, MoreThanFortyStops)
{
    // Samples at 0 and 12 ahead of p; floor(p.y + ground) gives 20 and 20 + the spread.
    const Vector3 p(0, 10.25f, 0);
    EXPECT_EQ(player_->angel(p, Vector3::UNIT_X), GetParam().second);

}

// A cliff 100 units high rising over 10 units, walked at with short and with long frames.
class CliffWalk : public PlayerWalk, public ::testing::WithParamInterface<Ogre::Real> {
protected:
    void ground() override
    {
        WalkWorld::ground(scene_, "cliff", 300, 10, [](Ogre::Real x, Ogre::Real) { return x < 5 ? 0 : 100; });
    }
};

TEST_P(CliffWalk, StopsAtItsFoot)
{
    player_->setStartPosition(Vector3(-200, 0, 0));
    player_->moveToPoint(Vector3(250, 100, 0));
    walkOut(GetParam());
    EXPECT_FALSE(player_->movePlayer());
    EXPECT_LT(at().x, 0) << "climbed the cliff";
    // Refused within the slope samples' reach (h) of the foot, it stands one sample spacing back,
    // however long its strides are.
    EXPECT_GT(at().x, -h() - 2 * Ogre::WalkProbe::SAMPLE_SPACING) << "stopped far before the foot";
    EXPECT_NEAR(at().y, 0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Frames, CliffWalk, ::testing::Values(0.02f, 0.1f, 0.3f));

INSTANTIATE_TEST_SUITE_P(Spreads, SlopeSpread,
                         ::testing::Values(std::make_pair(51.25f, true), std::make_pair(50.25f, false),
                                           std::make_pair(-30.75f, true), std::make_pair(-29.75f, false)),
                         [](const auto& info) {
                             return std::string(info.param.second ? "Stops" : "WalksOn") +
                                    (info.param.first > 0 ? "Up" : "Down") + std::to_string(info.index);
                         });

class PlayerOnOwnGround : public PlayerWalk {
protected:
    void ground() override {}
};

TEST_F(PlayerOnOwnGround, SlopeAcrossHeightZeroCountsTheRealSpread)
{
    // A 41-unit step from -20.5 up to 20.5: its sampled sums would fold at 0 if taken as magnitudes.
    WalkWorld::ground(scene_, "valleyEdge", 300, 10, [](Ogre::Real x, Ogre::Real) { return x < 5 ? -20.5f : 20.5f; });
    refresh();
    EXPECT_TRUE(player_->angel(Vector3(0, -20.5f, 0), Vector3::UNIT_X));
}

} // namespace
