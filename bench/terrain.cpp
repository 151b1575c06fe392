// Terrain paging figures: the start disc, page refreshes, material rebuilds, the frame that
// crosses a cell border and the terrain's resident memory. Runs a RenderSystem_GL window under X.
#include "BenchSupport.h"

#include <Ogre.h>

#include <cstdio>
#include <vector>

using bench::heapMiB;
using bench::line;
using bench::median;
using bench::residentMiB;
using bench::threadCpuMs;
using bench::wallMs;

// Measures one ground object through a fixed sequence, all in one process. The one-time costs come
// first, as pairs of memory readings around each loading step, because a later pass would find the
// media already loaded. The repeated timings follow, each resetting the page disc or reusing its
// centre pages, and report medians. The long run of material rebuilds is last, so its growth is
// measured on a disc built afresh. Targets only affect the printed text: the exit code stays 0
// when one is missed.
int main()
{
    bench::GlBench engine("terrain");
    engine.overlookStart();
    Ogre::SceneManager* scene = engine.scene;
    Ogre::Light* sun = scene->createLight("sun");
    sun->setType(Ogre::Light::LT_DIRECTIONAL);
    Ogre::SceneNode* sunNode = scene->getRootSceneNode()->createChildSceneNode();
    // The vector has length 1.5, so the unit direction is about (-0.67, -0.67, -0.33): downwards,
    // towards negative x and z.
    sunNode->setDirection(Ogre::Vector3(-1, -1, -0.5f).normalisedCopy(), Ogre::Node::TS_WORLD);
    sunNode->attachObject(sun);
    engine.addWorldMedia();
    Ogre::Root* root = engine.root.get();
    // A frame without terrain, so that what the window and driver allocate for their first frame
    // lands in the engine's baseline and not in the terrain's figures.
    root->renderOneFrame();

    Ogre::SceneNode* kafle = engine.createMapNode();

    std::printf("bench_terrain (RenderSystem_GL, 800x600 window, medians)\n");

    // Memory of the terrain on a fresh process: the two stores, then the first start disc.
    const double rssEngine = residentMiB(), heapEngine = heapMiB();
    auto ground = engine.loadDefaultGround(kafle);
    // Each printed memory figure is the difference between two successive readings, so moving a
    // load or a draw across one of them charges it to another row.
    const double rssStores = residentMiB(), heapStores = heapMiB();
    // The media every page shares (GPU programs, ground textures) are loaded once for all pages.
    Ogre::HighLevelGpuProgramManager::getSingleton().getByName("TerrainVP", "General")->load();
    Ogre::HighLevelGpuProgramManager::getSingleton().getByName("TerrainFP", "General")->load();
    for (const char* name : {"Dirt.jpg", "terr_rock6.jpg", "grass_1024.jpg"})
        Ogre::TextureManager::getSingleton().load(name, "General");
    const double rssShared = residentMiB(), heapShared = heapMiB();
    const double firstDisc = wallMs([&] { ground->dodajStrone(Ogre::Vector3(100, 0, 350)); });
    const double rssBuilt = residentMiB(), heapBuilt = heapMiB();
    const double firstDraw = wallMs([&] { root->renderOneFrame(); });
    const double rssDrawn = residentMiB(), heapDrawn = heapMiB();

    // The start disc: built, textured and drawn in one frame.
    std::vector<double> disc;
    for (int run = 0; run < 7; ++run) {
        ground->removeAllPlanes();
        // The remembered cell must differ from the one asked for next, or dodajStrone takes the
        // disc as already in place. The positions used here lie in cell (0, 0), so (1, 1) forces a
        // build.
        ground->last_x = ground->last_y = 1;
        // Drawn outside the clock with no pages, so the timed frame below is the first to show the
        // new disc.
        root->renderOneFrame();
        disc.push_back(wallMs([&] {
            ground->dodajStrone(Ogre::Vector3(100, 0, 350));
            root->renderOneFrame();
        }));
    }
    std::printf("  start disc: %zu pages; first time in the process: built %.1f ms, first draw %.1f ms\n",
                ground->lista.size(), firstDisc, firstDraw);
    line("start disc built, textured and drawn", median(disc), "ms", 1000);

    // The 3 x 3 block of pages around cell (0, 0). The pointers serve only until the disc is next
    // emptied, and are fetched again before the memory test.
    std::vector<Strona*> nine;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            nine.push_back(ground->getPlaneFromList(i, j));

    std::vector<double> refresh;
    for (int run = 0; run < 300; ++run) {
        // The height runs from 0 to 299, so each refresh follows a real change to the heightmap.
        ground->getTerrainPtr()->setPixel(500, 500, static_cast<short>(run));
        refresh.push_back(wallMs([&] {
            for (Strona* page : nine)
                page->refresh();
        }));
    }
    line("refresh of the 9 pages around a point", median(refresh), "ms", 1);

    std::vector<double> rebuild;
    for (int run = 0; run < 100; ++run) {
        rebuild.push_back(wallMs([&] {
            for (Strona* page : nine)
                page->refreshMaterial();
        }));
        if (run % 10 == 0)
            root->renderOneFrame();
    }
    line("refreshMaterial of the 9 pages around a point", median(rebuild), "ms", 3);

    // Crossing a cell border: cell 0 to cell 1 builds the 9 cells of the disc's leading edge.
    std::vector<double> crossCpu, crossWall;
    for (int run = 0; run < 7; ++run) {
        ground->removeAllPlanes();
        ground->last_x = ground->last_y = 1;
        ground->dodajStrone(Ogre::Vector3(499, 0, 0));
        root->renderOneFrame();
        const size_t before = ground->lista.size();
        double wall = 0;
        // Both clocks wrap the same call, since a crossing builds its pages only once; a second
        // call for the other clock would find them there.
        crossCpu.push_back(threadCpuMs([&] { wall = wallMs([&] { ground->dodajStrone(Ogre::Vector3(500, 0, 0)); }); }));
        crossWall.push_back(wall);
        if (run == 0)
            std::printf("  crossing 499 -> 500 builds %zu pages\n", ground->lista.size() - before);
        root->renderOneFrame();
    }
    line("cell-border frame, paging CPU time", median(crossCpu), "ms", 16);
    line("cell-border frame, paging wall time", median(crossWall), "ms", 16);

    // The same with the page builder's thread: stand-ins in the frame, exact meshes from the thread.
    std::vector<double> builderCpu;
    size_t waiting = 0;
    for (int run = 0; run < 7; ++run) {
        // The starting disc is built with the thread off, so it leaves no pages pending and those
        // counted below come from the crossing alone.
        ground->setBackgroundBuilds(false);
        ground->removeAllPlanes();
        ground->last_x = ground->last_y = 1;
        ground->dodajStrone(Ogre::Vector3(499, 0, 0));
        ground->setBackgroundBuilds(true);
        root->renderOneFrame();
        // Counts the calling thread only: the builder thread's work on the exact meshes is not in
        // this figure.
        builderCpu.push_back(threadCpuMs([&] { ground->dodajStrone(Ogre::Vector3(500, 0, 0)); }));
        // Read before finishBuilds, which completes the pending meshes. The value printed is the
        // last run's.
        waiting = ground->pagesWaiting();
        ground->finishBuilds();
        root->renderOneFrame();
    }
    // Off again, so that the disc for the memory test is built wholly within its own call.
    ground->setBackgroundBuilds(false);
    std::printf("  with the page builder, %zu pages wait for their exact mesh after the crossing\n", waiting);
    line("cell-border frame with the page builder, paging CPU time", median(builderCpu), "ms", 8);

    // Memory: the stores and the start disc, then 10,000 material rebuilds.
    ground->removeAllPlanes();
    ground->last_x = ground->last_y = 1;
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    root->renderOneFrame();
    nine.clear();
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            nine.push_back(ground->getPlaneFromList(i, j));
    const double rssDisc = residentMiB();
    std::vector<double> samples;
    for (int run = 1; run <= 10000; ++run) {
        // Takes the nine pages in turn: 10,000 rebuilds give each page 1,111, and the page at
        // index 1 one more.
        nine[run % 9]->refreshMaterial();
        if (run % 100 == 0)
            root->renderOneFrame();
        // 2500 is a multiple of 100, so each of the four samples is taken just after a rendered
        // frame.
        if (run % 2500 == 0)
            samples.push_back(residentMiB());
    }
    std::printf("  memory (resident / heap in use), relative to the engine with its window:\n");
    std::printf("    heightmap + layer map                   %6.1f / %6.1f MiB\n", rssStores - rssEngine,
                heapStores - heapEngine);
    std::printf("    shared GPU programs and ground textures %6.1f / %6.1f MiB (once, whatever the number of pages)\n",
                rssShared - rssStores, heapShared - heapStores);
    // The 69 is written out here and in the total below, and must follow the disc's page count
    // printed earlier. For example, 6.9 MiB over 69 pages gives 102.4 KiB a page.
    std::printf("    69 pages built                          %6.1f / %6.1f MiB (%.0f / %.0f KiB a page)\n", rssBuilt - rssShared,
                heapBuilt - heapShared, (rssBuilt - rssShared) * 1024 / 69, (heapBuilt - heapShared) * 1024 / 69);
    std::printf("    first draw of the disc                  %6.1f / %6.1f MiB (driver's one-time program link and state set-up)\n",
                rssDrawn - rssBuilt, heapDrawn - heapBuilt);
    line("terrain memory: stores + 69 pages (resident)", (rssStores - rssEngine) + (rssBuilt - rssShared), "MiB", 20);
    std::printf("  resident after 2500/5000/7500/10000 rebuilds: %.1f / %.1f / %.1f / %.1f MiB (before: %.1f)\n",
                samples[0], samples[1], samples[2], samples[3], rssDisc);
    // Compares the samples at 5,000 and 10,000, so memory that settles during the first half does
    // not count: 300.0 then 300.6 MiB gives 0.6, within the target.
    line("growth over the last 5,000 rebuilds", samples[3] - samples[1], "MiB", 1);

    // Locals go in reverse order, so the ground is released while the engine's root and scene
    // still exist.
    return 0;
}
