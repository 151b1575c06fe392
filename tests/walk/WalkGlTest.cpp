// The walks driven by real rendering, and the player on the default world's terrain.
#include "WalkWorld.h"

#include "GlMediaEngine.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "ListenerEntity.h"
#include "Npc.h"
#include "Player.h"
#include "Stronicowanie.h"
#include "WalkProbe.h"

#include "../../tools/worldgen/Landmarks.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Ogre::Vector3;
using walktest::WalkWorld;

// A RenderSystem_GL window with the project's media, the editor's kind of camera (unattached,
// "FirstCamera") and the shared record pointing at both.
class WalkGl : public testsupport::GlMediaEngine {
protected:
    // The default world's heightmap and layer map, as a new working folder gets them.
    void addMedia() override
    {
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(MEDIA_BUILD_DIR "/seed", "FileSystem", "General");
    }
    void SetUp() override
    {
        GlMediaEngine::SetUp();
        if (HasFatalFailure())
            return;
        camera_ = scene_->createCamera("FirstCamera");
        camera_->setNearClipDistance(5);
        viewport_->setCamera(camera_);
        DataConnector* data = DataConnectSing::getSingleton()->getDataConnector();
        data->mSceneMgr = scene_;
        data->mCamera = camera_;
    }
    void TearDown() override
    {
        player_.reset();
        ground_.reset();
        GlEngine::TearDown();
    }
    // Renders frames for about `ms` milliseconds of real time.
    void renderFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            root_->renderOneFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static double secondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The default world's pages around `around` under "Kafle", and the player on that node.
    void defaultWorld(const Vector3& around)
    {
        Ogre::SceneNode* kafle = scene_->getRootSceneNode()->createChildSceneNode("Kafle");
        ground_ = std::make_unique<Ogre::Stronicowanie>(kafle);
        ground_->setAmbient(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
        ground_->loadTerrain("mapa.bin", 1000, 1000);
        ground_->loadLayers("terrain.png");
        ground_->dodajStrone(around);
        player_ = std::make_unique<Ogre::Player>(kafle);
        player_->preparePlayerNode();
    }
    // The player put on the ground at (x, z), standing.
    void standAt(Ogre::Real x, Ogre::Real z)
    {
        Vector3 p(x, 0, z);
        scene_->_updateSceneGraph(camera_);
        player_->getGroundPosition(p);
        player_->setStartPosition(p);
        scene_->_updateSceneGraph(camera_);
    }
    // Walks with frames of `seconds` until the walk ends; the number of frames.
    int walkOut(Ogre::Real seconds)
    {
        int frames = 0;
        while (player_->movePlayer() && frames < 1000) {
            player_->movePlayer(seconds);
            scene_->_updateSceneGraph(camera_);
            ++frames;
        }
        return frames;
    }
    static Ogre::Real worldX(const worldgen::Sample& s) { return worldgen::worldX(s); }
    static Ogre::Real worldZ(const worldgen::Sample& s) { return worldgen::worldZ(s); }

    std::unique_ptr<Ogre::Stronicowanie> ground_;
    std::unique_ptr<Ogre::Player> player_;
};

TEST_F(WalkGl, RenderingStartsAndAdvancesAWanderersWalk)
{
    WalkWorld::ground(scene_, "flat", 2000, 100, [](Ogre::Real, Ogre::Real) { return 0; });
    Ogre::Entity* ent = WalkWorld::figure(scene_, "wanderer", Vector3(0, 0, 0), Ogre::Flags::MOVING_OBJ);
    ent->setMaterialName("World/Ninja/Cloth");
    auto* listener = new Ogre::ListenerEntity(true);
    ent->setListener(listener);
    Ogre::Npc* npc = listener->getNpc(ent);
    npc->setGear(2);
    camera_->setPosition(0, 600, 1200);
    camera_->lookAt(0, 0, 0);

    const auto start = std::chrono::steady_clock::now();
    root_->renderOneFrame();
    ASSERT_TRUE(npc->movePlayer()) << "the first render starts a walk";
    EXPECT_TRUE(ent->getAnimationState("Walk")->getEnabled());
    renderFor(500);
    const Vector3 at = ent->getParentSceneNode()->getPosition();
    // 266 units per second at most; the node shows the step of the frame before.
    EXPECT_GT(at.length(), 40);
    EXPECT_LT(at.length(), 266 * secondsSince(start));
    EXPECT_NEAR(at.y, 0, 1e-3);
    EXPECT_GT(ent->getAnimationState("Walk")->getTimePosition(), 0);
}

TEST_F(WalkGl, RenderingWalksThePlayerWithTheCamera)
{
    WalkWorld::ground(scene_, "flat", 2000, 100, [](Ogre::Real, Ogre::Real) { return 0; });
    Ogre::SceneNode* kafle = scene_->getRootSceneNode()->createChildSceneNode("Kafle");
    player_ = std::make_unique<Ogre::Player>(kafle);
    player_->preparePlayerNode();
    player_->setStartPosition(Vector3(100, 0, 350));
    // The walk covers the time since the figure's last render, inside this frame.
    const auto start = std::chrono::steady_clock::now();
    root_->renderOneFrame();
    player_->moveToPoint(Vector3(-1500, 0, 350));
    renderFor(400);
    const Vector3 at = player_->getPlayerPosition();
    EXPECT_LT(at.x, 100 - 100);
    EXPECT_GT(at.x, 100 - 675 * secondsSince(start));
    EXPECT_TRUE(camera_->getPosition().positionEquals(at + Vector3(1200, 700, 0), 1e-2f));
}

// West of the mesa, walking east at its top: the sheer west face stops the figure at its foot,
// whatever the frame time.
class CliffFoot : public WalkGl, public ::testing::WithParamInterface<Ogre::Real> {};

TEST_P(CliffFoot, StopsAtTheFootOfTheMesasWestFace)
{
    const Ogre::Real footX = worldX(worldgen::kCliffFoot), z = worldZ(worldgen::kPlateau);
    defaultWorld(Vector3(footX, 0, z));
    standAt(footX - 400, z);
    Vector3 top(worldX(worldgen::kPlateau), 0, z);
    player_->getGroundPosition(top);
    ASSERT_GT(top.y, worldgen::kPlateauHeight - 20);
    player_->moveToPoint(top);
    walkOut(GetParam());
    const Vector3 at = player_->getPlayerPosition();
    EXPECT_LT(at.x, footX + 20) << "climbed the cliff";
    // The slope samples reach h ahead of a step; refused, the figure stands one sample spacing
    // back, however long its strides are.
    const Ogre::Real h = Ogre::WalkProbe(player_->getPlayerEnt(), Ogre::Player::MAX_HITS).halfDepth();
    EXPECT_GT(at.x, footX - h - 2 * Ogre::WalkProbe::SAMPLE_SPACING - 8) << "stopped far before the foot";
    EXPECT_LT(at.y, 100);
}

INSTANTIATE_TEST_SUITE_P(Frames, CliffFoot, ::testing::Values(0.02f, 0.1f, 0.3f));

TEST_F(WalkGl, ClimbsTheMesasGentleEastSide)
{
    const Ogre::Real z = worldZ(worldgen::kPlateau);
    const Ogre::Real eastX = worldX(worldgen::kPlateau) + (worldgen::kPlateauRadius + 24) * worldgen::kUnitsPerSample;
    defaultWorld(Vector3(eastX, 0, z));
    standAt(eastX, z);
    Vector3 top(worldX(worldgen::kPlateau), 0, z);
    player_->getGroundPosition(top);
    player_->moveToPoint(top);
    walkOut(0.05f);
    const Vector3 at = player_->getPlayerPosition();
    EXPECT_GT(at.y, worldgen::kPlateauHeight - 20) << "stopped on the slope at " << at;
    EXPECT_LT(at.distance(top), 40);
}

TEST_F(WalkGl, WalksFromTheStartDownToTheValleyFloor)
{
    defaultWorld(Vector3(100, 0, 350));
    standAt(worldX(worldgen::kStart), worldZ(worldgen::kStart));
    Vector3 floor(worldX(worldgen::kValley), 0, worldZ(worldgen::kValley));
    player_->getGroundPosition(floor);
    ASSERT_LT(floor.y, 0);
    player_->moveToPoint(floor);
    walkOut(0.05f);
    const Vector3 at = player_->getPlayerPosition();
    EXPECT_LT(Ogre::Vector2(at.x - floor.x, at.z - floor.z).length(), 40) << "stopped at " << at;
    EXPECT_LT(at.y, 0);
}

} // namespace
