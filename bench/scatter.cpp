// Scatter brush figures on a heightmap of gentle hills made in memory (no window): the CPU time of
// a dab that plants 200 instances on bare ground, of a dab over the same place again (it plants
// none), and of a removal dab that takes those 200 away; also the walk probe's instance question
// among about 20,000 instances.
#include "BenchSupport.h"

#include "GroundSurface.h"
#include "InstanceObstacles.h"
#include "InstanceTemplates.h"
#include "Instances.h"
#include "ScatterBrush.h"
#include "Terrain.h"

#include <cmath>
#include <cstdio>
#include <vector>

using bench::line;
using bench::median;
using bench::threadCpuUs;

int main()
{
    const long side = 1000;
    Terrain heights;
    heights.setMapSize(side, side);
    for (long r = 0; r < side; ++r)
        for (long c = 0; c < side; ++c)
            heights.terrain[r * side + c] = short(400 + 150 * std::sin(double(c) * 0.03) * std::cos(double(r) * 0.02));
    GroundSurface surface(&heights);
    Instances instances;
    const InstanceTemplates templates = InstanceTemplates::parse(
        "template = Tree tree.mesh - 30\ntemplate = Pine pine.mesh - 20\ntemplate = Rock rock.mesh - 60\n", "bench", nullptr);
    Ogre::ScatterBrush brush(&instances, &surface, templates, nullptr);
    ScatterSettings settings;
    settings.on = true;
    settings.templates = {"Tree", "Pine", "Rock"};
    settings.density = 1;
    settings.alignToSlope = true;
    settings.maxSlope = 90;
    brush.setSettings(settings);
    // A disc of this radius holds 200 grid points at density 1.
    const float radius = std::sqrt(200 * 10000 / 3.14159265f);

    std::printf("bench_scatter (heightmap %ld x %ld in memory, density 1, 3 templates, medians of 200)\n", side, side);
    std::vector<double> plant, again, erase;
    std::vector<Instances::Instance> changed;
    std::size_t planted = 0, removed = 0;
    for (int run = 0; run < 200; ++run) {
        // Spots spread over the map, each on bare ground.
        const float x = float((run * 37) % 17 - 8) * 1000, z = float((run * 53) % 15 - 7) * 1000;
        changed.clear();
        plant.push_back(threadCpuUs([&] { brush.plant(x, z, radius, changed); }));
        planted += changed.size();
        again.push_back(threadCpuUs([&] { brush.plant(x, z, radius, changed); }));
        changed.clear();
        erase.push_back(threadCpuUs([&] { brush.erase(x, z, radius, changed); }));
        removed += changed.size();
    }
    std::printf("  instances per dab: %.1f planted, %.1f removed\n", double(planted) / 200, double(removed) / 200);
    line("dab planting ~200 instances, thread CPU", median(plant) / 1000, "ms", 2);
    line("dab over planted ground (plants none), thread CPU", median(again) / 1000, "ms", 2);
    line("removal dab of those ~200, thread CPU", median(erase) / 1000, "ms", 2);

    // About 20,000 instances over 4 x 4 page cells (density 10), and the walking figures' question
    // about one step among them.
    settings.density = 10;
    brush.setSettings(settings);
    for (int run = 0; run < 100; ++run)
        brush.plant(float(run % 10) * 400 - 2000, float(run / 10) * 400 - 2000, radius, changed);
    InstanceObstacles obstacles(instances, templates);
    std::vector<double> probe;
    bool blocked = false;
    for (int run = 0; run < 1000; ++run) {
        const float x = float(run % 40) * 100 - 2000, z = float(run / 40) * 160 - 2000;
        probe.push_back(threadCpuUs([&] { blocked = obstacles.blocks(x, z, x + 10, z, 20) != blocked; }));
    }
    std::printf("  instances for the walk probe: %zu\n", instances.size());
    line("walk probe's instance question (one step), thread CPU", median(probe), "us", 20);
    return 0;
}
