// Undo figures: what recording adds to a brush stroke of radius 25 and what undoing it costs, on
// the default world's heightmap and layer map with the start disc of pages built. Runs a
// RenderSystem_GL window under X.
#include "BenchSupport.h"

#include "EditHistory.h"
#include "HeightsEdit.h"
#include "LayerPixelsEdit.h"

#include <Ogre.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using bench::line;
using bench::median;
using bench::wallMs;

int main()
{
    bench::GlBench engine("history");
    engine.scene->getRootSceneNode()->createChildSceneNode()->attachObject(engine.camera);
    engine.addWorldMedia();
    auto ground = engine.loadDefaultGround(engine.createMapNode(), false);
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    Ogre::Root* root = engine.root.get();
    root->renderOneFrame();

    std::printf("bench_history (RenderSystem_GL, 800x600 window, radius-25 strokes at world (100, 350), medians)\n");
    const long cx = 505, cy = 517, r = 25;
    const int x = 100, z = 350;
    for (int layer : {0, 1}) {
        ground->setSelectedLayer(layer);
        const bool heights = layer == 0;
        std::vector<double> stroke, recording, undo;
        EditHistory history;
        for (int run = 0; run < 41; ++run) {
            const int strength = run % 2 ? 30 : -30;
            // The stroke as the editor makes it without recording.
            stroke.push_back(wallMs([&] {
                ground->drawCircle(cx, cy, r, strength);
                ground->refreshInRadius(x, z);
            }));
            // What recording adds around it: the square's snapshot, the changed samples, the entry.
            std::unique_ptr<HeightsEdit> h;
            std::unique_ptr<LayerPixelsEdit> p;
            double extra = wallMs([&] {
                if (heights)
                    h.reset(new HeightsEdit("height stroke", ground->getTerrainPtr(), cx - r, cy - r, cx + r, cy + r,
                                            ground->getWorld()));
                else
                    p.reset(new LayerPixelsEdit("paint stroke", &ground->getLayersTexturesPtr()->map, cx - r, cy - r, cx + r,
                                                cy + r, ground->getWorld()));
            });
            ground->drawCircle(cx, cy, r, strength);
            ground->refreshInRadius(x, z);
            extra += wallMs([&] {
                if (h && h->finish())
                    history.record(std::move(h));
                if (p && p->finish())
                    history.record(std::move(p));
            });
            recording.push_back(extra);
            undo.push_back(wallMs([&] { history.undo(); }));
            if (run % 10 == 0)
                root->renderOneFrame();
        }
        const double strokeMs = median(stroke);
        std::printf("  %s stroke without recording: %.3f ms\n", heights ? "height" : "paint", strokeMs);
        line(heights ? "recording adds to a radius-25 height stroke" : "recording adds to a radius-25 paint stroke",
             median(recording), "ms", 0.2);
        line(heights ? "undo of a radius-25 height stroke beyond the stroke's cost"
                     : "undo of a radius-25 paint stroke beyond the stroke's cost",
             std::max(0.0, median(undo) - strokeMs), "ms", 0.2);
    }
    return 0;
}
