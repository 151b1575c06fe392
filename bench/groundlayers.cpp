// Ground layers on the default world: choosing a layer's texture (the time from the world's new
// list to every page of the start disc drawing it: the materials rebuilt and the next frame, for a
// texture already loaded and apart from an image's own loading); the start view's frame with
// eight layers against three; a paint stroke on layer 7 against one on layer 1 of eight. Runs a
// RenderSystem_GL window.
#include "BenchSupport.h"

#include "GroundLayers.h"
#include "Stronicowanie.h"
#include "World.h"

#include <Ogre.h>

#include <algorithm>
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

    // The start view's frame with the default three layers, then with eight (layers 4 to 8
    // unpainted, as a world that just got them), then with all eight painted evenly everywhere.
    auto frames = [&] {
        std::vector<double> ms;
        for (int run = 0; run < 3; ++run)
            root->renderOneFrame();
        for (int run = 0; run < 40; ++run)
            ms.push_back(wallMs([&] { root->renderOneFrame(); }));
        return median(ms);
    };
    world->setGroundLayers(defaults);
    const double three = frames();
    GroundLayers eight = defaults;
    for (const char* texture : {"grass_1024.jpg", "Dirt.jpg", "terr_rock6.jpg", "grass_1024.jpg", "Dirt.jpg"})
        eight.add({texture, 3});
    world->setGroundLayers(eight);
    const double eightFrame = frames();
    std::printf("  %-58s %10.3f ms\n", "start view's frame, three layers", three);
    std::printf("  %-58s %10.3f ms\n", "start view's frame, eight layers", eightFrame);
    line("eight layers' frame / three layers' frame", eightFrame / three, "x", 1.25);
    const std::vector<unsigned char> kept(world->layers()->map.getData(),
                                          world->layers()->map.getData() + world->layers()->map.getSize());
    for (Ogre::Image* image : {&world->layers()->map, &world->moreLayers()->map})
        std::fill(image->getData(), image->getData() + image->getSize(), static_cast<unsigned char>(32));
    world->changedAll(World::LAYERS);
    std::printf("  %-58s %10.3f ms\n", "start view's frame, eight layers all painted everywhere", frames());
    std::copy(kept.begin(), kept.end(), world->layers()->map.getData());
    std::fill(world->moreLayers()->map.getData(), world->moreLayers()->map.getData() + world->moreLayers()->map.getSize(),
              static_cast<unsigned char>(0));
    world->changedAll(World::LAYERS);

    // Paint strokes of radius 10 on the eight-layer world, each with its pages' new weights and a
    // frame, at points over the start disc; taking away and adding alternate.
    const int points[][2] = {{130, 370}, {-640, 220}, {480, 910}, {-20, -530}, {760, -410}};
    auto strokes = [&](int layer) {
        ground->setSelectedLayer(layer);
        std::vector<double> ms;
        for (int run = 0; run < 60; ++run) {
            const int* p = points[run % 5];
            const Ogre::Vector2 s = ground->getPixeltoVertexCoords(Ogre::Real(p[0]), Ogre::Real(p[1]));
            const long c = long(s.x), r = long(s.y);
            ms.push_back(wallMs([&] {
                ground->drawCircle(c, r, 10, (run / 5) % 2 ? -40 : 40);
                world->changed({c - 10, r - 10, c + 10, r + 10}, World::LAYERS);
            }));
            root->renderOneFrame();
        }
        return median(ms);
    };
    const double first = strokes(1), seventh = strokes(7);
    std::printf("  %-58s %10.3f ms\n", "paint stroke r = 10 on layer 1 of eight (with its pages)", first);
    std::printf("  %-58s %10.3f ms\n", "paint stroke r = 10 on layer 7 of eight (with its pages)", seventh);
    line("layer 7's stroke / layer 1's stroke", seventh / first, "x", 1.2);
    return 0;
}
