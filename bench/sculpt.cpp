// Sculpting figures on the default world: radius-25 drags of 100 strokes with each height tool
// and with paint (per stroke: the disc, the page refresh and the drag's history keeping, plus the
// drag's share of recording it at release), and the footprint ring's update per pointer move
// (one ground pick under the pointer and the ring rebuilt on the drawn ground). Runs a
// RenderSystem_GL window under X.
#include "BenchSupport.h"

#include "BrushFootprint.h"
#include "BrushTool.h"
#include "DataConnectSing.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "Flags.h"
#include "MyRaycast.h"

#include <Ogre.h>

#include <cmath>
#include <cstdio>
#include <vector>

using bench::line;
using bench::median;
using bench::threadCpuMs;

int main()
{
    bench::GlBench engine("sculpt");
    engine.overlookStart();
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
    engine.addWorldMedia();
    Ogre::Root* root = engine.root.get();
    root->renderOneFrame();

    Ogre::SceneNode* kafle = engine.createMapNode();
    auto ground = engine.loadDefaultGround(kafle);
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    root->renderOneFrame();

    DataConnector* data = DataConnectSing::getSingleton()->getDataConnector();
    EditHistory history;
    data->history = &history;
    data->painSize = 25;
    Ogre::BrushTool tool(engine.camera, engine.scene, kafle, ground.get());

    std::printf("bench_sculpt (RenderSystem_GL, 800x600 window, default world, medians)\n");

    // A drag of 100 strokes around a circle of radius 600 about the start, one stroke per pointer
    // move; raising and lowering alternate between runs.
    struct Kind { const char* what; int layer; Ogre::BrushTool::Tool tool; double target; };
    const Kind kinds[] = {
        {"height drag, r = 25, per stroke CPU", 0, Ogre::BrushTool::RAISE_LOWER, 0.5},
        {"paint drag, r = 25, per stroke CPU", 1, Ogre::BrushTool::RAISE_LOWER, 1.0},
        {"smooth drag, r = 25, per stroke CPU", 0, Ogre::BrushTool::SMOOTH, 1.0},
        {"flatten drag, r = 25, per stroke CPU", 0, Ogre::BrushTool::FLATTEN, 1.0},
    };
    const Ogre::Real spacing = tool.strokeSpacing(25);
    const Ogre::Real circle = 600;
    const Ogre::Real turn = 2 * std::asin(spacing / (2 * circle)) * 1.0001f;
    for (const Kind& k : kinds) {
        ground->setSelectedLayer(k.layer);
        tool.setTool(k.tool);
        std::vector<double> strokes, releases;
        for (int run = 0; run < 6; ++run) {
            data->painHeight = run % 2 ? -40 : 40;
            auto at = [&](int i) {
                return Ogre::Vector3(100 + circle * std::cos(turn * i), 0, 350 + circle * std::sin(turn * i));
            };
            tool.press(at(0));
            for (int i = 1; i < 100; ++i)
                strokes.push_back(threadCpuMs([&] { tool.dragTo(at(i)); }));
            releases.push_back(threadCpuMs([&] { tool.release(); }));
            root->renderOneFrame();
        }
        const double perStroke = median(strokes) + median(releases) / 100;
        line(k.what, perStroke, "ms", k.target);
        std::printf("  %-58s %10.3f ms per stroke, %.3f ms to record the drag\n", "", median(strokes), median(releases));
    }

    // The ring under the pointer: one polygon-exact ground pick and the ring placed on the drawn
    // ground, at pointer positions spread over the view.
    data->freeMode = 3;
    ground->setSelectedLayer(0);
    for (long r : {25L, 10L}) {
        data->painSize = unsigned(r);
        std::vector<double> moves;
        for (int run = 0; run < 400; ++run) {
            const Ogre::Real u = 0.2f + 0.6f * Ogre::Real(run % 20) / 19, v = 0.45f + 0.4f * Ogre::Real(run / 20) / 19;
            moves.push_back(threadCpuMs([&] {
                Ogre::Vector3 hit;
                MyRaycast caster(2);
                caster.setRayMask(Ogre::Flags::GROUND_OBJ);
                if (caster.raycastFromPoint(engine.camera->getCameraToViewportRay(u, v), hit)) {
                    const Ogre::Vector2 s = ground->getPixeltoVertexCoords(hit.x, hit.z);
                    tool.getFootprint()->place(long(s.x), long(s.y), r, tool.footprintColour());
                }
            }));
        }
        char what[96];
        std::snprintf(what, sizeof what, "footprint update per pointer move, r = %ld, CPU", r);
        line(what, median(moves), "ms", 0.1);
    }
    data->history = nullptr;
    return 0;
}
