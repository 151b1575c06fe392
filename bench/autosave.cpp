// Autosave figures: what a frame costs while an autosave is taken and written, against frames
// without one, on the default world (heightmap, layer map, scene with its objects) with the
// start disc of pages built. The changed blocks and the scene are copied in a frame, into a
// buffer the autosaver's thread made beforehand; writing runs on that thread while the frames
// go on. Runs a RenderSystem_GL window under X.
#include "BenchSupport.h"

#include "Autosaver.h"
#include "DotSceneLoader.h"
#include "DotSceneSaver.h"
#include "EditHistory.h"
#include "HeightsEdit.h"
#include "World.h"

#include <Ogre.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using bench::line;
using bench::median;
using bench::percentile;
using bench::wallMs;

int main()
{
    bench::GlBench engine("autosave");
    engine.scene->getRootSceneNode()->createChildSceneNode()->attachObject(engine.camera);
    engine.addWorldMedia();
    Ogre::SceneNode* kafle = engine.createMapNode();
    auto ground = engine.loadDefaultGround(kafle, false);
    Ogre::DotSceneLoader loader;
    loader.parseDotSceneFile(MEDIA_SOURCE_DIR "/seed/scene.xml", "General", engine.scene);
    Ogre::DotSceneSaver saver(engine.scene);
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    Ogre::Root* root = engine.root.get();
    for (int i = 0; i < 5; ++i)
        root->renderOneFrame();

    const std::string folder = std::filesystem::temp_directory_path() / ("bench-autosave-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    EditHistory history;
    Autosaver autosaver(folder, 1.0);
    autosaver.attach(ground->getWorld(), &saver, &history);

    // A frame as the editor's: the autosaver's tick and the drawing.
    const double frameSeconds = 1.0 / 60;
    // The tick's own cost (thread CPU: what the frame's thread spends on the autosave, apart from
    // what other processes on the machine take from it) is kept apart.
    double tickCpu = 0;
    auto frame = [&] {
        return wallMs([&] {
            tickCpu = bench::threadCpuMs([&] { autosaver.tick(frameSeconds); });
            root->renderOneFrame();
        });
    };

    std::vector<double> plain, start, writing, writes, plainTick, copyTick;
    for (int round = 0; round < 12; ++round) {
        // Frames with nothing to autosave.
        for (int i = 0; i < 30; ++i) {
            plain.push_back(frame());
            plainTick.push_back(tickCpu);
        }
        // An unsaved stroke; the frame at the end of the interval takes the copy and starts the write.
        std::unique_ptr<HeightsEdit> edit(new HeightsEdit("height stroke", ground->getTerrainPtr(), 490, 505, 520, 535, ground->getWorld()));
        ground->drawCircle(505, 520, 15, round % 2 ? 20 : -20);
        ground->getWorld()->changed({490, 505, 520, 535}, World::HEIGHTS);
        if (edit->finish())
            history.record(std::move(edit));
        int guard = 0;
        const int copies = autosaver.copiesTaken();
        while (autosaver.copiesTaken() == copies && guard++ < 200) {
            const double ms = frame();
            if (autosaver.copiesTaken() != copies) {
                start.push_back(ms);
                copyTick.push_back(tickCpu);
            }
        }
        const auto t0 = std::chrono::steady_clock::now();
        while (autosaver.writing())
            writing.push_back(frame());
        writes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        autosaver.finish();
    }
    std::filesystem::remove_all(folder);

    std::printf("bench_autosave (RenderSystem_GL, 800x600 window, default world and scene, %d autosaves, medians)\n",
                int(start.size()));
    const double base = median(plain);
    // Writes that end within the frame that started them leave no frame while they write.
    if (writing.empty())
        writing.push_back(base);
    std::printf("  frame without an autosave: median %.2f ms, p90 %.2f ms\n", base, percentile(plain, 0.9));
    std::printf("  the autosave's write on its thread: median %.1f ms, %zu bytes the last time\n", median(writes),
                autosaver.lastBytes());
    std::printf("  the autosaver's tick in a frame without an autosave: %.4f ms thread CPU\n", median(plainTick));
    line("copy taken in the frame (changed blocks, scene text), thread CPU", median(copyTick), "ms", 16);
    line("frame that copies the changes and starts the autosave, beyond a plain frame", std::max(0.0, median(start) - base),
         "ms", 16);
    // The slowest one is reported without a target: on a shared machine it is mostly other processes.
    std::printf("  slowest frame that copies the changes, beyond a plain frame: %.1f ms\n",
                std::max(0.0, *std::max_element(start.begin(), start.end()) - base));
    line("frame while the autosave is written, beyond a plain frame (median)", std::max(0.0, median(writing) - base), "ms", 16);
    line("frame while the autosave is written, beyond a plain frame (p90)", std::max(0.0, percentile(writing, 0.9) - base),
         "ms", 16);
    if (autosaver.autosavesWritten() != int(start.size()) || !autosaver.lastFailure().empty()) {
        std::printf("  autosaves written %d of %d: %s\n", autosaver.autosavesWritten(), int(start.size()),
                    autosaver.lastFailure().c_str());
        return 1;
    }
    return 0;
}
