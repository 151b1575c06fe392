// "Save map and scene" in the background on worlds of 1000 x 1000, 4097 x 4097 and 8193 x 8193
// samples (or the sizes given; a relief and painting made here, in a temporary world folder): the
// frame that starts the save (the world frozen), the worst frame while the files are encoded and
// written on the save's thread, the time until all of them are whole and the resident memory the
// save added at most (sampled each frame); then the same save in the frame, as the editor's
// worlds' menu does it. Runs a RenderSystem_GL window; nothing is drawn but the empty scene, so
// the frames are the save's cost.
#include "BenchSupport.h"
#include "TestEngine.h"

#include "DotSceneSaver.h"
#include "LayersTextures.h"
#include "Terrain.h"
#include "World.h"
#include "WorldSave.h"

#include <Ogre.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using bench::wallMs;

namespace {

// Reaches the test fixture's media registration (the project's folders without the seed world).
struct ProjectMedia : testsupport::GlEngine {
    using GlEngine::addProjectMedia;
};

} // namespace

int main(int argc, char** argv)
{
    bench::GlBench engine("save", 800, 600);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench-save-" + std::to_string(::getpid()));
    std::printf("bench_save (background \"Save map and scene\", RenderSystem_GL, frames of an empty scene)\n");
    std::printf("  %-11s %12s %12s %12s %12s %12s %10s %10s\n", "world", "start frame", "copy frame", "worst frame",
                "until whole", "in frame", "files", "+resident");
    std::printf("  %-11s %12s %12s %12s %12s %12s %10s %10s\n", "", "ms", "ms", "ms", "s", "s", "MiB", "MiB");
    bool first = true;
    double largestWorst = 0;
    // The sizes given on the command line ("bench_save 16385"), else the three.
    std::vector<long> sides = {1000L, 4097L, 8193L};
    if (argc > 1) {
        sides.clear();
        for (int i = 1; i < argc; ++i)
            sides.push_back(std::atol(argv[i]));
    }
    for (long side : sides) {
        const std::filesystem::path media = folder / std::to_string(side) / "Media";
        bench::writeWorld(media, side);
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        // The world's Media/ first in "General": the save writes into the first folder.
        groups.addResourceLocation(media.string(), "FileSystem", "General", false, false);
        if (first)
            ProjectMedia::addProjectMedia();
        first = false;
        groups.initialiseAllResourceGroups();
        {
            World world;
            world.load("mapa.bin", "terrain.png");
            Ogre::DotSceneSaver scene(engine.scene);
            WorldSave save(&world, &scene);
            engine.root->renderOneFrame();

            // In the background: the frame that starts it, then frames (the one that copies the
            // world among them, as the editor's GUI collects the save each frame) until the files
            // are whole.
            WorldSave::Result result;
            double worst = 0, copyMs = 0;
            const double residentBefore = bench::residentMiB();
            double residentMost = residentBefore;
            const double startMs = wallMs([&] { save.start(); });
            const double wholeMs = wallMs([&] {
                for (bool done = false; !done;) {
                    const bool copied = save.copied();
                    const double frame = wallMs([&] {
                        done = save.collect(result);
                        engine.root->renderOneFrame();
                    });
                    if (!copied && save.copied())
                        copyMs = frame;
                    worst = std::max(worst, frame);
                    residentMost = std::max(residentMost, bench::residentMiB());
                }
            });
            if (!result.saved) {
                std::printf("  %ld: the save failed: %s\n", side, result.failures.empty() ? "?" : result.failures[0].c_str());
                return 1;
            }
            double bytes = 0;
            for (const char* name : {"mapa.bin", "terrain.png", "scene.xml"})
                bytes += double(std::filesystem::file_size(media / name));
            // The same save before returning, as "Save" of the worlds' menu does it.
            const double inFrameMs = wallMs([&] { save.save(); });
            std::printf("  %-11s %12.1f %12.1f %12.1f %12.2f %12.2f %10.1f %10.1f\n",
                        (std::to_string(side) + "x" + std::to_string(side)).c_str(), startMs, copyMs, worst,
                        (startMs + wholeMs) / 1000, inFrameMs / 1000, bytes / (1024 * 1024), residentMost - residentBefore);
            std::fflush(stdout);
            largestWorst = std::max(startMs, worst);
        }
        groups.removeResourceLocation(media.string(), "General");
        std::filesystem::remove_all(folder / std::to_string(side));
    }
    bench::line("the largest world: the longest frame while it saves", largestWorst, "ms", 100);
    std::filesystem::remove_all(folder);
    return 0;
}
