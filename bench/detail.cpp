// Ground detail figures, the coarse 17 x 17 pages and the full-detail pages measured in the same
// run: the start view's frame time at 1024 x 768, triangles drawn, the start disc built and
// drawn, a radius-10 height stroke to refreshed pages, the ground ray under the mouse and the
// pages' memory. Runs a RenderSystem_GL window under X.
#include "BenchSupport.h"
#include "World.h"

#include "MyRaycast.h"

#include <Ogre.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using bench::heapMiB;
using bench::median;
using bench::wallMs;

namespace {

struct Figures {
    double discMs = 0;
    double frameMs = 0;
    size_t triangles = 0;
    double strokeMs = 0;
    double wholeStrokeMs = 0;
    double rayUs = 0;
    double discHeapMiB = 0;
    double pageKiB[3] = {0, 0, 0};
    int pages[3] = {0, 0, 0};
};

double medianUs(int runs, const std::function<void()>& work)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(wallMs(work) * 1000);
    return median(t);
}

} // namespace

int main()
{
    bench::GlBench engine("detail", 1024, 768);
    Ogre::SceneManager* scene = engine.scene;
    Ogre::Root* root = engine.root.get();
    engine.addDefaultLight();
    Ogre::Camera* camera = engine.camera;
    Ogre::SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode();
    cameraNode->attachObject(camera);
    camera->setNearClipDistance(25);
    camera->setFarClipDistance(5000);
    camera->setAspectRatio(1024.0f / 768.0f);
    engine.addWorldMedia();
    Ogre::SceneNode* kafle = engine.createMapNode();
    auto ground = engine.loadDefaultGround(kafle);
    // FULL_RADIUS and HALF_RADIUS (in pages) try other level distances.
    if (const char* r = std::getenv("FULL_RADIUS"))
        ground->fullDetailRadius = std::atof(r);
    if (const char* r = std::getenv("HALF_RADIUS"))
        ground->halfDetailRadius = std::atof(r);
    Ogre::HighLevelGpuProgramManager::getSingleton().getByName("TerrainVP", "General")->load();
    Ogre::HighLevelGpuProgramManager::getSingleton().getByName("TerrainFP", "General")->load();
    for (const char* name : {"Dirt.jpg", "terr_rock6.jpg", "grass_1024.jpg"})
        Ogre::TextureManager::getSingleton().load(name, "General");
    root->renderOneFrame();

    // The editor's start view: the edit camera at (500, 500, 500) looking at the origin, the
    // disc around the camera as the edit modes page it (all figures but the second frame time).
    const Ogre::Vector3 start(500, 500, 500);
    auto rebuildDisc = [&] {
        ground->removeAllPlanes();
        ground->last_x = ground->last_y = -1000; // no cell: the next call builds
        ground->dodajStrone(start);
    };

    Figures figures[2];
    const Ogre::Stronicowanie::GroundDetail details[2] = {Ogre::Stronicowanie::DETAIL_COARSE,
                                                          Ogre::Stronicowanie::DETAIL_FULL};
    for (int d = 0; d < 2; ++d) {
        Figures& f = figures[d];
        ground->setGroundDetail(details[d]);

        // The start disc built and drawn, from the camera the editor starts with.
        rebuildDisc();
        cameraNode->setPosition(start);
        cameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        root->renderOneFrame();
        std::vector<double> disc;
        for (int run = 0; run < 7; ++run) {
            ground->removeAllPlanes();
            ground->last_x = ground->last_y = -1000; // no cell: the next call builds
            root->renderOneFrame();
            disc.push_back(wallMs([&] {
                ground->dodajStrone(start);
                root->renderOneFrame();
            }));
        }
        f.discMs = median(disc);
        for (Strona* page : ground->lista)
            ++f.pages[page->level];

        // Triangles of the start view (frame times are taken below, both kinds interleaved).
        for (int i = 0; i < 3; ++i)
            root->renderOneFrame();
        f.triangles = engine.window->getStatistics().triangleCount;

        // A radius-10 height stroke at the start and its refreshed pages (heights, normals, skirts,
        // bounds) as the editor makes it: the disc, then the world's notice, on which the pages
        // under the disc rewrite the vertices around it. Beside it the same stroke with the nine
        // pages around it rebuilt whole.
        const Ogre::Vector2 at = ground->getPixeltoVertexCoords(start.x, start.z);
        const long cx = static_cast<long>(at.x), cy = static_cast<long>(at.y);
        std::vector<double> stroke, whole;
        for (int run = 0; run < 400; ++run) {
            const bool partial = run % 4 < 2;
            (partial ? stroke : whole).push_back(wallMs([&] {
                ground->drawCircle(cx, cy, 10, run % 2 ? -34 : 34);
                if (partial)
                    ground->getWorld()->changed({cx - 10, cy - 10, cx + 10, cy + 10}, World::HEIGHTS);
                else
                    ground->refreshInRadius(static_cast<int>(start.x), static_cast<int>(start.z));
            }));
            if (run % 20 == 0)
                root->renderOneFrame();
        }
        f.strokeMs = median(stroke);
        f.wholeStrokeMs = median(whole);

        // The ground ray under the mouse over a 10 x 10 grid of window points, as the editor casts it.
        std::vector<double> rays;
        for (int py = 0; py < 10; ++py) {
            for (int px = 0; px < 10; ++px) {
                const Ogre::Ray ray = camera->getCameraToViewportRay((px + 0.5f) / 10, (py + 0.5f) / 10);
                MyRaycast caster(2);
                caster.setRayMask(Ogre::Flags::GROUND_OBJ);
                Ogre::Vector3 point;
                rays.push_back(medianUs(15, [&] { caster.raycastFromPoint(ray, point); }));
            }
        }
        f.rayUs = median(rays);

        // Memory: heap in use with the disc built and drawn against none (engine copies, shadow
        // copies and the driver's buffers, all in process memory on the software renderer).
        root->renderOneFrame();
        const double withDisc = heapMiB();
        ground->removeAllPlanes();
        root->renderOneFrame();
        const double without = heapMiB();
        f.discHeapMiB = withDisc - without;
        ground->last_x = ground->last_y = -1000; // no cell: the next call builds
        ground->dodajStrone(start);
        root->renderOneFrame();
        // A page's mesh: vertex buffer and index buffer, each with its system-memory copy.
        for (int level = 0; level < 3; ++level) {
            for (Strona* page : ground->lista) {
                if (page->level != level)
                    continue;
                Ogre::MeshPtr mesh = page->p0->getMesh();
                size_t bytes = 0;
                for (unsigned short b = 0; b < mesh->sharedVertexData->vertexBufferBinding->getBufferCount(); ++b) {
                    if (mesh->sharedVertexData->vertexBufferBinding->isBufferBound(b))
                        bytes += mesh->sharedVertexData->vertexBufferBinding->getBuffer(b)->getSizeInBytes();
                }
                bytes += mesh->getSubMesh(0)->indexData->indexBuffer->getSizeInBytes();
                f.pageKiB[level] = 2.0 * bytes / 1024.0;
                break;
            }
        }
    }
    // Frame times: blocks of frames on coarse and full pages in turn, so that the machine's other
    // load weighs on both alike. Two views: the editor's start view, and the camera 1200 east of
    // and 700 above the player start looking at it with the disc around the player (every full and
    // half page in sight; an earlier figure of this benchmark).
    struct FrameView {
        Ogre::Vector3 eye, target, discCentre;
    };
    const Ogre::Vector3 player(100, 0, 350);
    MyRaycast down(5);
    down.setRayMask(Ogre::Flags::GROUND_OBJ);
    Ogre::Vector3 feet = player;
    ground->removeAllPlanes();
    ground->last_x = ground->last_y = -1000;
    ground->dodajStrone(player);
    down.raycastFromPoint(player + Ogre::Vector3(0, 10000, 0), Ogre::Vector3::NEGATIVE_UNIT_Y, feet);
    const FrameView views[2] = {{start, Ogre::Vector3::ZERO, start}, {feet + Ogre::Vector3(1200, 700, 0), feet, player}};
    // Coarse and full frames of one view in interleaved blocks: medians of wall and CPU time.
    auto interleaved = [&](const FrameView& view, double wall[2], double cpuMs[2]) {
        ground->removeAllPlanes();
        ground->last_x = ground->last_y = -1000;
        ground->dodajStrone(view.discCentre);
        cameraNode->setPosition(view.eye);
        cameraNode->lookAt(view.target, Ogre::Node::TS_WORLD);
        std::vector<double> frames[2], cpu[2];
        for (int round = 0; round < 6; ++round) {
            for (int d = 0; d < 2; ++d) {
                ground->setGroundDetail(details[d]);
                for (int i = 0; i < 3; ++i)
                    root->renderOneFrame();
                for (int i = 0; i < 8; ++i) {
                    double w = 0;
                    cpu[d].push_back(bench::processCpuMs([&] { w = wallMs([&] { root->renderOneFrame(); }); }));
                    frames[d].push_back(w);
                }
            }
        }
        for (int d = 0; d < 2; ++d) {
            wall[d] = median(frames[d]);
            cpuMs[d] = median(cpu[d]);
        }
    };
    double frameMs[3][2], frameCpuMs[3][2];
    for (int v = 0; v < 2; ++v)
        interleaved(views[v], frameMs[v], frameCpuMs[v]);
    // The start view as the editor draws it: its texture shadows and "blur" compositor, and the
    // default scene's sun, ambient colour, fog, objects, lamps and figures (the scene file's sun
    // takes the place of this benchmark's).
    scene->destroyLight("Sun");
    engine.editorRendering();
    engine.loadDefaultScene();
    interleaved(views[0], frameMs[2], frameCpuMs[2]);
    figures[0].frameMs = frameMs[0][0];
    figures[1].frameMs = frameMs[0][1];
    ground->setGroundDetail(Ogre::Stronicowanie::DETAIL_FULL);

    const Figures& c = figures[0];
    const Figures& f = figures[1];
    std::printf("bench_detail (RenderSystem_GL, 1024x768 window, default world's start view, medians)\n");
    std::printf("  %-46s %12s %12s %8s\n", "", "coarse", "full", "ratio");
    std::printf("  %-46s %12s %9d/%d/%d\n", "pages full / half / coarse grid", "0/0/69", f.pages[0], f.pages[1], f.pages[2]);
    std::printf("  %-46s %9.2f ms %9.2f ms %7.2fx (target < 1.3x)%s\n", "start view frame time", c.frameMs, f.frameMs,
                f.frameMs / c.frameMs, f.frameMs / c.frameMs < 1.3 ? "" : "  MISSED");
    std::printf("  %-46s %8.1f fps %8.1f fps\n", "start view frame rate", 1000 / c.frameMs, 1000 / f.frameMs);
    std::printf("  %-46s %9.2f ms %9.2f ms %7.2fx\n", "start view frame CPU time (all threads)", frameCpuMs[0][0],
                frameCpuMs[0][1], frameCpuMs[0][1] / frameCpuMs[0][0]);
    std::printf("  %-46s %9.2f ms %9.2f ms %7.2fx\n", "start view as the editor draws it (scene, shadows,",
                frameMs[2][0], frameMs[2][1], frameMs[2][1] / frameMs[2][0]);
    std::printf("  %-46s %9.2f ms %9.2f ms %7.2fx\n", "  compositor); CPU time (all threads)", frameCpuMs[2][0],
                frameCpuMs[2][1], frameCpuMs[2][1] / frameCpuMs[2][0]);
    std::printf("  %-46s %9.2f ms %9.2f ms %7.2fx\n", "frame time, player start from 1200 E / 700 up",
                frameMs[1][0], frameMs[1][1], frameMs[1][1] / frameMs[1][0]);
    std::printf("  %-46s %9.2f ms %9.2f ms %7.2fx\n", "the same, CPU time (all threads)", frameCpuMs[1][0],
                frameCpuMs[1][1], frameCpuMs[1][1] / frameCpuMs[1][0]);
    std::printf("  %-46s %12zu %12zu %7.2fx\n", "triangles drawn (both passes)", c.triangles, f.triangles,
                double(f.triangles) / double(c.triangles));
    std::printf("  %-46s %9.1f ms %9.1f ms %7.2fx\n", "start disc built and drawn", c.discMs, f.discMs, f.discMs / c.discMs);
    std::printf("  %-46s %9.3f ms %9.3f ms %7.2fx (target < 0.1 ms)%s\n", "radius-10 stroke to refreshed pages", c.strokeMs,
                f.strokeMs, f.strokeMs / c.strokeMs, f.strokeMs < 0.1 ? "" : "  MISSED");
    std::printf("  %-46s %9.3f ms %9.3f ms\n", "  the same, nine pages rebuilt whole", c.wholeStrokeMs, f.wholeStrokeMs);
    // Before the full-detail pages a mouse ray took 4.1 us (median, coarse pages, box query).
    std::printf("  %-46s %9.1f us %9.1f us %7.2fx (target: no slower than before full detail, 4.1 us)%s\n",
                "ground ray under the mouse", c.rayUs, f.rayUs, f.rayUs / c.rayUs, f.rayUs <= 4.1 ? "" : "  MISSED");
    std::printf("  %-46s %8.0f KiB %8.0f KiB (half %.0f KiB)\n", "page mesh, GPU + system copies", c.pageKiB[2],
                f.pageKiB[0], f.pageKiB[1]);
    std::printf("  %-46s %8.1f MiB %8.1f MiB\n", "start disc, heap in use", c.discHeapMiB, f.discHeapMiB);
    return 0;
}
