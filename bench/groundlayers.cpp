// Choosing a ground layer's texture on the default world: the time from the world's new list to
// every page of the start disc drawing it (the materials rebuilt and the next frame), for a
// texture already loaded and apart from an image's own loading. Runs a RenderSystem_GL window.
#include "BenchSupport.h"

#include "GroundLayers.h"
#include "Stronicowanie.h"
#include "World.h"

#include <Ogre.h>

#include <cstdio>
#include <vector>

using bench::line;
using bench::median;
using bench::wallMs;

int main()
{
    bench::GlBench engine("groundlayers");
    engine.overlookStart();
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
    engine.addWorldMedia();
    Ogre::Root* root = engine.root.get();
    root->renderOneFrame();

    auto ground = engine.loadDefaultGround(engine.createMapNode());
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    root->renderOneFrame();
    World* world = ground->getWorld();
    std::printf("bench_groundlayers (RenderSystem_GL, 800x600 window, default world, %zu pages, medians)\n",
                ground->lista.size());

    // Layer 2 alternates between two textures the engine holds already.
    const GroundLayers defaults;
    GroundLayers other = defaults;
    other.setTexture(1, "grass_1024.jpg");
    other.setTiling(1, 2);
    std::vector<double> choose, frame;
    for (int run = 0; run < 40; ++run) {
        const GroundLayers& next = run % 2 ? defaults : other;
        choose.push_back(wallMs([&] { world->setGroundLayers(next); }));
        frame.push_back(wallMs([&] { root->renderOneFrame(); }));
    }
    line("choosing a texture: every page's material rebuilt", median(choose), "ms", 50);
    std::printf("  %-58s %10.3f ms\n", "the next frame, drawing it", median(frame));
    return 0;
}
