// A fast flight over the pages: the edit camera flies straight across an 8193 x 8193 world and a
// 1000 x 1000 one at the fast speed (Left Shift: twenty times the camera's top speed), 300 frames,
// diagonally so that it crosses cells in x and in z, with the ground ray under the mouse cast every
// frame as the brush modes cast it. Each frame is timed whole (paging, the ray, the draw) and the
// paging alone (the page manager's call, which takes finished pages and builds on a cell change,
// and the ray's settling of pages still waiting). Both the page builder's thread and the
// synchronous build (the builder turned off) are flown, each world and way in a fresh process.
// The worlds (relief and layer image made here) are written to a temporary folder by the parent.
// Runs RenderSystem_GL windows under X.
#include "BenchSupport.h"
#include "TestEngine.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "MyRaycast.h"
#include "SdkCameraMan.h"
#include "Stronicowanie.h"
#include "World.h"

#include <Ogre.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using bench::median;
using bench::percentile;
using bench::wallMs;

namespace {

const long SIDES[] = {8193, 1000};
const int FRAMES = 300;
// The step of a frame at 40 frames a second.
const double FRAME_SECONDS = 1.0 / 40;
// Left Shift flies twenty times the camera's top speed.
const double FAST_FACTOR = 20;
const double PAGING_TARGET_MS = 8;
const int WINDOW_W = 1024, WINDOW_H = 768;

struct ProjectMedia : testsupport::GlEngine {
    using GlEngine::addProjectMedia;
};

struct Figures {
    double frameMedian, frameP90, frameWorst;
    double pagingMedian, pagingP90, pagingWorst;
    double crossings, pagesAtEnd, waitingAtEnd, waitingMost, settled, speed, distance;
    // The frame of the worst paging: its paging's CPU time, whether it crossed a cell, and how many
    // pages its ray made exact.
    double worstCpu, worstCrossed, worstSettled;
    double pagingCpuWorst;
};
const int FIGURE_COUNT = sizeof(Figures) / sizeof(double);

// Rolling hills of a few hundred units and a rougher grain on top, the same around the world's
// middle whatever its size.
std::vector<int16_t> relief(long side)
{
    std::vector<int16_t> heights(size_t(side) * size_t(side));
    for (long y = 0; y < side; ++y) {
        for (long x = 0; x < side; ++x) {
            const double cx = double(x - side / 2), cy = double(y - side / 2);
            const uint32_t grain = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u);
            const double h = 160 + 110 * std::sin(cx / 83) * std::cos(cy / 117) + 35 * std::sin((cx + cy) / 29) +
                             double(grain % 9);
            heights[size_t(y) * size_t(side) + size_t(x)] = int16_t(std::lround(h));
        }
    }
    return heights;
}

void writeWorld(long side, const std::string& media)
{
    // Layer 1 on the low ground, layer 2 on the high, layer 3 between.
    bench::writeWorld(media, side, relief(side), [](long, long, int h, unsigned char* p) {
        p[0] = Ogre::uchar(h < 140 ? 255 : 0);
        p[1] = Ogre::uchar(h > 220 ? 255 : 0);
        p[2] = Ogre::uchar(h >= 140 && h <= 220 ? 255 : 0);
    });
}

int measure(long side, bool background, const std::string& media)
{
    bench::GlBench engine("flight", WINDOW_W, WINDOW_H);
    Ogre::SceneManager* scene = engine.scene;
    Ogre::Root* root = engine.root.get();
    engine.addDefaultLight();
    ProjectMedia::addProjectMedia();
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(media, "FileSystem", "General");
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    Ogre::SceneNode* kafle = engine.createMapNode();

    Ogre::Camera* camera = engine.camera;
    camera->setNearClipDistance(25);
    camera->setFarClipDistance(12000);
    camera->setAspectRatio(float(WINDOW_W) / WINDOW_H);
    // The fast speed as the camera man flies it.
    OgreBites::SdkCameraMan man(camera);
    const double speed = man.getTopSpeed() * FAST_FACTOR;
    const double step = speed * FRAME_SECONDS;
    // Diagonally over the world's middle, ending as far past it as it starts before it: the
    // 1000 x 1000 world (20,000 units a side) holds the whole flight.
    const Ogre::Vector3 direction = Ogre::Vector3(1, 0, 1).normalisedCopy();
    const double distance = step * FRAMES;
    Ogre::Vector3 eye = Ogre::Vector3::ZERO - direction * Ogre::Real(distance / 2) + Ogre::Vector3(0, 500, 0);
    camera->setPosition(eye);
    camera->lookAt(eye + direction * 1000 + Ogre::Vector3(0, -350, 0));

    World world;
    world.load("mapa.bin", "terrain.png");
    if (world.width() != side || world.height() != side)
        std::fprintf(stderr, "bench_flight: the world read is %ld x %ld, not %ld x %ld\n", world.width(), world.height(),
                     side, side);
    Ogre::Stronicowanie ground(kafle, &world);
    ground.setAmbient(scene->getAmbientLight());
    DataConnector* shared = DataConnectSing::getSingleton()->getDataConnector();
    shared->ground = &ground;
    // The start disc as the editor builds it, then its way of building from there on.
    ground.dodajStrone(eye);
    ground.setBackgroundBuilds(background);
    for (int i = 0; i < 5; ++i)
        root->renderOneFrame();

    std::vector<double> frames, paging;
    Figures f{};
    f.speed = speed;
    f.distance = distance;
    std::pair<Ogre::Real, Ogre::Real> cell(ground.last_x, ground.last_y);
    for (int frame = 0; frame < FRAMES; ++frame) {
        eye += direction * Ogre::Real(step);
        camera->setPosition(eye);
        double pagingMs = 0, pagingCpu = 0, settledNow = 0;
        frames.push_back(wallMs([&] {
            pagingCpu = bench::threadCpuMs([&] { pagingMs = wallMs([&] { ground.dodajStrone(eye); }); });
            // The ground ray under the mouse at the window's middle; what it costs beyond a cast
            // is the settling of pages it passes over.
            const size_t waiting = ground.pagesWaiting();
            const Ogre::Ray ray = camera->getCameraToViewportRay(0.5f, 0.6f);
            MyRaycast caster(2);
            caster.setRayMask(Ogre::Flags::GROUND_OBJ);
            Ogre::Vector3 hit;
            double castMs = 0;
            const double castCpu = bench::threadCpuMs([&] { castMs = wallMs([&] { caster.raycastFromPoint(ray, hit); }); });
            if (ground.pagesWaiting() < waiting) {
                settledNow = double(waiting - ground.pagesWaiting());
                f.settled += settledNow;
                pagingMs += castMs;
                pagingCpu += castCpu;
            }
            root->renderOneFrame();
        }));
        paging.push_back(pagingMs);
        f.waitingMost = std::max(f.waitingMost, double(ground.pagesWaiting()));
        const bool crossed = ground.last_x != cell.first || ground.last_y != cell.second;
        if (crossed) {
            ++f.crossings;
            cell = {ground.last_x, ground.last_y};
        }
        f.pagingCpuWorst = std::max(f.pagingCpuWorst, pagingCpu);
        if (pagingMs >= *std::max_element(paging.begin(), paging.end())) {
            f.worstCpu = pagingCpu;
            f.worstCrossed = crossed;
            f.worstSettled = settledNow;
        }
    }
    f.frameMedian = median(frames);
    f.frameP90 = percentile(frames, 0.9);
    f.frameWorst = *std::max_element(frames.begin(), frames.end());
    f.pagingMedian = median(paging);
    f.pagingP90 = percentile(paging, 0.9);
    f.pagingWorst = *std::max_element(paging.begin(), paging.end());
    f.pagesAtEnd = double(ground.lista.size());
    f.waitingAtEnd = double(ground.pagesWaiting());

    double values[FIGURE_COUNT];
    std::memcpy(values, &f, sizeof values);
    std::printf("flight-figures");
    for (double value : values)
        std::printf(" %.9g", value);
    std::printf("\n");
    std::fflush(stdout);
    shared->ground = nullptr;
    return 0;
}

struct Run {
    long side;
    bool background;
    bool ok = false;
    std::string failure;
    Figures f{};
};

Run fly(long side, bool background, const std::string& media, const bench::ChildRuns& children)
{
    Run run;
    run.side = side;
    run.background = background;
    double values[FIGURE_COUNT];
    run.ok = children.measure("--measure " + std::to_string(side) + (background ? " background '" : " synchronous '") +
                                  media + "'",
                              "flight-figures", values, FIGURE_COUNT, run.failure);
    if (run.ok)
        std::memcpy(&run.f, values, sizeof values);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--measure") {
        try {
            return measure(std::atol(argv[2]), std::string(argv[3]) == "background", argv[4]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_flight %s: %s\n", argv[2], e.what());
            return 1;
        }
    }
    const bench::ChildRuns children("flight");
    const std::string& folder = children.folder();

    std::vector<Run> runs;
    for (long side : SIDES) {
        const std::string media = folder + "/" + std::to_string(side) + "/Media";
        std::filesystem::create_directories(media);
        try {
            writeWorld(side, media);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_flight: could not write the %ld world: %s\n", side, e.what());
            return 1;
        }
        for (bool background : {true, false})
            runs.push_back(fly(side, background, media, children));
        std::filesystem::remove_all(folder + "/" + std::to_string(side));
    }

    std::printf("bench_flight (RenderSystem_GL, %dx%d window, a fresh process per world and way)\n", WINDOW_W, WINDOW_H);
    if (runs[0].ok)
        std::printf("  %d frames of %.0f units (%.0f units/s, 1/%.0f s a frame), %.0f units diagonally over the middle\n",
                    FRAMES, runs[0].f.speed * FRAME_SECONDS, runs[0].f.speed, 1 / FRAME_SECONDS, runs[0].f.distance);
    std::printf("  %-24s %27s %27s %8s %7s %7s %7s\n", "", "frame ms", "paging ms", "cells", "pages", "waiting",
                "settled");
    std::printf("  %-24s %8s %8s %9s %8s %8s %9s %8s %7s %7s %7s\n", "world, pages built", "median", "90th", "worst",
                "median", "90th", "worst", "crossed", "at end", "most", "by rays");
    for (const Run& r : runs) {
        const std::string name =
            std::to_string(r.side) + " x " + std::to_string(r.side) + (r.background ? ", thread" : ", in frame");
        if (!r.ok) {
            std::printf("  %-24s %s\n", name.c_str(), r.failure.c_str());
            continue;
        }
        const Figures& f = r.f;
        std::printf("  %-24s %8.2f %8.2f %9.2f %8.3f %8.3f %9.3f %8.0f %7.0f %7.0f %7.0f\n", name.c_str(), f.frameMedian,
                    f.frameP90, f.frameWorst, f.pagingMedian, f.pagingP90, f.pagingWorst, f.crossings, f.pagesAtEnd,
                    f.waitingMost, f.settled);
    }
    std::printf("  paging: the page manager's call of the frame (finished pages taken, pages built on a cell change)\n"
                "  and, when the mouse ray made waiting pages exact, that ray; waiting most: pages showing a stand-in;\n"
                "  settled by rays: waiting pages the mouse ray gave their exact mesh in the frame. In the frame is the\n"
                "  build as it was before the builder (coarse pages with their edge lists, which the builder's leave out)\n");
    for (const Run& r : runs) {
        if (!r.ok)
            continue;
        std::printf("  %ld x %ld, %s: worst paging frame %s a cell, its ray settled %.0f pages, its paging's CPU\n"
                    "    time %.3f ms (wall %.3f ms); the most paging CPU time of a frame %.3f ms\n",
                    r.side, r.side, r.background ? "thread" : "in frame", r.f.worstCrossed ? "crossed" : "did not cross",
                    r.f.worstSettled, r.f.worstCpu, r.f.pagingWorst, r.f.pagingCpuWorst);
    }
    for (const Run& r : runs) {
        if (!r.ok)
            continue;
        char what[120];
        std::snprintf(what, sizeof what, "worst frame's paging, %ld x %ld, %s", r.side, r.side,
                      r.background ? "builder's thread" : "built in the frame");
        bench::line(what, r.f.pagingWorst, "ms", PAGING_TARGET_MS);
    }
    return 0;
}
