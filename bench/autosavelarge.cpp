// The autosave of a large world: on an 8193 x 8193 world (a relief and painting made here, in a
// temporary world folder), 100 strokes here and there (half raising the ground, half painting),
// then the frame that starts the autosave against a plain frame, the bytes it writes and the time
// until they are on disk; then 100 more strokes and the autosave that adds them to the first.
// Runs a RenderSystem_GL window; nothing is drawn but the empty scene, so the frames are the
// autosave's cost.
#include "BenchSupport.h"
#include "TestEngine.h"

#include "Autosaver.h"
#include "DotSceneSaver.h"
#include "EditHistory.h"
#include "GroundBrush.h"
#include "HeightsEdit.h"
#include "LayerPixelsEdit.h"
#include "LayersTextures.h"
#include "Terrain.h"
#include "World.h"

#include <Ogre.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using bench::median;
using bench::wallMs;

namespace {

// The using-declaration makes addProjectMedia reachable from outside GlEngine. It is called on the
// type, so no second engine is built beside the GlBench one.
struct ProjectMedia : testsupport::GlEngine {
    using GlEngine::addProjectMedia;
};

// 100 strokes of radius 10 at random places, each one history step as the brush records it.
void strokes(World& world, EditHistory& history, std::mt19937& random)
{
    const long r = 10;
    // Both ends of the distribution are inclusive, so the square from c - r to c + r stays on the
    // map: at width 8193 cx runs from 10 to 8182, and cx + r reaches 8192 at most, the last index.
    std::uniform_int_distribution<long> x(r, world.width() - r - 1), y(r, world.height() - r - 1);
    for (int i = 0; i < 100; ++i) {
        const long cx = x(random), cy = y(random);
        if (i % 2 == 0) {
            // The edit is opened before the brush touches the ground and finished after the
            // world's notice, so the whole stroke lies between the two. All three get the same
            // square; a brush reaching beyond it would change ground that neither the edit nor the
            // notice covers.
            std::unique_ptr<HeightsEdit> edit(
                new HeightsEdit("height stroke", world.terrain(), cx - r, cy - r, cx + r, cy + r, &world));
            GroundBrush::raise(*world.terrain(), cx, cy, r, 30);
            world.changed({cx - r, cy - r, cx + r, cy + r}, World::HEIGHTS);
            // Ownership passes to the history only when finish() returns true; otherwise the edit
            // is destroyed at the end of this branch and leaves no history step.
            if (edit->finish())
                history.record(std::move(edit));
        } else {
            std::unique_ptr<LayerPixelsEdit> edit(
                new LayerPixelsEdit("paint stroke", &world.layers()->map, cx - r, cy - r, cx + r, cy + r, &world));
            GroundBrush::paint(world.layers()->map, nullptr, world.groundLayers().size(), 2, cx, cy, r, 40);
            world.changed({cx - r, cy - r, cx + r, cy + r}, World::LAYERS);
            if (edit->finish())
                history.record(std::move(edit));
        }
    }
}

} // namespace

int main()
{
    bench::GlBench engine("autosavelarge", 800, 600);
    const long side = 8193;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-autosavelarge-" + std::to_string(::getpid()));
    const std::filesystem::path media = folder / "Media";
    bench::writeWorld(media.string(), side);
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    // The last two arguments are Ogre's recursive and readOnly flags; with readOnly off the folder
    // can also be written through the resource system.
    groups.addResourceLocation(media.string(), "FileSystem", "General", false, false);
    ProjectMedia::addProjectMedia();
    // Comes after both sets of locations are added, since Ogre parses the scripts of the locations
    // it knows at this point.
    groups.initialiseAllResourceGroups();

    int failed = 0;
    {
        // This block ends before the folder is removed below. Locals die in reverse order, so the
        // autosaver goes before the history, scene saver and world attached to it.
        World world;
        world.load("mapa.bin", "terrain.png");
        Ogre::DotSceneSaver scene(engine.scene);
        EditHistory history;
        Autosaver autosaver(media.string(), 1.0, (folder / "state").string());
        autosaver.attach(&world, &scene, &history);
        Ogre::Root* root = engine.root.get();

        // Set anew by each call of frame, which returns only the wall time, so it must be read
        // before the next frame runs.
        double tickCpu = 0;
        const double frameSeconds = 1.0 / 60;
        auto frame = [&] {
            return wallMs([&] {
                tickCpu = bench::threadCpuMs([&] { autosaver.tick(frameSeconds); });
                root->renderOneFrame();
            });
        };
        // The fixed seed repeats the same strokes on each run with the same library; one generator
        // serves both rounds, so the second continues the sequence instead of repeating the
        // first's places.
        std::mt19937 random(7);
        std::printf("bench_autosavelarge (8193 x 8193 world, autosave after 100 strokes of radius 10, RenderSystem_GL, "
                    "frames of an empty scene)\n");
        // Both rounds share the world, history and autosaver, which is what lets the second build
        // on the first. The text is only a label; lastAdded() reports which way the autosave went.
        for (const char* kind : {"first after the world was read", "the next, added to the first"}) {
            std::vector<double> plain;
            for (int i = 0; i < 60; ++i)
                plain.push_back(frame());
            strokes(world, history, random);
            double copyMs = 0, copyCpu = 0, worst = 0;
            int guard = 0;
            const int copies = autosaver.copiesTaken();
            // The loop ends with the frame in which the counter rises, so copyMs and copyCpu
            // belong to that frame. The guard stops it after 400 frames, about 6.7 s of ticked
            // time against an interval of 1.0.
            while (autosaver.copiesTaken() == copies && guard++ < 400) {
                const double ms = frame();
                if (autosaver.copiesTaken() != copies) {
                    copyMs = ms;
                    copyCpu = tickCpu;
                }
            }
            // The clock starts once the copying frame has returned, so that frame is not part of
            // writeMs.
            const auto t0 = std::chrono::steady_clock::now();
            while (autosaver.writing())
                worst = std::max(worst, frame());
            // Called before the clock is read and before lastAdded(), lastBytes() and
            // lastFailure() are asked about this autosave.
            autosaver.finish();
            const double writeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const double base = median(plain);
            std::printf("  %s: %s, %zu bytes written (the world: %zu bytes), written in %.0f ms\n", kind,
                        autosaver.lastAdded() ? "added" : "whole", autosaver.lastBytes(),
                        size_t(side) * size_t(side) * 6, writeMs);
            std::printf("    plain frame %.2f ms; the frame that copies the changes: %.2f ms (tick %.2f ms thread CPU); "
                        "worst frame while it writes %.2f ms\n",
                        base, copyMs, copyCpu, worst);
            bench::line("    the copying frame beyond a plain frame", std::max(0.0, copyMs - base), "ms", 4);
            // A failure does not end the run: the remaining round and the cleanup still happen,
            // and the exit status carries it.
            if (!autosaver.lastFailure().empty()) {
                std::printf("  the autosave failed: %s\n", autosaver.lastFailure().c_str());
                failed = 1;
            }
        }
    }
    groups.removeResourceLocation(media.string(), "General");
    std::filesystem::remove_all(folder);
    return failed;
}
