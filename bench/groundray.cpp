// The ground ray on the editor's real pages: the default world's start disc, the ground under
// the mouse (maxHits 2) and the walking figures' downward casts (maxHits 5 and 4), each answer
// checked bit for bit against the box query with every triangle tested: first on the ground as
// the editor builds it by default (pages of 51 x 51 vertices around the viewer, skirts on the
// pages beside another grid), then with every page on 17 x 17. Runs a RenderSystem_GL window
// under X.
#include "BenchSupport.h"
#include "EveryTriangleCast.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "GroundCast.h"
#include "MyRaycast.h"
#include "Strona.h"
#include "Stronicowanie.h"

#include <Ogre.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace {

using bench::median;
using bench::percentile;
using Ogre::Vector3;

// Median time of one call in microseconds over `runs` runs.
double medianUs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return median(times);
}

struct Figures {
    std::vector<double> us;
    int hits = 0, differ = 0, gridAnswers = 0;
    // Hits on pages with skirts, and how many of those the page grid answered.
    int skirtHits = 0, skirtGrid = 0;
};

// Each ray cast with the editor's caster (timed) and with the plain cast (compared).
Figures castAll(Ogre::SceneManager* scene, Ogre::Stronicowanie& ground, const std::vector<Ogre::Ray>& rays,
                unsigned maxHits, int runs)
{
    Figures f;
    std::set<const Ogre::Entity*> skirted;
    for (const Strona* page : ground.lista)
        if (page->skirts)
            skirted.insert(page->p0);
    MyRaycast caster(static_cast<int>(maxHits));
    caster.setRayMask(Ogre::Flags::GROUND_OBJ);
    for (const Ogre::Ray& ray : rays) {
        Vector3 point(-1, -1, -1), expected(-1, -1, -1);
        Ogre::Entity* entity = nullptr;
        Ogre::Entity* expectedEntity = nullptr;
        const bool hit = caster.raycastFromPoint(ray, point, entity);
        const bool expectedHit =
            testsupport::everyTriangleCast(scene, ray, maxHits, Ogre::Flags::GROUND_OBJ, expected, expectedEntity);
        f.hits += hit;
        f.differ += hit != expectedHit || (hit && (point != expected || entity != expectedEntity));
        Ogre::Real distance;
        const bool decided = GroundCast::cast(ground, ray, maxHits, distance, entity) != GroundCast::UNDECIDED;
        f.gridAnswers += decided;
        if (expectedHit && skirted.count(expectedEntity)) {
            ++f.skirtHits;
            f.skirtGrid += decided;
        }
        f.us.push_back(medianUs(runs, [&] { caster.raycastFromPoint(ray, point); }));
    }
    return f;
}

void print(const char* what, const Figures& f, size_t rays)
{
    std::printf("  %-48s median %5.2f us, p90 %5.2f us, max %6.2f us; %d of %zu hit, %d differ from testing every "
                "triangle, %d answered from the page grid (%d of %d hits on skirted pages)\n",
                what, median(f.us), percentile(f.us, 0.9), percentile(f.us, 1.0), f.hits, rays, f.differ,
                f.gridAnswers, f.skirtGrid, f.skirtHits);
}

} // namespace

int main()
{
    bench::GlBench engine("groundray");
    engine.addWorldMedia();
    Ogre::SceneManager* scene = engine.scene;
    auto ground = engine.loadDefaultGround(engine.createMapNode());
    ground->dodajStrone(Vector3(100, 0, 350));

    // The editor's start view: behind and above the player at (100, 0, 350).
    Ogre::Camera* camera = engine.camera;
    Ogre::SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode(Vector3(100, 300, 900));
    cameraNode->attachObject(camera);
    cameraNode->lookAt(Vector3(100, 0, 350), Ogre::Node::TS_WORLD);
    camera->setNearClipDistance(1);
    engine.root->renderOneFrame();

    // Mouse positions on a 10 x 10 grid over the window; walking casts straight down from 1000
    // above points around the start.
    std::vector<Ogre::Ray> mouse, down;
    for (int py = 0; py < 10; ++py)
        for (int px = 0; px < 10; ++px)
            mouse.push_back(camera->getCameraToViewportRay((px + 0.5f) / 10, (py + 0.5f) / 10));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> around(-900, 900);
    for (int k = 0; k < 100; ++k)
        down.emplace_back(Vector3(100 + around(random), 1000, 350 + around(random)), Vector3::NEGATIVE_UNIT_Y);

    std::printf("bench_groundray (RenderSystem_GL, default world, start disc of %zu pages)\n", ground->lista.size());
    auto run = [&](const char* grid) {
        std::printf(" %s\n", grid);
        print("ground under the mouse (maxHits 2)", castAll(scene, *ground, mouse, 2, 201), mouse.size());
        print("ground below a walking figure (maxHits 5)", castAll(scene, *ground, down, 5, 201), down.size());
        print("ground below a wanderer (maxHits 4)", castAll(scene, *ground, down, 4, 201), down.size());
        // What the same casts cost through the engine's box query with every triangle tested.
        std::vector<double> plain;
        for (const Ogre::Ray& ray : mouse) {
            Vector3 point;
            Ogre::Entity* entity;
            plain.push_back(medianUs(21, [&] {
                testsupport::everyTriangleCast(scene, ray, 2, Ogre::Flags::GROUND_OBJ, point, entity);
            }));
        }
        std::printf("  %-48s median %5.2f us, p90 %5.2f us\n", "the same mouse rays, box query + every triangle",
                    median(plain), percentile(plain, 0.9));
    };
    // The editor's default: 51 x 51 pages around the viewer, 26 x 26 and 17 x 17 further out,
    // skirts on every page beside another grid.
    int full = 0, skirted = 0;
    for (const Strona* page : ground->lista) {
        full += page->level == MyPlane::FULL;
        skirted += page->skirts;
    }
    std::printf(" full detail as the editor builds it: %d pages of 51 x 51, %d pages with skirts\n", full, skirted);
    run("full detail: pages of 51 x 51 vertices near the viewer, with skirts");
    ground->setGroundDetail(Ogre::Stronicowanie::DETAIL_COARSE);
    scene->getRootSceneNode()->_update(true, false);
    run("\"Coarse\": every page of 17 x 17 vertices");

    DataConnectSing::getSingleton()->getDataConnector()->ground = nullptr;
    ground.reset();
    return 0;
}
