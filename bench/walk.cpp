// Walking figures: the CPU of one player step on the default world (ground cast, obstacle probe,
// slope samples, each also alone) and of the walking work of a frame with the player and the
// default scene's three wandering figures all walking. RenderSystem_GL window (buffers as the
// editor has them: GPU buffers with shadow copies); thread CPU time, medians.
#include "BenchSupport.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "ListenerEntity.h"
#include "Npc.h"
#include "Player.h"

#include <Ogre.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Ogre::Vector3;

using bench::percentile;
using bench::threadCpuUs;

void line(const char* what, const std::vector<double>& us, double targetUs)
{
    const double med = percentile(us, 0.5);
    std::printf("  %-56s median %8.1f us, p90 %8.1f us", what, med, percentile(us, 0.9));
    if (targetUs > 0)
        std::printf("  (target < %g us)%s", targetUs, med < targetUs ? "" : "  MISSED");
    std::printf("\n");
}

// The default scene's wandering figures (media/seed/scene.xml), as the scene loader makes them.
struct Wanderer {
    const char* name;
    Vector3 position;
    Ogre::Quaternion orientation;
};

const Wanderer wanderers[] = {
    {"Wanderer_1", Vector3(250, 32.5f, 450), Ogre::Quaternion::IDENTITY},
    {"Wanderer_2", Vector3(-50, 35, 300), Ogre::Quaternion(0.5f, 0, 0.866025f, 0)},
    {"Wanderer_3", Vector3(180, 32, 120), Ogre::Quaternion(-0.5f, 0, 0.866025f, 0)},
};

} // namespace

int main()
{
    bench::GlBench engine("walk");
    Ogre::SceneManager* scene = engine.scene;
    Ogre::Camera* camera = engine.camera;
    camera->setNearClipDistance(25);
    camera->setFarClipDistance(5000);
    scene->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
    engine.addWorldMedia();

    // The editor's start: the map node, the start disc, the player at (100, 0, 350).
    Ogre::SceneNode* kafle = engine.createMapNode();
    DataConnectSing::getSingleton()->getDataConnector()->mCamera = camera;
    auto ground = engine.loadDefaultGround(kafle);
    auto player = std::make_unique<Ogre::Player>(kafle);
    player->preparePlayerNode();
    player->setStartPosition(Vector3(100, 0, 350));
    ground->dodajStrone(player->getPlayerPosition());
    engine.root->renderOneFrame();

    std::printf("bench_walk (RenderSystem_GL, default world, start disc of %zu pages; thread CPU time)\n",
                ground->lista.size());

    // One player step at 60 frames per second (11.25 units: no stretch between steps to check),
    // walking east and west across the start's hills; the walk is restarted when it ends.
    const Vector3 ends[] = {Vector3(-600, 0, 350), Vector3(700, 0, 350)};
    int leg = 0;
    std::vector<double> step, groundCast, probe, slope;
    for (int i = 0; i < 600; ++i) {
        if (!player->movePlayer())
            player->moveToPoint(ends[leg++ % 2]);
        scene->_updateSceneGraph(camera);
        step.push_back(threadCpuUs([&] { player->movePlayer(1.0f / 60); }));
        Vector3 p = player->getPlayerPosition();
        groundCast.push_back(threadCpuUs([&] { player->getGroundPosition(p); }));
        probe.push_back(threadCpuUs([&] { player->colision(p); }));
        slope.push_back(threadCpuUs([&] { player->angel(p, player->kierunek); }));
    }
    line("one player step (all of the below)", step, 0);
    line("  ground cast under the step", groundCast, 0);
    line("  obstacle probe (two ground casts and the probe)", probe, 0);
    line("  slope samples", slope, 0);

    // Frames with the player and the three wanderers walking, driven by their own rendering
    // callbacks with the real timer; a frame's walking work only (rendering is not counted).
    std::vector<Ogre::Entity*> figures;
    for (const Wanderer& w : wanderers) {
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(w.name, w.position, w.orientation);
        node->setScale(0.6f, 0.6f, 0.6f);
        node->setInitialState();
        Ogre::Entity* ent = scene->createEntity(std::string(w.name) + "_Ninja", "ninja.mesh", Ogre::RGN_AUTODETECT);
        ent->setQueryFlags(Ogre::Flags::MOVING_OBJ);
        auto* listener = new Ogre::ListenerEntity(true);
        ent->setListener(listener);
        listener->getNpc(ent)->setGear(2);
        node->attachObject(ent);
        figures.push_back(ent);
    }
    std::vector<double> frame;
    int walking = 0;
    for (int i = 0; i < 400; ++i) {
        if (!player->movePlayer())
            player->moveToPoint(ends[leg++ % 2]);
        scene->_updateSceneGraph(camera);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        frame.push_back(threadCpuUs([&] {
            player->objectRendering(player->getPlayerEnt(), camera);
            for (Ogre::Entity* ent : figures)
                ent->getListener()->objectRendering(ent, camera);
        }));
        for (Ogre::Entity* ent : figures)
            walking += Ogre::ListenerEntity::npcOf(ent)->movePlayer();
    }
    line("frame: player and 3 wanderers walking", frame, 2000);
    std::printf("  (wanderers walking in %.0f%% of their renders)\n", 100.0 * walking / (400.0 * figures.size()));

    player.reset();
    ground.reset();
    return 0;
}
