// World size figures: worlds of 1000 x 1000, 4097 x 4097 and 8193 x 8193 samples with the same
// relief around the start (hills and a gentle noise made here, written to a temporary world
// folder as mapa.bin and terrain.png), each measured in a fresh process so that it starts with a
// cold engine and its own resident memory: the time from before World::load to after the first
// frame with the page disc around the player start (100, 0, 350) built and drawn, and of that the
// files' reading (World::load); a radius-10 height stroke to refreshed pages at points of the
// start disc; the ground ray under the mouse from the edit camera at (500, 500, 500) over a
// 10 x 10 grid of window points; and the resident memory the world and its first frame add to
// the engine, against the world's own bytes (2 bytes a height, the layer pixels as decoded). The
// bigger worlds' figures are set against the 1000 x 1000 ones. Runs RenderSystem_GL windows
// under X; the parent process writes the worlds, runs one child per size and prints the table.
#include "BenchSupport.h"
#include "TestEngine.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "LayersTextures.h"
#include "MyRaycast.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "World.h"

#include <Ogre.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using bench::median;
using bench::residentMiB;
using bench::wallMs;

namespace {

const long SIDES[] = {1000, 4097, 8193};
const Ogre::Vector3 PLAYER_START(100, 0, 350);
const Ogre::Vector3 EDIT_CAMERA(500, 500, 500);
const int WINDOW_W = 1024, WINDOW_H = 768;

// Reaches the test fixture's media registration (the project's folders without the seed world).
struct ProjectMedia : testsupport::GlEngine {
    using GlEngine::addProjectMedia;
};

// What a child process measures, in the order it prints them.
struct Figures {
    double startMs, loadMs, buildMs, drawMs, strokeMs, rayUs;
    double rssBefore, rssLoaded, rssAfter, worldMiB, peakMiB, pages, rayHits;
    double pngReadMs, pngFileMiB, pngCheckMs, pngDecodeMs, decodePeakMiB, decodeKeptMiB, heightsMs;
    double rebuildMs, redrawMs;
};
const int FIGURE_COUNT = sizeof(Figures) / sizeof(double);

// The process's peak resident memory (VmHWM), in MiB.
double peakResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
    }
    return 0;
}

double medianUs(int runs, const std::function<void()>& work)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(wallMs(work) * 1000);
    return median(t);
}

// --- The relief ------------------------------------------------------------------------------

uint32_t hash(int32_t x, int32_t y)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Smooth value noise in -1..1 with lattice cells of `period` samples.
float valueNoise(long x, long y, int period)
{
    const long cx = (x >= 0 ? x : x - period + 1) / period, cy = (y >= 0 ? y : y - period + 1) / period;
    float fx = float(x - cx * period) / period, fy = float(y - cy * period) / period;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [](long i, long j) { return float(hash(int32_t(i), int32_t(j)) & 0xffff) / 32767.5f - 1; };
    const float a = at(cx, cy), b = at(cx + 1, cy), c = at(cx, cy + 1), d = at(cx + 1, cy + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

struct Hill {
    double column, row, radius, height; // column and row from the world's centre, in samples
};

// Heights of a side x side world: the same hills and noise around the centre (the start) in
// every size, and a few broad hills spread over the whole world.
std::vector<int16_t> makeHeights(long side)
{
    std::vector<Hill> hills = {{30, 60, 40, 450},    {-70, -20, 60, 300}, {120, -90, 80, 600},
                               {-150, 160, 50, 250}, {60, -160, 70, -150}, {-300, -250, 120, 350}};
    for (int k = 0; k < 8; ++k) {
        const double fx = (hash(k, 1) % 1000) / 1000.0 - 0.5, fy = (hash(k, 2) % 1000) / 1000.0 - 0.5;
        hills.push_back({fx * side, fy * side, side / 12.0, 250.0 + hash(k, 3) % 300});
    }
    std::vector<float> relief(size_t(side) * side, 60.0f);
    std::vector<float> across(side), down(side);
    // A Gaussian hill is a product of one curve across and one down.
    for (const Hill& hill : hills) {
        for (long i = 0; i < side; ++i) {
            const double d = (i - side / 2 - hill.column) / hill.radius;
            across[i] = float(std::exp(-d * d));
            const double e = (i - side / 2 - hill.row) / hill.radius;
            down[i] = float(hill.height * std::exp(-e * e));
        }
        for (long y = 0; y < side; ++y) {
            if (std::fabs(down[y]) < 0.01f)
                continue;
            float* row = &relief[size_t(y) * side];
            for (long x = 0; x < side; ++x)
                row[x] += down[y] * across[x];
        }
    }
    std::vector<int16_t> heights(relief.size());
    for (long y = 0; y < side; ++y) {
        for (long x = 0; x < side; ++x) {
            const long cx = x - side / 2, cy = y - side / 2;
            const float h = relief[size_t(y) * side + x] + 12 * valueNoise(cx, cy, 32) + 4 * valueNoise(cx, cy, 8);
            heights[size_t(y) * side + x] = int16_t(std::lround(std::max(-32768.0f, std::min(32767.0f, h))));
        }
    }
    return heights;
}

// Writes the world's Media/ folder: mapa.bin (little-endian, as the samples sit in memory here)
// and terrain.png, 8-bit RGB. Layer 1 (red) covers the ground, layer 2 (green) the hill tops; a
// few bits of per-pixel grain in red keep the image about as compressible as a painted one.
void writeWorld(long side, const std::string& media)
{
    bench::writeWorld(media, side, makeHeights(side), [side](long x, long y, int h, unsigned char* p) {
        const int green = std::max(0, std::min(200, (h - 350) * 2));
        const int grain = int(hash(int32_t(x - side / 2), int32_t(y - side / 2)) & 7);
        p[0] = Ogre::uchar(255 - green - grain);
        p[1] = Ogre::uchar(green);
        p[2] = 0;
    });
}

// --- One size, in its own process ----------------------------------------------------------

int measure(long side, const std::string& media)
{
    bench::GlBench engine("worldsize", WINDOW_W, WINDOW_H);
    Ogre::SceneManager* scene = engine.scene;
    Ogre::Root* root = engine.root.get();
    engine.addDefaultLight();
    // The editor's camera: at (500, 500, 500) looking at the origin, near 25, far 5000.
    Ogre::Camera* camera = engine.camera;
    Ogre::SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode();
    cameraNode->attachObject(camera);
    cameraNode->setPosition(EDIT_CAMERA);
    cameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
    camera->setNearClipDistance(25);
    camera->setFarClipDistance(5000);
    camera->setAspectRatio(float(WINDOW_W) / WINDOW_H);
    // The project's media and this world's folder as the working folder's Media/.
    ProjectMedia::addProjectMedia();
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(media, "FileSystem", "General");
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    Ogre::SceneNode* kafle = engine.createMapNode();
    // An empty frame first: the window and the driver are up before the clock, as the editor has
    // drawn its load screen before it reads the world.
    root->renderOneFrame();
    // PRELOAD_SHARED=1 loads the pages' shared programs and ground textures before the clock (the
    // editor loads them with its first disc), to see the start without them.
    if (std::getenv("PRELOAD_SHARED")) {
        Ogre::HighLevelGpuProgramManager::getSingleton().getByName("TerrainVP", "General")->load();
        Ogre::HighLevelGpuProgramManager::getSingleton().getByName("TerrainFP", "General")->load();
        for (const char* name : {"Dirt.jpg", "terr_rock6.jpg", "grass_1024.jpg"})
            Ogre::TextureManager::getSingleton().load(name, "General");
    }

    Figures f{};
    f.rssBefore = residentMiB();
    World world;
    std::unique_ptr<Ogre::Stronicowanie> ground;
    f.startMs = wallMs([&] {
        f.loadMs = wallMs([&] { world.load("mapa.bin", "terrain.png"); });
        f.rssLoaded = residentMiB();
        f.buildMs = wallMs([&] {
            ground = std::make_unique<Ogre::Stronicowanie>(kafle, &world);
            ground->setAmbient(scene->getAmbientLight());
            DataConnectSing::getSingleton()->getDataConnector()->ground = ground.get();
            ground->dodajStrone(PLAYER_START);
        });
        f.drawMs = wallMs([&] { root->renderOneFrame(); });
    });
    f.rssAfter = residentMiB();
    f.peakMiB = peakResidentMiB();
    f.worldMiB = (2.0 * world.width() * world.height() + world.layers()->map.getSize()) / (1024.0 * 1024.0);
    f.pages = double(ground->lista.size());
    if (world.width() != side || world.height() != side)
        std::fprintf(stderr, "bench_worldsize: the world read is %ld x %ld, not %ld x %ld\n", world.width(),
                     world.height(), side, side);

    // Radius-10 height strokes at 20 points of the start disc (a spiral out to 3000 from the
    // start), 10 at each, raise and lower in turn (the relief comes back), each with the world's
    // notice on which the pages rewrite the vertices around it.
    std::vector<double> strokes;
    for (int run = 0; run < 200; ++run) {
        const int k = run / 10;
        const float angle = 2.4f * k, distance = 675 * std::sqrt(float(k + 1));
        const Ogre::Vector2 at = ground->getPixeltoVertexCoords(PLAYER_START.x + distance * std::cos(angle),
                                                                PLAYER_START.z + distance * std::sin(angle));
        const long c = long(at.x), r = long(at.y);
        strokes.push_back(wallMs([&] {
            ground->drawCircle(c, r, 10, run % 2 ? -34 : 34);
            world.changed({c - 10, r - 10, c + 10, r + 10}, World::HEIGHTS);
        }));
        if (run % 20 == 0)
            root->renderOneFrame();
    }
    f.strokeMs = median(strokes);
    root->renderOneFrame();

    // The ground ray under the mouse over a 10 x 10 grid of window points, as the editor casts it.
    std::vector<double> rays;
    for (int py = 0; py < 10; ++py) {
        for (int px = 0; px < 10; ++px) {
            const Ogre::Ray ray = camera->getCameraToViewportRay((px + 0.5f) / 10, (py + 0.5f) / 10);
            MyRaycast caster(2);
            caster.setRayMask(Ogre::Flags::GROUND_OBJ);
            Ogre::Vector3 point;
            f.rayHits += caster.raycastFromPoint(ray, point);
            rays.push_back(medianUs(15, [&] { caster.raycastFromPoint(ray, point); }));
        }
    }
    f.rayUs = median(rays);

    // Where the start goes, once the figures above are taken: the disc built again and drawn on a
    // warm engine, and World::load's parts one by one (files now in the page cache, as they were
    // for the start).
    std::vector<double> rebuild, redraw;
    for (int run = 0; run < 5; ++run) {
        ground->removeAllPlanes();
        ground->last_x = ground->last_y = -1000; // no cell: the next call builds
        root->renderOneFrame();
        rebuild.push_back(wallMs([&] { ground->dodajStrone(PLAYER_START); }));
        redraw.push_back(wallMs([&] { root->renderOneFrame(); }));
    }
    f.rebuildMs = median(rebuild);
    f.redrawMs = median(redraw);
    {
        std::string bytes;
        f.pngReadMs = wallMs([&] {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            Ogre::DataStreamPtr file =
                Ogre::ResourceGroupManager::getSingleton().openResource("terrain.png", "General", true);
#pragma GCC diagnostic pop
            bytes = file->getAsString();
            file->close();
        });
        f.pngFileMiB = bytes.size() / (1024.0 * 1024.0);
        f.pngCheckMs = wallMs([&] { LayersTextures::checkPng(bytes); });
        bytes = std::string();
        // The editor's reading of the layer image (the file read as it is decoded, row by row into
        // the weights) and its working memory: the peak is reset (Linux's clear_refs) just before it.
        std::unique_ptr<LayersTextures> decoded;
        const double before = residentMiB();
        std::ofstream("/proc/self/clear_refs") << "5";
        f.pngDecodeMs = wallMs([&] { decoded.reset(new LayersTextures("terrain.png")); });
        f.decodePeakMiB = peakResidentMiB() - before;
        f.decodeKeptMiB = residentMiB() - before;
    }
    {
        Terrain heights;
        f.heightsMs = wallMs([&] { heights.loadTerrainData("mapa.bin", side, side); });
    }

    double values[FIGURE_COUNT];
    std::memcpy(values, &f, sizeof values);
    std::printf("worldsize-figures");
    for (double value : values)
        std::printf(" %.9g", value);
    std::printf("\n");
    std::fflush(stdout);

    DataConnectSing::getSingleton()->getDataConnector()->ground = nullptr;
    ground.reset();
    return 0;
}

// --- The parent: worlds, children, table ---------------------------------------------------

struct Run {
    long side;
    bool ok = false;
    std::string failure;
    double writeS = 0;
    Figures f{};
};

Run runSize(long side, const std::string& folder, const bench::ChildRuns& children)
{
    Run run;
    run.side = side;
    const std::string media = folder + "/" + std::to_string(side) + "/Media";
    std::filesystem::create_directories(media);
    try {
        run.writeS = wallMs([&] { writeWorld(side, media); }) / 1000;
    } catch (const std::exception& e) {
        run.failure = std::string("could not write the world: ") + e.what();
        return run;
    }
    double values[FIGURE_COUNT];
    run.ok = children.measure("--measure " + std::to_string(side) + " '" + media + "'", "worldsize-figures", values,
                              FIGURE_COUNT, run.failure);
    std::filesystem::remove_all(folder + "/" + std::to_string(side));
    if (run.ok)
        std::memcpy(&run.f, values, sizeof values);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--measure") {
        try {
            return measure(std::atol(argv[2]), argv[3]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_worldsize %s: %s\n", argv[2], e.what());
            return 1;
        }
    }
    const bench::ChildRuns children("worldsize");
    const std::string& folder = children.folder();

    // The sizes given on the command line ("bench_worldsize 1000 16385"), else the three.
    std::vector<long> sides(std::begin(SIDES), std::end(SIDES));
    if (argc > 1) {
        sides.clear();
        for (int i = 1; i < argc; ++i)
            sides.push_back(std::atol(argv[i]));
    }
    std::vector<Run> runs;
    for (long side : sides)
        runs.push_back(runSize(side, folder, children));

    std::printf("bench_worldsize (RenderSystem_GL, %dx%d window, a fresh process per world, medians)\n", WINDOW_W,
                WINDOW_H);
    std::printf("  %-11s %8s %8s %8s %8s %8s %7s %9s %8s %8s %8s %8s\n", "world", "start", "read", "pages", "draw",
                "stroke", "ray", "resident", "+start", "+read", "world's", "peak");
    std::printf("  %-11s %8s %8s %8s %8s %8s %7s %9s %8s %8s %8s %8s\n", "", "ms", "ms", "ms", "ms", "ms", "us", "MiB",
                "MiB", "MiB", "MiB", "MiB");
    for (const Run& r : runs) {
        const std::string name = std::to_string(r.side) + " x " + std::to_string(r.side);
        if (!r.ok) {
            std::printf("  %-11s %s\n", name.c_str(), r.failure.c_str());
            continue;
        }
        const Figures& f = r.f;
        std::printf("  %-11s %8.1f %8.1f %8.1f %8.1f %8.3f %7.2f %9.1f %8.1f %8.1f %8.1f %8.1f\n", name.c_str(),
                    f.startMs, f.loadMs, f.buildMs, f.drawMs, f.strokeMs, f.rayUs, f.rssAfter, f.rssAfter - f.rssBefore,
                    f.rssLoaded - f.rssBefore, f.worldMiB, f.peakMiB);
    }
    std::printf("  start: before World::load to after the first frame with the %g-page start disc, made of read\n"
                "  (World::load), pages (the disc built, the first in the process) and draw (the first frame);\n"
                "  resident: the whole process after that frame; +start: what the start added to the engine with\n"
                "  its window, +read: what World::load added; world's: heights 2 bytes a sample + layer pixels as\n"
                "  decoded; peak: the process's highest resident up to the first frame; ray: %g of the 100 rays hit\n",
                runs[0].ok ? runs[0].f.pages : 0.0, runs[0].ok ? runs[0].f.rayHits : 0.0);
    std::printf("  where the time goes (taken after the figures, files in the page cache):\n");
    for (const Run& r : runs) {
        if (!r.ok)
            continue;
        const Figures& f = r.f;
        std::printf("    %5ld: PNG of %.1f MiB read %.1f ms, checked %.2f ms, read and decoded into the weights\n"
                    "           %.1f ms (resident up to +%.0f MiB while decoding, +%.0f MiB kept); heightmap read\n"
                    "           %.1f ms; disc rebuilt %.1f ms and drawn %.1f ms on a warm engine; world written in %.1f s\n",
                    r.side, f.pngFileMiB, f.pngReadMs, f.pngCheckMs, f.pngDecodeMs, f.decodePeakMiB, f.decodeKeptMiB,
                    f.heightsMs, f.rebuildMs, f.redrawMs, r.writeS);
    }

    // Each world's memory against its own bytes, and the bigger worlds against the 1000 x 1000 one.
    const Run& base = runs[0];
    char what[160];
    for (const Run& r : runs) {
        const std::string name = std::to_string(r.side) + " x " + std::to_string(r.side);
        if (!r.ok) {
            std::printf("  %s: no figures (%s)\n", name.c_str(), r.failure.c_str());
            continue;
        }
        const Figures& f = r.f;
        std::printf("  %s (ratio to its target):\n", name.c_str());
        if (r.side != base.side && base.ok) {
            const double startTarget = 1.5 * base.f.startMs + f.loadMs;
            std::snprintf(what, sizeof what, "start to the first frame (%.2fx; 1.5 x %.0f + read %.0f)",
                          f.startMs / startTarget, base.f.startMs, f.loadMs);
            bench::line(what, f.startMs, "ms", startTarget);
            std::snprintf(what, sizeof what, "radius-10 stroke to refreshed pages (%.2fx; 1.2 x 1000's)",
                          f.strokeMs / (1.2 * base.f.strokeMs));
            bench::line(what, f.strokeMs, "ms", 1.2 * base.f.strokeMs);
            std::snprintf(what, sizeof what, "ground ray under the mouse (%.2fx; 1.2 x 1000's)",
                          f.rayUs / (1.2 * base.f.rayUs));
            bench::line(what, f.rayUs, "us", 1.2 * base.f.rayUs);
        }
        const double added = f.rssAfter - f.rssBefore;
        std::snprintf(what, sizeof what, "resident added by the start (%.2fx; world's %.1f + 40)",
                      added / (f.worldMiB + 40), f.worldMiB);
        bench::line(what, added, "MiB", f.worldMiB + 40);
        std::printf("  %-58s %10.1f MiB  (%.2fx of world's + 40; the engine with its window %.1f MiB)\n",
                    "  resident, whole process", f.rssAfter, f.rssAfter / (f.worldMiB + 40), f.rssBefore);
    }
    return 0;
}
