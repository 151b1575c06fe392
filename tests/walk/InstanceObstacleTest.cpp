// The walking figures and the scattered instances: those of a template with a walk radius stop
// them as a building does, the others and those beside the path do not.
#include "WalkWorld.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "InstanceObstacles.h"
#include "Instances.h"
#include "ListenerEntity.h"
#include "Npc.h"
#include "Player.h"
#include "WalkProbe.h"

#include <memory>
#include <ostream>
#include <string>

namespace {

using Ogre::Vector3;
using walktest::WalkWorld;

// A flat ground at height 0, the player at the origin and the world's instances as obstacles.
class InstanceWalk : public walktest::HeadlessWalk {
protected:
    void SetUp() override
    {
        HeadlessWalk::SetUp();
        WalkWorld::ground(scene_, "flat", 2000, 100, [](Ogre::Real, Ogre::Real) { return 0; });
        kafle_ = scene_->getRootSceneNode()->createChildSceneNode("Kafle");
        player_ = std::make_unique<Ogre::Player>(kafle_);
        player_->preparePlayerNode();
        obstacles_ = std::make_unique<InstanceObstacles>(
            instances_, InstanceTemplates::parse("template = Tree tree.mesh - 30\n"
                                                 "template = Rock rock.mesh - 60\n"
                                                 "template = Grass grass.mesh - 0\n",
                                                 "test", nullptr));
        data()->obstacles = obstacles_.get();
        refresh();
    }
    void TearDown() override
    {
        data()->obstacles = nullptr;
        player_.reset();
        HeadlessWalk::TearDown();
    }
    static DataConnector* data() { return DataConnectSing::getSingleton()->getDataConnector(); }
    void plant(const std::string& name, float x, float z, float size)
    {
        Instances::Instance i;
        ASSERT_TRUE(instances_.kindOf(name, i.kind));
        i.x = x;
        i.z = z;
        i.scale = std::uint16_t(size * Instances::SCALE_ONE);
        instances_.add({i});
    }
    Ogre::Real h() { return Ogre::WalkProbe(player_->getPlayerEnt(), Ogre::Player::MAX_HITS).halfDepth(); }
    // Frames of 20 ms until the walk ends; the number of frames.
    int walkOut()
    {
        int frames = 0;
        while (player_->movePlayer() && frames < 400) {
            player_->movePlayer(0.02f);
            refresh();
            ++frames;
        }
        return frames;
    }

    Instances instances_;
    std::unique_ptr<InstanceObstacles> obstacles_;
    Ogre::SceneNode* kafle_ = nullptr;
    std::unique_ptr<Ogre::Player> player_;
};

struct PathCase {
    const char* name;
    const char* kind;
    float z;     // the instance stands at x = 300, this far beside the path along z = 0
    float size;
    float reach; // its walk radius at that size; 0: no obstacle to this walk
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class InstanceOnPath : public InstanceWalk, public ::testing::WithParamInterface<PathCase> {};

TEST_P(InstanceOnPath, FigureStopsBeforeObstaclesAndWalksThroughTheRest)
{
    const PathCase& c = GetParam();
    plant(c.kind, 300, c.z, c.size);
    player_->moveToPoint(Vector3(600, 0, 0));
    EXPECT_LT(walkOut(), 400);
    if (c.reach > 0) {
        EXPECT_LT(player_->getPlayerPosition().x, 300 - c.reach) << "walked into the instance";
        EXPECT_GT(player_->getPlayerPosition().x, 300 - c.reach - 10 - h() / 2 - 13.5f - 12)
            << "stopped within a step of the probe's reach";
    } else {
        EXPECT_GT(player_->getPlayerPosition().x, 300 + 60) << "walked past the instance";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InstanceOnPath,
                         ::testing::Values(PathCase{"TreeOnThePath", "Tree", 0, 1, 30},
                                           PathCase{"TreeJustOffThePath", "Tree", 25, 1, 15},
                                           PathCase{"BigRock", "Rock", 10, 2, 119},
                                           PathCase{"TreeBesideThePath", "Tree", 120, 1, 0},
                                           PathCase{"GrassHasNoWalkRadius", "Grass", 0, 1, 0},
                                           PathCase{"KindOfNoTemplate", "Bush", 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceWalk, WandererStopsBeforeATreeAndAFigureInsideOneWalksOut)
{
    Ogre::Entity* ent = WalkWorld::figure(scene_, "wanderer", Vector3(0, 0, 400), Ogre::Flags::MOVING_OBJ);
    Ogre::ListenerEntity listener(true);
    ent->setListener(&listener);
    Ogre::Npc* npc = listener.getNpc(ent);
    ASSERT_NE(npc, nullptr);
    npc->setGear(2);
    plant("Tree", 300, 400, 1);
    refresh();
    npc->moveToPoint(Vector3(600, 0, 400));
    for (int frame = 0; frame < 400 && npc->movePlayer(); ++frame) {
        npc->movePlayer(0.02f);
        refresh();
    }
    EXPECT_LT(ent->getParentSceneNode()->getPosition().x, 270);
    EXPECT_GT(ent->getParentSceneNode()->getPosition().x, 200);

    // The player planted over: it may walk away from the tree's middle.
    plant("Tree", 5, 0, 1);
    player_->moveToPoint(Vector3(-300, 0, 0));
    walkOut();
    EXPECT_LT(player_->getPlayerPosition().x, -200) << player_->getPlayerPosition();
    ent->setListener(nullptr);
}

} // namespace
