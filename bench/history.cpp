// Undo figures: what recording adds to a brush stroke of radius 25 and what undoing it costs, on
// the default world's heightmap and layer map with the start disc of pages built. Runs a
// RenderSystem_GL window under X.
#include "TestEngine.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "HeightsEdit.h"
#include "LayerPixelsEdit.h"
#include "Stronicowanie.h"

#include <Ogre.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct ProjectMedia : testsupport::GlEngine {
    using GlEngine::addProjectMedia;
};

double wallMs(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void line(const char* what, double value, const char* unit, double target)
{
    std::printf("  %-58s %10.3f %-4s (target < %g%s)%s\n", what, value, unit, target, unit,
                value < target ? "" : "  MISSED");
}

} // namespace

int main()
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_history needs an X display (DISPLAY)\n");
        return 1;
    }
    auto logs = std::make_unique<Ogre::LogManager>();
    logs->createLog("bench_history.log", true, false, true);
    auto root = std::make_unique<Ogre::Root>("", "", "");
    root->loadPlugin(testsupport::pluginPath("RenderSystem_GL"));
    root->loadPlugin(testsupport::pluginPath("Codec_STBI"));
    Ogre::RenderSystem* gl = root->getRenderSystemByName("OpenGL Rendering Subsystem");
    gl->setConfigOption("Full Screen", "No");
    gl->setConfigOption("VSync", "No");
    root->setRenderSystem(gl);
    root->initialise(false);
    Ogre::RenderWindow* window = root->createRenderWindow("bench history", 800, 600, false);
    Ogre::SceneManager* scene = root->createSceneManager("DefaultSceneManager", "test");
    Ogre::Camera* camera = scene->createCamera("FirstCamera");
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    window->addViewport(camera);
    ProjectMedia::addProjectMedia();
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(MEDIA_BUILD_DIR "/seed", "FileSystem", "General");
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    DataConnectSing::getSingleton()->getDataConnector()->mSceneMgr = scene;
    Ogre::SceneNode* kafle = scene->getRootSceneNode()->createChildSceneNode("Kafle");

    auto ground = std::make_unique<Ogre::Stronicowanie>(kafle);
    ground->loadTerrain("mapa.bin", 1000, 1000);
    ground->loadLayers("terrain.png");
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    root->renderOneFrame();

    std::printf("bench_history (RenderSystem_GL, 800x600 window, radius-25 strokes at world (100, 350), medians)\n");
    const long cx = 505, cy = 517, r = 25;
    const int x = 100, z = 350;
    for (int layer : {0, 1}) {
        ground->setSelectedLayer(layer);
        const bool heights = layer == 0;
        std::vector<double> stroke, recording, undo;
        EditHistory history;
        for (int run = 0; run < 41; ++run) {
            const int strength = run % 2 ? 30 : -30;
            // The stroke as the editor makes it without recording.
            stroke.push_back(wallMs([&] {
                ground->drawCircle(cx, cy, r, strength);
                ground->refreshInRadius(x, z);
            }));
            // What recording adds around it: the square's snapshot, the changed samples, the entry.
            std::unique_ptr<HeightsEdit> h;
            std::unique_ptr<LayerPixelsEdit> p;
            double extra = wallMs([&] {
                if (heights)
                    h.reset(new HeightsEdit("height stroke", ground->getTerrainPtr(), cx - r, cy - r, cx + r, cy + r));
                else
                    p.reset(new LayerPixelsEdit("paint stroke", &ground->getLayersTexturesPtr()->map, cx - r, cy - r, cx + r, cy + r));
            });
            ground->drawCircle(cx, cy, r, strength);
            ground->refreshInRadius(x, z);
            extra += wallMs([&] {
                const PageRefresh pages(ground.get(), x, z, PageRefresh::AROUND_STROKE, heights);
                if (h && h->finish(pages))
                    history.record(std::move(h));
                if (p && p->finish(pages))
                    history.record(std::move(p));
            });
            recording.push_back(extra);
            undo.push_back(wallMs([&] { history.undo(); }));
            if (run % 10 == 0)
                root->renderOneFrame();
        }
        const double strokeMs = median(stroke);
        std::printf("  %s stroke without recording: %.3f ms\n", heights ? "height" : "paint", strokeMs);
        line(heights ? "recording adds to a radius-25 height stroke" : "recording adds to a radius-25 paint stroke",
             median(recording), "ms", 0.2);
        line(heights ? "undo of a radius-25 height stroke beyond the stroke's cost"
                     : "undo of a radius-25 paint stroke beyond the stroke's cost",
             std::max(0.0, median(undo) - strokeMs), "ms", 0.2);
    }
    ground.reset();
    root.reset();
    logs.reset();
    return 0;
}
