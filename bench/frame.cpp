// A frame of the default world as the editor draws it (1024 x 768, texture shadows, the "blur"
// compositor, the start disc of 69 pages) from three cameras: the edit camera at start-up, a
// high view over the whole disc and the walk camera behind the player; first the bare ground,
// then with the scene's objects, lights and figures. Prints frame wall time, the main thread's
// CPU time and the triangles drawn (over every render target, as the "Tri:" label counts them,
// and in the window alone). Runs a RenderSystem_GL window under X.
#include "BenchSupport.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "FrameTriangles.h"
#include "Player.h"

#include <Ogre.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::median;
using bench::percentile;
using Ogre::Vector3;

struct View {
    const char* name;
    Vector3 eye;
    Vector3 target;
};

void measure(bench::GlBench& engine, const View& view, int frames)
{
    Ogre::Camera* camera = engine.camera;
    // The editor's camera reaches 5000 units; the high view sees the whole disc.
    camera->setFarClipDistance(view.eye.y > 5000 ? 20000 : 5000);
    camera->setPosition(view.eye);
    camera->lookAt(view.target);
    for (int k = 0; k < 3; ++k)
        engine.root->renderOneFrame();
    std::vector<double> wall, cpu;
    size_t triangles = 0, windowTriangles = 0;
    for (int k = 0; k < frames; ++k) {
        double w = 0;
        cpu.push_back(bench::threadCpuMs([&] { w = bench::wallMs([&] { engine.root->renderOneFrame(); }); }));
        wall.push_back(w);
        triangles = FrameTriangles::count(engine.root->getRenderSystem());
        windowTriangles = engine.window->getStatistics().triangleCount;
    }
    std::printf("  %-34s frame median %6.1f ms, p90 %6.1f ms; main thread CPU %6.1f ms; triangles %7zu (window "
                "alone %zu)\n",
                view.name, median(wall), percentile(wall, 0.9), median(cpu), triangles, windowTriangles);
}

} // namespace

int main()
{
    bench::GlBench engine("frame", 1024, 768);
    Ogre::SceneManager* scene = engine.scene;
    Ogre::Camera* camera = engine.camera;
    camera->setNearClipDistance(25);
    camera->setFarClipDistance(5000);
    camera->setAspectRatio(1024.0f / 768.0f);
    // The editor's scene settings, media and compositor.
    scene->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1));
    engine.addWorldMedia();
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
    engine.editorRendering();

    Ogre::SceneNode* kafle = engine.createMapNode();
    DataConnector* shared = DataConnectSing::getSingleton()->getDataConnector();
    shared->mCamera = camera;
    auto ground = engine.loadDefaultGround(kafle);
    ground->creat3dPointer();
    ground->dodajStrone(Vector3(100, 0, 350));

    // The walk camera is where the player puts it, behind the figure at the start.
    const Vector3 start(100, 0, 350);
    auto player = std::make_unique<Ogre::Player>(kafle);
    player->preparePlayerNode();
    player->setStartPosition(start);
    const View views[] = {{"edit camera at start-up", Vector3(500, 500, 500), Vector3::ZERO},
                          {"high over the whole disc", Vector3(100, 9000, 2400), Vector3(100, 0, 349)},
                          {"walk camera behind the player", camera->getRealPosition(), player->getPlayerPosition()}};
    const int frames = 30;

    std::printf("bench_frame (RenderSystem_GL, 1024x768 window, default world, %zu pages, %d frames per view)\n",
                ground->lista.size(), frames);
    std::printf(" bare ground (and the player)\n");
    for (const View& view : views)
        measure(engine, view, frames);

    engine.loadDefaultScene();
    std::printf(" with the scene's objects, lights and figures (%zu entities, %zu lights)\n",
                scene->getMovableObjects("Entity").size(), scene->getMovableObjects("Light").size());
    for (const View& view : views)
        measure(engine, view, frames);

    shared->ground = nullptr;
    return 0;
}
