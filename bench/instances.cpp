// The scattered instances' cost: 50,000 trees, pines and rocks over the default world (1000 x
// 1000 samples), standing on the ground as drawn, with random turns and sizes, drawn in batches
// out to the default instance distance. Prints the start view's frame (the walk camera behind the
// player, the default scene's objects, sun and fog, the horizon, texture shadows and the "blur"
// compositor, 1024 x 768) without and with them, the instances and triangles drawn there, the
// time to build every batch around the start, the worst frame of a fast flight across the world
// with and without them, and the memory per instance in the store and in the batches. Runs a
// RenderSystem_GL window under X.
#include "BenchSupport.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "FrameTriangles.h"
#include "GroundSurface.h"
#include "Horizon.h"
#include "InstanceBatches.h"
#include "InstanceShape.h"
#include "InstanceTemplates.h"
#include "Instances.h"
#include "Player.h"
#include "SdkCameraMan.h"
#include "Stronicowanie.h"
#include "ViewReach.h"
#include "World.h"

#include <Ogre.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using bench::median;
using bench::wallMs;
using Ogre::Vector3;

namespace {

const int WINDOW_W = 1024, WINDOW_H = 768;
const int FRAMES = 40;
const std::size_t COUNT = 50000;
const Vector3 START(100, 0, 350);
// The flight as bench_flight flies it: 300 frames of 1/40 s at twenty times the camera's top speed.
const int FLIGHT_FRAMES = 300;
const double FRAME_SECONDS = 1.0 / 40;
const double FAST_FACTOR = 20;

// Returns the median wall time of one frame and puts the triangle count of the last timed frame in
// triangles. FRAMES is even, so the median is the mean of the two middle samples.
double frameMs(bench::GlBench& engine, std::size_t& triangles)
{
    // Three frames go untimed, so work that only the first frames after a change do stays out of
    // the samples.
    for (int k = 0; k < 3; ++k)
        engine.root->renderOneFrame();
    std::vector<double> wall;
    for (int k = 0; k < FRAMES; ++k)
        wall.push_back(wallMs([&] { engine.root->renderOneFrame(); }));
    // Read after the timing loop, so that counting adds to no sample.
    triangles = FrameTriangles::count(engine.root->getRenderSystem());
    return median(wall);
}

// All in milliseconds. median and worst are of whole frames; batchesWorst is the longest single
// batches->frame() call, and stays 0 in a flight without batches.
struct Flight {
    double median, worst, batchesWorst;
};

// Straight and diagonally across the world from the start, the pages, the horizon and the
// batches following the camera every frame as the editor's frame does.
Flight fly(bench::GlBench& engine, Ogre::Stronicowanie& ground, Horizon& horizon, InstanceBatches* batches)
{
    Ogre::Camera* camera = engine.camera;
    // Made for its top speed alone: the loop below places the camera itself. At a top speed of 150
    // the step would be 150 * 20 / 40 = 75 units a frame.
    OgreBites::SdkCameraMan man(camera);
    const double step = man.getTopSpeed() * FAST_FACTOR * FRAME_SECONDS;
    // Unit length, so that step is the distance covered along the diagonal; 75 units would move x
    // and z by about 53 each.
    const Vector3 direction = Vector3(1, 0, 1).normalisedCopy();
    Vector3 eye = Vector3(-4000, 600, -4000);
    camera->setPosition(eye);
    // The view dips 350 over 1000 units, about 19 degrees. It is set once: the loop changes only
    // the position, so the camera keeps this direction for the whole flight.
    camera->lookAt(eye + direction * 1000 + Vector3(0, -350, 0));
    // Ground, horizon and batches are brought to the first eye point before timing, so the jump
    // from the previous view is not charged to the first frames of the flight.
    ground.dodajStrone(eye);
    ground.finishBuilds();
    horizon.finish(eye);
    if (batches)
        batches->finish(eye);
    for (int k = 0; k < 3; ++k)
        engine.root->renderOneFrame();
    std::vector<double> frames;
    double batchesWorst = 0;
    for (int k = 0; k < FLIGHT_FRAMES; ++k) {
        eye += direction * Ogre::Real(step);
        camera->setPosition(eye);
        // A sample covers the updates as well as the drawing. The batches' own time is measured
        // inside it, so it is part of the frame too; its maximum may come from another frame than
        // the worst one.
        frames.push_back(wallMs([&] {
            ground.dodajStrone(eye);
            horizon.frame(eye);
            if (batches)
                batchesWorst = std::max(batchesWorst, wallMs([&] { batches->frame(eye); }));
            engine.root->renderOneFrame();
        }));
    }
    // median() sorts its own copy, and max_element may be dereferenced because FLIGHT_FRAMES is
    // above zero.
    return {median(frames), *std::max_element(frames.begin(), frames.end()), batchesWorst};
}

} // namespace

int main()
{
    // Declared first, so it is destroyed last: the ground, the player, the horizon and the batches
    // all go while Ogre's root still stands.
    bench::GlBench engine("instances", WINDOW_W, WINDOW_H);
    Ogre::SceneManager* scene = engine.scene;
    Ogre::Camera* camera = engine.camera;
    camera->setNearClipDistance(25);
    // The cast keeps the division out of integers, where 1024 / 768 would give 1 instead of 1.33.
    camera->setAspectRatio(float(WINDOW_W) / WINDOW_H);
    scene->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1));
    engine.addWorldMedia();
    // The default applies to textures created after it, so it is set before the ground and the
    // scene are loaded.
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
    engine.editorRendering();
    Ogre::SceneNode* kafle = engine.createMapNode();
    // createMapNode() has put the scene manager in this shared record; GlBench does not enter the
    // camera, so it is done here.
    DataConnectSing::getSingleton()->getDataConnector()->mCamera = camera;
    auto ground = engine.loadDefaultGround(kafle);
    ground->creat3dPointer();
    ground->dodajStrone(START);
    ground->setBackgroundBuilds(true);
    engine.loadDefaultScene();
    auto player = std::make_unique<Ogre::Player>(kafle);
    player->preparePlayerNode();
    player->setStartPosition(START);
    ViewReach reach(scene, camera, ground.get());
    reach.takeScene();
    World* world = ground->getWorld();
    auto horizon = std::make_unique<Horizon>(kafle, world, &ground->groundTextures(), Horizon::DEFAULT_VIEW_DISTANCE);
    horizon->setAmbient(ground->getAmbient());
    horizon->followPages(*ground);
    horizon->finish(START);
    reach.setHorizon(horizon.get());

    // The start view as the editor opens it.
    const Vector3 eye = camera->getRealPosition(), target = player->getPlayerPosition();
    // Puts the camera back to the captured start and hands reach the eye's height above the
    // ground: an eye at 300 over ground at 120 gives 180. Each measurement calls it, so that both
    // cases see the same view.
    auto startView = [&] {
        camera->setPosition(eye);
        camera->lookAt(target);
        Ogre::Real below = 0;
        ground->groundHeight(eye.x, eye.z, below);
        reach.update(eye.y - below);
    };

    // 50,000 instances: 45 % trees, 35 % pines, 20 % rocks, anywhere on the map.
    Instances& instances = world->instances();
    // The order Tree, Pine, Rock must match the indexes chosen by pick below.
    std::uint8_t kinds[3];
    instances.kindOf("Tree", kinds[0]);
    instances.kindOf("Pine", kinds[1]);
    instances.kindOf("Rock", kinds[2]);
    Ogre::Real minX, maxX, minZ, maxZ;
    ground->mapExtent(minX, maxX, minZ, maxZ);
    const GroundSurface surface(ground->getTerrainPtr());
    // A fixed seed, so that each run of the program plants the same instances and its figures can
    // be compared.
    std::mt19937 random(20270103);
    std::uniform_real_distribution<float> along(0, 1);
    std::vector<Instances::Instance> planted;
    while (planted.size() < COUNT) {
        Instances::Instance i;
        i.x = minX + (maxX - minX) * along(random);
        i.z = minZ + (maxZ - minZ) * along(random);
        // A point without a ground height is dropped and a new one drawn, so the loop ends with
        // exactly COUNT instances, all with y filled in.
        if (!surface.heightAt(i.x, i.z, i.y))
            continue;
        i.yaw = std::uint16_t(random() & 0xFFFF);
        // A fixed-point factor from 0.6 to 1.4, with SCALE_ONE standing for 1: a draw of 0.5 gives
        // 0.6 + 0.4 = 1.0, the plain size.
        i.scale = std::uint16_t(Instances::SCALE_ONE * (0.6f + 0.8f * along(random)));
        const float pick = along(random);
        // A pick of 0.3 gives a tree, 0.5 a pine and 0.9 a rock; the second bound is the sum 0.45
        // + 0.35.
        i.kind = kinds[pick < 0.45f ? 0 : pick < 0.8f ? 1 : 2];
        planted.push_back(i);
    }
    // planted is allocated at both readings, so its own buffer cancels out and the difference is
    // what the store took. A growth of 1 MiB would be about 21 bytes per instance.
    const double heapBefore = bench::heapMiB();
    instances.add(planted);
    const double storeBytes = (bench::heapMiB() - heapBefore) * 1024 * 1024 / double(COUNT);
    // Assigning a new vector releases the buffer, which clear() would keep, and does so before the
    // heap is read again for the batches.
    planted = std::vector<Instances::Instance>();

    std::printf("bench_instances (RenderSystem_GL, %dx%d, default world and scene, %zu instances, median of %d frames; "
                "drawn out to %.0f units, near meshes out to %.0f)\n",
                WINDOW_W, WINDOW_H, instances.size(), FRAMES, double(InstanceBatches::DEFAULT_DISTANCE),
                double(InstanceBatches::DEFAULT_NEAR_DISTANCE));

    const InstanceTemplates templates = InstanceTemplates::load();
    for (const InstanceTemplates::Template& t : templates.list())
        std::printf("  %s: %s %zu triangles, %s %zu triangles\n", t.name.c_str(), t.mesh.c_str(),
                    InstanceShape::read(Ogre::MeshManager::getSingleton().load(t.mesh, Ogre::RGN_DEFAULT))->triangles(),
                    t.farMesh.c_str(),
                    InstanceShape::read(Ogre::MeshManager::getSingleton().load(t.farMesh, Ogre::RGN_DEFAULT))->triangles());

    std::unique_ptr<InstanceBatches> batches;
    const double heapBeforeBatches = bench::heapMiB(), residentBeforeBatches = bench::residentMiB();
    // The time covers both the construction and finish(), so every batch around the player is
    // built when it is taken.
    const double buildMs = wallMs([&] {
        batches = std::make_unique<InstanceBatches>(kafle, &instances, templates,
                                                    InstanceBatches::DEFAULT_DISTANCE);
        batches->finish(player->getPlayerPosition());
    });
    const double heapBatches = bench::heapMiB() - heapBeforeBatches;
    const double residentBatches = bench::residentMiB() - residentBeforeBatches;
    // A snapshot with raw entity pointers. It is last used before fly() lets the batches follow
    // the camera.
    const std::vector<InstanceBatches::Shown> shown = batches->shown();

    // Rounds of both in turn, so that a slower spell of the machine falls on both alike.
    std::vector<double> without, with;
    std::size_t trianglesWithout = 0, trianglesWith = 0;
    // Each round adds one median per case, and the figure printed is the median of the three, so
    // one disturbed round cannot set it.
    for (int round = 0; round < 3; ++round) {
        for (const bool drawn : {false, true}) {
            // The batches are hidden, not destroyed, so memory stays the same and only the drawing
            // differs.
            for (const InstanceBatches::Shown& s : shown)
                s.entity->setVisible(drawn);
            startView();
            (drawn ? with : without).push_back(frameMs(engine, drawn ? trianglesWith : trianglesWithout));
        }
    }
    // The last pass left the batches visible; one more frame is drawn from the start view before
    // they are counted.
    startView();
    engine.root->renderOneFrame();
    std::size_t inView = 0, trianglesInView = 0, batchesInView = 0;
    for (const InstanceBatches::Shown& s : shown) {
        // Tests the batch's whole box against the view, so a batch that only reaches in at the
        // edge counts with all its instances.
        if (camera->isVisible(s.entity->getWorldBoundingBox(true))) {
            inView += s.instances;
            trianglesInView += s.triangles;
            ++batchesInView;
        }
    }
    const double withoutMs = median(without), withMs = median(with);
    std::printf("  batches around the start: %zu (%zu cells x templates) holding %zu instances, %zu triangles, %.2f MiB "
                "of buffers; built in %.0f ms\n",
                shown.size(), shown.size(), batches->drawnInstances(), batches->drawnTriangles(),
                batches->bufferBytes() / (1024.0 * 1024.0), buildMs);
    std::printf("  start view: %zu batches in view, %zu instances, %zu of their triangles; triangles drawn %zu without, "
                "%zu with\n",
                batchesInView, inView, trianglesInView, trianglesWithout, trianglesWith);
    std::printf("  start view frame: without %.1f ms, with %.1f ms\n", withoutMs, withMs);
    // The target is a ratio: 12 ms against 8 ms gives 1.5 and meets it, while exactly 2 counts as
    // missed.
    bench::line("start view frame with / without the instances", withMs / withoutMs, "x", 2.0);
    std::printf("  memory: store %.1f bytes per instance (20 of them the instance); batches %.0f buffer bytes per drawn "
                "instance, heap %.0f and resident %.0f bytes per drawn instance\n",
                storeBytes, double(batches->bufferBytes()) / double(batches->drawnInstances()),
                heapBatches * 1024 * 1024 / double(batches->drawnInstances()),
                residentBatches * 1024 * 1024 / double(batches->drawnInstances()));
    std::fflush(stdout);

    for (const InstanceBatches::Shown& s : shown)
        s.entity->setVisible(true);
    // The flight with batches comes first; they are then destroyed, so the second flight carries
    // neither their drawing nor their updates. fly() sets the same starting point for both.
    const Flight withFlight = fly(engine, *ground, *horizon, batches.get());
    batches.reset();
    const Flight withoutFlight = fly(engine, *ground, *horizon, nullptr);
    std::printf("  fast flight, %d frames: with instances median %.1f ms, worst %.1f ms (the batches' own work at most "
                "%.2f ms); without: median %.1f ms, worst %.1f ms\n",
                FLIGHT_FRAMES, withFlight.median, withFlight.worst, withFlight.batchesWorst, withoutFlight.median,
                withoutFlight.worst);
    std::fflush(stdout);

    // The links held by reach and the ground are cut before the horizon is freed, so that neither
    // can reach it afterwards.
    reach.setHorizon(nullptr);
    ground->onPagesChanged = nullptr;
    horizon.reset();
    // The shared record outlives main's locals, so the pointer that loadDefaultGround() stored
    // there is cleared before the ground is destroyed.
    DataConnectSing::getSingleton()->getDataConnector()->ground = nullptr;
    ground->stopBuilds();
    return 0;
}
