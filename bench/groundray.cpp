// The ground ray on the editor's real pages: the default world's start disc, the ground under
// the mouse (maxHits 2) and the walking figures' downward casts (maxHits 5 and 4), each answer
// checked bit for bit against the box query with every triangle tested. Then the same on pages
// of 51 x 51 vertices (one per heightmap sample), the full-detail ground. Runs a
// RenderSystem_GL window under X.
#include "BenchSupport.h"
#include "EveryTriangleCast.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "GroundCast.h"
#include "MyRaycast.h"

#include <Ogre.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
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

// Gives every listed page a mesh of 51 x 51 vertices (50 x 50 cells, 20 units each) built like
// its own, heights read from the heightmap by the page's refresh.
void fullDetail(Ogre::Stronicowanie& ground, Ogre::SceneManager* scene)
{
    for (Strona* page : ground.lista) {
        MyPlane plane;
        plane.pMesh = Ogre::MeshManager::getSingleton().createManual("fine" + page->ob->id, "General");
        MyPlane::MeshBuildParams params;
        params.type = Ogre::Flags::MBT_PLANE;
        params.plane = Ogre::Plane(Vector3::UNIT_Y, 0);
        params.width = params.height = 1000;
        params.xsegments = params.ysegments = 50;
        params.normals = true;
        params.numTexCoordSets = 1;
        params.xTile = params.yTile = 1;
        params.upVector = Vector3::UNIT_Z;
        params.orientation = Ogre::Quaternion::IDENTITY;
        params.vertexBufferUsage = params.indexBufferUsage = Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY;
        params.vertexShadowBuffer = params.indexShadowBuffer = true;
        plane.loadManualPlane(plane.pMesh.get(), params);
        Ogre::Entity* fine = scene->createEntity("FineGround" + page->ob->id, plane.pMesh);
        fine->setQueryFlags(Ogre::Flags::GROUND_OBJ);
        page->cn0->detachObject(page->p0);
        page->cn0->attachObject(fine);
        page->p0 = fine;
        page->refresh();
    }
}

struct Figures {
    std::vector<double> us;
    int hits = 0, differ = 0, gridAnswers = 0;
};

// Each ray cast with the editor's caster (timed) and with the plain cast (compared).
Figures castAll(Ogre::SceneManager* scene, Ogre::Stronicowanie& ground, const std::vector<Ogre::Ray>& rays,
                unsigned maxHits, int runs)
{
    Figures f;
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
        f.gridAnswers += GroundCast::cast(ground, ray, maxHits, distance, entity) != GroundCast::UNDECIDED;
        f.us.push_back(medianUs(runs, [&] { caster.raycastFromPoint(ray, point); }));
    }
    return f;
}

void print(const char* what, const Figures& f, size_t rays)
{
    std::printf("  %-48s median %5.2f us, p90 %5.2f us, max %6.2f us; %d of %zu hit, %d differ from testing every "
                "triangle, %d answered from the page grid\n",
                what, median(f.us), percentile(f.us, 0.9), percentile(f.us, 1.0), f.hits, rays, f.differ,
                f.gridAnswers);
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
        std::printf(" pages of %s vertices\n", grid);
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
    run("17 x 17");
    fullDetail(*ground, scene);
    scene->getRootSceneNode()->_update(true, false);
    run("51 x 51");

    DataConnectSing::getSingleton()->getDataConnector()->ground = nullptr;
    ground.reset();
    return 0;
}
