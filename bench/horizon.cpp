// The horizon's cost: the frame of the start view (the walk camera behind the player at
// (100, 0, 350), the default scene's objects, sun, sky and fog, texture shadows and the "blur"
// compositor, 1024 x 768) with the horizon and without it, on worlds of 1000 x 1000 and
// 8193 x 8193 samples made here (flat ground with a few mountains, one of them 14 km west of the
// start, in front of the camera); and the same for a view west from 1200 units up, where it
// fills the upper half of the picture, and for a view from 9 km up over the disc and its rim. Also the size of the horizon's copy, its start-up time
// (copy and tiles in view), and the frames and milliseconds it takes to follow a stroke. Each
// world is measured in a fresh process. HORIZON_PICTURES=1 keeps a picture of each view. Runs
// RenderSystem_GL windows under X.
#include "BenchSupport.h"
#include "HorizonWorld.h"
#include "TestEngine.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "FrameTriangles.h"
#include "Horizon.h"
#include "Player.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "ViewReach.h"
#include "World.h"

#include <Ogre.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using bench::median;
using bench::wallMs;
using Ogre::Vector3;

namespace {

const long SIDES[] = {1000, 8193};
const Vector3 START(100, 0, 350);
const int WINDOW_W = 1024, WINDOW_H = 768;
const int FRAMES = 30;

struct ProjectMedia : testsupport::GlEngine {
    using GlEngine::addProjectMedia;
};

struct View {
    const char* name;
    Vector3 eye, target;
};

struct Frame {
    double ms;
    size_t triangles;
};

Frame measureFrames(bench::GlBench& engine, ViewReach& reach, const View& view, Ogre::Stronicowanie& ground)
{
    engine.camera->setPosition(view.eye);
    engine.camera->lookAt(view.target);
    Ogre::Real below = 0;
    ground.groundHeight(view.eye.x, view.eye.z, below);
    reach.update(view.eye.y - below);
    for (int k = 0; k < 3; ++k)
        engine.root->renderOneFrame();
    std::vector<double> wall;
    for (int k = 0; k < FRAMES; ++k)
        wall.push_back(wallMs([&] { engine.root->renderOneFrame(); }));
    return {median(wall), FrameTriangles::count(engine.root->getRenderSystem())};
}

int measure(long side, const std::string& media)
{
    bench::GlBench engine("horizon", WINDOW_W, WINDOW_H);
    Ogre::SceneManager* scene = engine.scene;
    Ogre::Camera* camera = engine.camera;
    camera->setNearClipDistance(25);
    camera->setAspectRatio(float(WINDOW_W) / WINDOW_H);
    scene->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1));
    ProjectMedia::addProjectMedia();
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(media, "FileSystem", "General");
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
    engine.editorRendering();
    Ogre::SceneNode* kafle = engine.createMapNode();
    DataConnectSing::getSingleton()->getDataConnector()->mCamera = camera;

    World world;
    world.load("mapa.bin", "terrain.png");
    auto ground = std::make_unique<Ogre::Stronicowanie>(kafle, &world);
    ground->setAmbient(scene->getAmbientLight());
    DataConnectSing::getSingleton()->getDataConnector()->ground = ground.get();
    ground->creat3dPointer();
    ground->dodajStrone(START);
    engine.loadDefaultScene();
    auto player = std::make_unique<Ogre::Player>(kafle);
    player->preparePlayerNode();
    player->setStartPosition(START);
    ViewReach reach(scene, camera, ground.get());
    reach.takeScene();

    const View views[] = {{"start view (walk camera)", camera->getRealPosition(), player->getPlayerPosition()},
                          {"view west over the horizon", Vector3(100, 1200, 350), Vector3(-4000, 700, 350)},
                          {"high over the disc and its rim", Vector3(100, 9000, 9000), Vector3(100, 0, 349)}};

    std::unique_ptr<Horizon> horizon;
    const double buildMs = wallMs([&] {
        horizon = std::make_unique<Horizon>(kafle, &world, &ground->groundTextures(), Horizon::DEFAULT_VIEW_DISTANCE);
        horizon->setAmbient(ground->getAmbient());
        horizon->followPages(*ground);
        horizon->finish(START);
    });
    const std::vector<Ogre::Entity*> tiles = horizon->shownEntities();
    // Rounds of both, in turn, so that a slower spell of the machine falls on both alike: without
    // (the tiles hidden, the view reaching as far as the pages alone need) and with the horizon.
    std::vector<double> withoutMs[3], withMs[3];
    size_t withoutTriangles[3] = {0, 0, 0}, withTriangles[3] = {0, 0, 0};
    for (int round = 0; round < 3; ++round) {
        for (const bool shown : {false, true}) {
            for (Ogre::Entity* tile : tiles)
                tile->setVisible(shown);
            reach.setHorizon(shown ? horizon.get() : nullptr);
            for (int v = 0; v < 3; ++v) {
                const Frame frame = measureFrames(engine, reach, views[v], *ground);
                (shown ? withMs : withoutMs)[v].push_back(frame.ms);
                (shown ? withTriangles : withoutTriangles)[v] = frame.triangles;
            }
        }
    }

    // HORIZON_PICTURES=1 keeps a picture of each view with the horizon (horizon-<side>-<view>.png).
    if (std::getenv("HORIZON_PICTURES")) {
        for (int v = 0; v < 3; ++v) {
            measureFrames(engine, reach, views[v], *ground);
            engine.window->writeContentsToFile("horizon-" + std::to_string(side) + "-" + std::to_string(v) + ".png");
        }
    }

    // A radius-10 stroke 9 km west of the start, beyond the disc: the frames until the horizon
    // shows it, and their horizon work in all.
    const long column = world.width() / 2 - 450, row = world.height() / 2 + 20;
    std::vector<double> followMs, followFrames;
    for (int run = 0; run < 10; ++run) {
        Terrain* terrain = world.terrain();
        for (long r = row - 10; r <= row + 10; ++r)
            for (long c = column - 10; c <= column + 10; ++c)
                terrain->setPixel(c, r, short(terrain->getPixel(c, r) + (run % 2 ? -50 : 50)));
        world.changed({column - 10, row - 10, column + 10, row + 10}, World::HEIGHTS);
        double ms = 0;
        int frames = 0;
        while (horizon->pending() && frames < 100) {
            ms += wallMs([&] { horizon->frame(START); });
            ++frames;
        }
        followMs.push_back(ms);
        followFrames.push_back(frames);
    }

    std::printf("  %ld x %ld world: copy every %ld samples, %ld x %ld copy samples, %zu bytes (%.2f MiB); horizon start %.1f ms, "
                "%zu tiles drawn\n",
                side, side, horizon->copy().step(), horizon->copy().columns(), horizon->copy().rows(), horizon->copy().bytes(),
                horizon->copy().bytes() / (1024.0 * 1024.0), buildMs, horizon->shownEntities().size());
    for (int v = 0; v < 3; ++v) {
        const double without = median(withoutMs[v]), with = median(withMs[v]);
        std::printf("    %-34s frame without %6.1f ms (%7zu triangles), with %6.1f ms (%7zu triangles)\n", views[v].name,
                    without, withoutTriangles[v], with, withTriangles[v]);
        const std::string what = std::string("    ") + views[v].name + ": with / without";
        bench::line(what.c_str(), with / without, "x", 1.3);
    }
    std::printf("    a stroke beyond the disc shown after %.0f frame(s), %.2f ms of horizon work (medians of 10)\n",
                median(followFrames), median(followMs));
    std::fflush(stdout);

    reach.setHorizon(nullptr);
    ground->onPagesChanged = nullptr;
    horizon.reset();
    DataConnectSing::getSingleton()->getDataConnector()->ground = nullptr;
    ground.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--measure")
        return measure(std::atol(argv[2]), argv[3]);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_horizon needs an X display (DISPLAY)\n");
        return 1;
    }
    // An engine without a render system, for the PNG codec that writes the layer images.
    Ogre::LogManager logs;
    logs.createLog("bench_horizon_writer.log", true, false, true);
    Ogre::Root root("", "", "");
    root.loadPlugin(testsupport::pluginPath("Codec_STBI"));
    char pattern[] = "/tmp/bench_horizon.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("bench_horizon: mkdtemp");
        return 1;
    }
    const std::string folder = made;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::printf("bench_horizon (RenderSystem_GL, %dx%d, default scene, median of 3 rounds of %d frames; horizon out to %.0f units)\n",
                WINDOW_W, WINDOW_H, FRAMES, double(Horizon::DEFAULT_VIEW_DISTANCE));
    std::fflush(stdout);
    int status = 0;
    for (long side : SIDES) {
        const std::string media = folder + "/" + std::to_string(side);
        std::filesystem::create_directories(media);
        // Mountains 14 km west of the start (in front of both views), and far out in the world.
        const float far = float(side) * 20 / 2 * 0.7f;
        terraintest::writeMountainWorld(media, side,
                                        {{-14000, 350, 3000, 3000}, {far, far, 6000, 4000}, {-far, far * 0.5f, 5000, 2500},
                                         {far * 0.3f, -far, 8000, 3500}});
        const std::string command = "'" + self + "' --measure " + std::to_string(side) + " '" + media + "'";
        status |= std::system(command.c_str());
        std::filesystem::remove_all(media);
    }
    std::filesystem::remove_all(folder);
    return status == 0 ? 0 : 1;
}
