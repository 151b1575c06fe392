#include "WalkWorld.h"

#include "Flags.h"
#include "ListenerEntity.h"
#include "Npc.h"
#include "WalkProbe.h"

#include <cstdlib>
#include <ostream>

namespace {

using Ogre::Flags;
using Ogre::ListenerEntity;
using Ogre::Npc;
using Ogre::Vector3;
using walktest::WalkWorld;

// A flat ground at height 0 with one wandering figure standing on it.
class NpcWalk : public walktest::HeadlessWalk {
protected:
    void SetUp() override
    {
        HeadlessWalk::SetUp();
        WalkWorld::ground(scene_, "flat", 2000, 100, [](Ogre::Real, Ogre::Real) { return 0; });
        ent_ = WalkWorld::figure(scene_, "wanderer", Vector3::ZERO, Flags::MOVING_OBJ);
        listener_ = new ListenerEntity(true);
        ent_->setListener(listener_);
        npc_ = listener_->getNpc(ent_);
        ASSERT_NE(npc_, nullptr);
        npc_->setGear(2);
        refresh();
    }

    Ogre::SceneNode* node() { return ent_->getParentSceneNode(); }
    bool walkAnimation() { return ent_->getAnimationState("Walk")->getEnabled(); }
    // Half the depth of the figure's mesh box: the probe's and slope test's reach.
    Ogre::Real h() { return Ogre::WalkProbe(ent_, Npc::MAX_HITS).halfDepth(); }

    Ogre::Entity* ent_ = nullptr;
    ListenerEntity* listener_ = nullptr;
    Npc* npc_ = nullptr;
};

TEST_F(NpcWalk, StartsIdleWithItsInitialState)
{
    Npc fresh(ent_);
    EXPECT_FALSE(fresh.movePlayer());
    EXPECT_EQ(fresh.getGear(), 5);
    EXPECT_EQ(fresh.oldval, 0);
    EXPECT_EQ(fresh.point, 0);
    EXPECT_EQ(fresh.speed, 0);
    for (const Vector3& v : {fresh.kierunek, fresh.cel, fresh.krok, fresh.krok2})
        EXPECT_EQ(v, Vector3::ZERO);
    // The probe must see at least two slope samples, or the slope test could never fire.
    EXPECT_GT(h(), Ogre::WalkProbe::SAMPLE_SPACING);
}

TEST_F(NpcWalk, OneListenerRecordPerEntity)
{
    EXPECT_EQ(listener_->getNpc(ent_), npc_);
    EXPECT_EQ(ListenerEntity::npcOf(ent_), npc_);
    EXPECT_EQ(npc_->getEntity(), ent_);
    // A listener serves the entity it was first asked about only.
    Ogre::Entity* other = WalkWorld::figure(scene_, "other", Vector3(500, 0, 0), Flags::MOVING_OBJ);
    EXPECT_EQ(listener_->getNpc(other), nullptr);
    EXPECT_EQ(ListenerEntity::npcOf(other), nullptr);
}

TEST_F(NpcWalk, GearTwoWalks26Point6UnitsIn100Milliseconds)
{
    npc_->moveToPoint(Vector3(500, 0, 0));
    EXPECT_TRUE(npc_->movePlayer());
    EXPECT_TRUE(walkAnimation());
    npc_->movePlayer(0.1f);
    EXPECT_NEAR(npc_->point, 26.6f, 1e-4);
    // The node shows the step computed before the advance: still the start.
    EXPECT_TRUE(node()->getPosition().positionEquals(Vector3::ZERO, 1e-3f));
    npc_->movePlayer(0.1f);
    EXPECT_NEAR(npc_->point, 53.2f, 1e-4);
    EXPECT_TRUE(node()->getPosition().positionEquals(Vector3(26.6f, 0, 0), 1e-3f));
    // Facing the target horizontally: the node's -Z points along +x.
    EXPECT_TRUE((node()->getOrientation() * Vector3::NEGATIVE_UNIT_Z).positionEquals(Vector3::UNIT_X, 1e-4f));
}

TEST_F(NpcWalk, TargetSquareAroundTheHome)
{
    const Vector3 home(250, 32.5f, 450);
    const Vector3 corner = ListenerEntity::randomTarget(home, 0, 32767);
    EXPECT_FLOAT_EQ(corner.x, 250 - 700);
    EXPECT_EQ(corner.y, 0);
    EXPECT_NEAR(corner.z, 450 + 700.0427f, 1e-3);
    EXPECT_TRUE(ListenerEntity::randomTarget(home, 16383, 16383).positionEquals(Vector3(250, 0, 450)));

    // Whatever the platform's generator yields, draws stay within the range the square needs.
    for (int i = 0; i < 20000; ++i) {
        const int r = ListenerEntity::draw();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST_F(NpcWalk, SameWanderingOnEveryRun)
{
    // The generator is never seeded: a run's draws are those of the default seed.
    std::srand(1);
    const int first = ListenerEntity::draw(), second = ListenerEntity::draw();
    std::srand(1);
    EXPECT_EQ(ListenerEntity::draw(), first);
    EXPECT_EQ(ListenerEntity::draw(), second);
}

TEST_F(NpcWalk, FirstRenderStartsAWalkIntoTheSquare)
{
    node()->setPosition(100, 0, -40);
    node()->setInitialState();
    EXPECT_FALSE(npc_->movePlayer());
    listener_->objectRendering(ent_, camera_);
    ASSERT_TRUE(npc_->movePlayer());
    EXPECT_EQ(npc_->krok2, Vector3(100, 0, -40));
    EXPECT_EQ(npc_->cel.y, 0);
    EXPECT_LE(std::abs(npc_->cel.x - 100), 700.05f);
    EXPECT_LE(std::abs(npc_->cel.z + 40), 700.05f);
    EXPECT_TRUE(walkAnimation());

    // Later renders advance the same walk.
    const Vector3 target = npc_->cel;
    listener_->objectRendering(ent_, camera_);
    EXPECT_TRUE(npc_->movePlayer());
    EXPECT_EQ(npc_->cel, target);
}

TEST_F(NpcWalk, ListenerOfAnOrdinaryEntityLeavesItAlone)
{
    Ogre::Entity* crate = WalkWorld::figure(scene_, "crate", Vector3(10, 5, 20), Flags::STATIC_OBJ);
    auto* plain = new ListenerEntity(false);
    crate->setListener(plain);
    const Ogre::Quaternion turn = crate->getParentSceneNode()->getOrientation();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(plain->objectRendering(crate, camera_));
    EXPECT_EQ(crate->getParentSceneNode()->getPosition(), Vector3(10, 5, 20));
    EXPECT_EQ(crate->getParentSceneNode()->getOrientation(), turn);
    EXPECT_FALSE(crate->getAnimationState("Walk")->getEnabled());
    EXPECT_EQ(plain->getNpc(crate), nullptr);
    EXPECT_EQ(ListenerEntity::npcOf(crate), nullptr);
}

TEST_F(NpcWalk, StoppedByAnObstacleSetsOffAgainAtItsNextRender)
{
    // Another figure's box (a moving object) across the way, 200 units east.
    WalkWorld::block(scene_, "post", Vector3(200, 0, -100), Vector3(240, 150, 100), Flags::MOVING_OBJ);
    refresh();
    npc_->moveToPoint(Vector3(600, 0, 0));
    int steps = 0;
    while (npc_->movePlayer() && steps < 100) {
        npc_->movePlayer(0.05f);
        refresh();
        ++steps;
    }
    ASSERT_FALSE(npc_->movePlayer()) << "the walk went on";
    const Vector3 stopped = node()->getPosition();
    EXPECT_LT(stopped.x, 200 - 0.6f * h()) << "the figure walked into the obstacle";
    EXPECT_GT(stopped.x, 150) << "the figure stopped far from the obstacle";
    EXPECT_FALSE(walkAnimation());
    // The refused step became the target.
    EXPECT_NE(npc_->cel, Vector3(600, 0, 0));

    listener_->objectRendering(ent_, camera_);
    EXPECT_TRUE(npc_->movePlayer());
    EXPECT_EQ(npc_->krok2, stopped);
    EXPECT_TRUE(walkAnimation());
}

TEST_F(NpcWalk, RenderInTheSameMillisecondIsNoStep)
{
    npc_->moveToPoint(Vector3(500, 0, 0));
    npc_->movePlayer(0.1f);
    npc_->movePlayer(0.1f);
    // A second render of the same frame (another camera, a shadow pass) brings no time.
    npc_->movePlayer(0);
    npc_->movePlayer(0.1f);
    EXPECT_TRUE(npc_->movePlayer());
    EXPECT_TRUE(node()->getPosition().positionEquals(Vector3(53.2f, 0, 0), 1e-3f));
}

// However long a frame took, a stride never carries a figure through an obstacle or up a cliff.
struct StrideCase {
    const char* name;
    bool cliff; // else a thin wall
};

void PrintTo(const StrideCase& c, std::ostream* os) { *os << c.name; }

class LongStride : public NpcWalk, public ::testing::WithParamInterface<StrideCase> {};

TEST_P(LongStride, StopsBeforeWhatLiesWithinTheStride)
{
    if (GetParam().cliff)
        WalkWorld::ground(scene_, "mesa", 400, 4, [](Ogre::Real x, Ogre::Real) { return x > 100 ? 300 : 0; });
    else
        WalkWorld::block(scene_, "wall", Vector3(100, 0, -100), Vector3(104, 150, 100), Flags::MOVING_OBJ);
    refresh();
    npc_->moveToPoint(Vector3(300, 0, 0));
    npc_->movePlayer(0.05f);
    // One frame of 0.6 s: a stride of 160 units, from 13.3 to 173.3, across the obstacle.
    npc_->movePlayer(0.6f);
    npc_->movePlayer(0.05f);
    EXPECT_FALSE(npc_->movePlayer());
    EXPECT_LT(node()->getPosition().x, 100);
    EXPECT_GT(node()->getPosition().x, 100 - h() - 2 * Ogre::WalkProbe::SAMPLE_SPACING)
        << "refused within the stride, it stands at the last clear sample";
    EXPECT_LT(node()->getPosition().y, 1);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, LongStride, ::testing::Values(StrideCase{"Cliff", true}, StrideCase{"ThinWall", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the listeners that have gone.
class CountedListener : public ListenerEntity {
public:
    explicit CountedListener(bool npc) : ListenerEntity(npc) {}
    ~CountedListener() override { ++gone; }
    static int gone;
};
int CountedListener::gone = 0;

TEST_F(NpcWalk, ListenerAndStateGoWithTheirEntity)
{
    CountedListener::gone = 0;
    Ogre::Entity* walker = WalkWorld::figure(scene_, "walker", Vector3(300, 0, 0), Flags::MOVING_OBJ);
    auto* listener = new CountedListener(true);
    walker->setListener(listener);
    ASSERT_NE(listener->getNpc(walker), nullptr);
    listener->objectRendering(walker, camera_);

    // Destroyed while attached to its node: the entity reports its detachment after it was destroyed.
    scene_->destroyEntity(walker);
    EXPECT_EQ(CountedListener::gone, 1);

    // Entities still alive when the scene goes free theirs too.
    Ogre::Entity* last = WalkWorld::figure(scene_, "last", Vector3(-300, 0, 0), Flags::MOVING_OBJ);
    last->setListener(new CountedListener(true));
    scene_->destroyAllEntities();
    EXPECT_EQ(CountedListener::gone, 2);
}

} // namespace
