// Brush stroke figures on the default world: a height stroke (drawCircle + refreshInRadius over
// the 3 x 3 pages) of radius 10 and 25, a paint stroke of radius 10, and what a paint stroke's
// page material rebuild is made of. Runs a RenderSystem_GL window under X.
#include "BenchSupport.h"

#include <Ogre.h>

#include <cstdio>
#include <vector>

using bench::line;
using bench::median;
using bench::threadCpuMs;
using bench::wallMs;

int main()
{
    bench::GlBench engine("brush");
    engine.overlookStart();
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
    engine.addWorldMedia();
    Ogre::Root* root = engine.root.get();
    root->renderOneFrame();

    auto ground = engine.loadDefaultGround(engine.createMapNode());
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    root->renderOneFrame();

    std::printf("bench_brush (RenderSystem_GL, 800x600 window, default world, medians)\n");

    // Strokes at points spread over the start disc's middle, each followed by a frame as in the
    // editor; raising and lowering alternate so the map stays as it was.
    const int points[][2] = {{130, 370}, {-640, 220}, {480, 910}, {-20, -530}, {760, -410}};
    auto stroke = [&](int layer, long r, int strength, int runs, std::vector<double>& wall, std::vector<double>& cpu,
                      std::vector<double>& frame) {
        ground->setSelectedLayer(layer);
        for (int run = 0; run < runs; ++run) {
            const int* p = points[run % 5];
            const int signedStrength = (run / 5) % 2 ? -strength : strength;
            double w = 0;
            cpu.push_back(threadCpuMs([&] {
                w = wallMs([&] {
                    const Ogre::Vector2 s = ground->getPixeltoVertexCoords(Ogre::Real(p[0]), Ogre::Real(p[1]));
                    ground->drawCircle(long(s.x), long(s.y), r, signedStrength);
                    ground->refreshInRadius(p[0], p[1]);
                });
            }));
            wall.push_back(w);
            frame.push_back(wallMs([&] { root->renderOneFrame(); }));
        }
    };

    std::vector<double> wall10, cpu10, frame10, wall25, cpu25, frame25, paintWall, paintCpu, paintFrame;
    stroke(0, 10, 40, 100, wall10, cpu10, frame10);
    stroke(0, 25, 40, 100, wall25, cpu25, frame25);
    stroke(1, 10, 150, 40, paintWall, paintCpu, paintFrame);

    // A paint stroke's pages one by one, after a drawn frame as in the editor: which of the nine
    // get new weights, and what one such update costs then.
    std::vector<double> rebuiltAfterFrame, keptAfterFrame;
    std::vector<double> rebuiltPerStroke;
    for (int run = 0; run < 40; ++run) {
        const int* p = points[run % 5];
        const Ogre::Vector2 s = ground->getPixeltoVertexCoords(Ogre::Real(p[0]), Ogre::Real(p[1]));
        ground->drawCircle(long(s.x), long(s.y), 10, (run / 5) % 2 ? -150 : 150);
        const std::pair<int, int> cell = ground->getPlaneXY(p[0], p[1]);
        int rebuilt = 0;
        for (int i = cell.first - 1; i <= cell.first + 1; ++i)
            for (int j = cell.second - 1; j <= cell.second + 1; ++j) {
                Strona* page = ground->getPlaneFromList(i, j);
                const bool changed = !page->showsLayerSquare();
                const double ms = wallMs([&] { page->refreshWeights(); });
                rebuilt += changed;
                (changed ? rebuiltAfterFrame : keptAfterFrame).push_back(ms);
            }
        rebuiltPerStroke.push_back(rebuilt);
        root->renderOneFrame();
    }

    line("height stroke r = 10 (drawCircle + refreshInRadius), wall", median(wall10), "ms", 0.9);
    std::printf("  %-58s %10.3f ms CPU, next frame %.1f ms\n", "", median(cpu10), median(frame10));
    line("height stroke r = 25, wall", median(wall25), "ms", 1.5);
    std::printf("  %-58s %10.3f ms CPU, next frame %.1f ms\n", "", median(cpu25), median(frame25));
    line("paint stroke r = 10 (drawCircle + refreshInRadius), wall", median(paintWall), "ms", 0.15);
    std::printf("  %-58s %10.3f ms CPU, next frame %.1f ms\n", "", median(paintCpu), median(paintFrame));
    std::printf("  paint stroke r = 10, wall: p90 %.3f ms; pages with new weights per stroke: median %.0f of 9; after a frame "
                "one costs %.3f ms, an unchanged page %.4f ms\n",
                bench::percentile(paintWall, 0.9), median(rebuiltPerStroke), median(rebuiltAfterFrame),
                median(keptAfterFrame));

    // What one page's material rebuild is made of: the disc alone, the crop, and the creation of
    // the 50 x 50 blend texture with and without its mipmaps (the driver's part).
    {
        ground->setSelectedLayer(1);
        std::vector<double> disc, crop, texMips, texNone;
        Strona* page = ground->getPlaneFromList(0, 0);
        for (int run = 0; run < 200; ++run) {
            disc.push_back(wallMs([&] { ground->drawCircle(525, 525, 10, run % 2 ? 150 : -150); }));
            Ogre::Image image;
            crop.push_back(wallMs([&] { image = ground->getLayersTexturesPtr()->getCropImage(page->ob->posX, page->ob->posY, 50, 50); }));
            for (int mips : {int(Ogre::MIP_DEFAULT), 0}) {
                const double ms = wallMs([&] {
                    Ogre::TextureManager::getSingleton().loadImage("BenchBlend", "General", image, Ogre::TEX_TYPE_2D, mips,
                                                                   1.0f, false, image.getFormat(), false);
                });
                Ogre::TextureManager::getSingleton().remove("BenchBlend", "General");
                (mips ? texMips : texNone).push_back(ms);
            }
        }
        std::vector<double> rebuild;
        for (int run = 0; run < 100; ++run)
            rebuild.push_back(wallMs([&] { page->refreshMaterial(); }));
        std::printf("  parts of a paint stroke: disc r = 10 %.3f ms; per page: crop %.3f ms, blend texture %.3f ms "
                    "(%.3f ms without mipmaps), whole material rebuild %.3f ms\n",
                    median(disc), median(crop), median(texMips), median(texNone), median(rebuild));
    }

    return 0;
}
