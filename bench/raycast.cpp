// Ray cast figures: the ground ray under the mouse over a start disc of terrain-like pages with
// scene figures standing on it, plus the other cast kinds the editor makes and what one cast is
// made of. Uses a RenderSystem_GL window when DISPLAY is set (buffers as the editor has them:
// GPU buffers with shadow copies), otherwise system-memory buffers.
#include "BenchSupport.h"
#include "EveryTriangleCast.h"

#include "Flags.h"
#include "MyRaycast.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Ogre::Vector3;

constexpr float pageSize = 1000;
// Mesh indices are 16 bit, so a side may grow to 255 quads at most: 256 x 256 vertices use up the
// indices 0 to 65535.
constexpr int pageGrid = 16; // quads per page side: 17 x 17 = 289 vertices, 1536 indices

using bench::median;
using bench::percentile;
using testsupport::everyTriangleCast;

// Median time of one call in microseconds over `runs` runs.
double medianUs(int runs, const std::function<void()>& work)
{
    // `runs` must be at least 1, because the median indexes into the samples without checking for
    // an empty list.
    std::vector<double> times;
    times.reserve(runs);
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        // The second clock reading is taken before push_back runs, so storing the sample is not
        // part of the measured time.
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return median(times);
}

float height(float x, float z)
{
    // Stays within -55 to 55 (amplitudes 40 and 15) and takes world coordinates. Page vertices and
    // figure positions both use it, which is what puts the figures on the ground.
    return 40 * std::sin(x / 170) * std::cos(z / 230) + 15 * std::sin(x / 53 + z / 71);
}

// Position, normal and texture coordinate per vertex, static write-only with shadow copies.
Ogre::VertexData* vertexData(const std::vector<Vector3>& positions)
{
    // The caller takes over this raw pointer; makeMesh hands it to the submesh, which deletes it
    // with itself.
    auto* data = new Ogre::VertexData();
    data->vertexCount = positions.size();
    Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    size_t offset = 0;
    // Each element starts where the previous one ends: offsets 0, 12 and 24, leaving `offset` at
    // 32 bytes. That is the vertex stride, and it must match the 8 floats per vertex pushed into
    // `raw` below.
    offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
    offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
    offset += decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES).getSize();
    auto buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        offset, positions.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    std::vector<float> raw;
    for (const Vector3& p : positions) {
        // This is the direction from the mesh's origin to the vertex, not a surface normal. It
        // fills the layout; the triangle tests at the end of main read positions only.
        const Vector3 n = p.normalisedCopy();
        raw.insert(raw.end(), {p.x, p.y, p.z, n.x, n.y, n.z, p.x / pageSize, p.z / pageSize});
    }
    buffer->writeData(0, buffer->getSizeInBytes(), raw.data(), true);
    data->vertexBufferBinding->setBinding(0, buffer);
    return data;
}

Ogre::MeshPtr makeMesh(const std::string& name, const std::vector<Vector3>& positions,
                       const std::vector<Ogre::uint16>& indices)
{
    // The name must be unused in the group, since creating a second mesh under it throws. main
    // also uses the name to find a page again.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->vertexData = vertexData(positions);
    auto indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    indexBuffer->writeData(0, indexBuffer->getSizeInBytes(), indices.data(), true);
    sub->indexData->indexBuffer = indexBuffer;
    sub->indexData->indexCount = indices.size();
    Ogre::AxisAlignedBox bounds;
    for (const Vector3& p : positions)
        bounds.merge(p);
    // A manual mesh gets no bounds from its buffers. With the box left empty, the scene's ray
    // query would never report the entities made from it.
    mesh->_setBounds(bounds);
    mesh->_setBoundingSphereRadius((bounds.getMaximum() - bounds.getMinimum()).length() / 2);
    mesh->load();
    return mesh;
}

// One terrain-like page in local coordinates, (0, 0) to (1000, 1000), heights of the world
// position given by its corner.
Ogre::MeshPtr pageMesh(const std::string& name, float cornerX, float cornerZ)
{
    // Vertices are stored row by row, 17 to a row and 62.5 apart. Heights come from world
    // coordinates, so the last column of one page and the first column of the next agree and the
    // ground has no steps at the seams.
    std::vector<Vector3> positions;
    const float step = pageSize / pageGrid;
    for (int row = 0; row <= pageGrid; ++row)
        for (int col = 0; col <= pageGrid; ++col)
            positions.emplace_back(col * step, height(cornerX + col * step, cornerZ + row * step), row * step);
    std::vector<Ogre::uint16> indices;
    for (int row = 0; row < pageGrid; ++row)
        for (int col = 0; col < pageGrid; ++col) {
            // Corners of one quad: a and b on this row, c and d on the next. For row 1, col 2 they
            // are 19, 20, 36 and 37, giving the triangles 19, 36, 20 and 20, 36, 37. Swapping two
            // corners would turn the face down, and the one-sided test in main would then miss it
            // from above.
            const auto a = static_cast<Ogre::uint16>(row * (pageGrid + 1) + col);
            const auto b = static_cast<Ogre::uint16>(a + 1);
            const auto c = static_cast<Ogre::uint16>(a + pageGrid + 1);
            const auto d = static_cast<Ogre::uint16>(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d}); // front face up
        }
    return makeMesh(name, positions, indices);
}

// A closed figure of 12 x 14 segments (312 triangles), radius 10, height 40, standing on y = 0.
Ogre::MeshPtr figureMesh()
{
    // Gives 13 rows of 15 vertices. The last vertex of a row lies on the first one again, so the
    // index loop needs no wrap-around.
    const int rings = 12, segments = 14;
    std::vector<Vector3> positions;
    for (int r = 0; r <= rings; ++r) {
        const float phi = Ogre::Math::PI * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const float theta = Ogre::Math::TWO_PI * s / segments;
            // phi runs from the top (y = 40) to the foot (y = 0). With the origin at the foot, a
            // node placed at the ground's height makes the figure stand on it.
            positions.emplace_back(10 * std::sin(phi) * std::cos(theta), 20 + 20 * std::cos(phi),
                                   10 * std::sin(phi) * std::sin(theta));
        }
    }
    std::vector<Ogre::uint16> indices;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a is on the current ring and b right below it. For r = 1, s = 2 they are 17 and 32,
            // giving 17, 18, 32 and 18, 33, 32, both facing outward. In the first and last ring
            // one triangle of each pair collapses at the pole.
            const auto a = static_cast<Ogre::uint16>(r * (segments + 1) + s);
            const auto b = static_cast<Ogre::uint16>(a + segments + 1);
            indices.insert(indices.end(), {a, static_cast<Ogre::uint16>(a + 1), b,
                                           static_cast<Ogre::uint16>(a + 1), static_cast<Ogre::uint16>(b + 1), b});
        }
    return makeMesh("figure", positions, indices);
}

// Owns the Ogre singletons for the whole run. main creates it before anything else, so it is
// destroyed after main's other locals, mesh pointers included.
struct Engine {
    std::unique_ptr<Ogre::LogManager> logs;
    std::unique_ptr<Ogre::Root> root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
    const char* kind = "";

    Engine()
    {
        // Made before the root, which uses an existing log manager instead of creating its own.
        // The log's last argument suppresses file output.
        logs = std::make_unique<Ogre::LogManager>();
        logs->createLog("bench.log", true, false, true);
        root = std::make_unique<Ogre::Root>("", "", "");
        // Only the variable's presence is checked; with a display that cannot be opened, window
        // creation fails rather than falling back to system memory.
        if (std::getenv("DISPLAY")) {
            bench::startGl(*root, "bench raycast", 320, 240);
            kind = "RenderSystem_GL, shadowed GPU buffers";
        } else {
            // With no render system started, nothing else supplies a buffer manager or sets up the
            // default materials, and the meshes and entities built in main need both.
            buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
            Ogre::MaterialManager::getSingleton().initialise();
            kind = "no render system, system-memory buffers";
        }
    }
    ~Engine()
    {
        // The root goes first, because the meshes it releases give their buffers back to the
        // manager, which must still exist. With a window `buffers` is null and its reset does
        // nothing. The log manager, declared first, goes last.
        root.reset();
        buffers.reset();
    }
};

} // namespace

int main()
{
    Engine engine;
    Ogre::SceneManager* scene = engine.root->createSceneManager("DefaultSceneManager", "test");
    Ogre::Camera* camera = scene->createCamera("FirstCamera");
    camera->setNearClipDistance(1);
    camera->setAspectRatio(800.0f / 600.0f);
    Ogre::SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode(Vector3(100, 300, 900));
    cameraNode->attachObject(camera);
    cameraNode->lookAt(Vector3(100, 0, 350), Ogre::Node::TS_WORLD);

    // Start disc: the pages whose cell lies within distance < 5 of the centre cell.
    Ogre::SceneNode* kafle = scene->getRootSceneNode()->createChildSceneNode("Kafle");
    int pages = 0;
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j) {
            // The bound is strict: cell (4, 2) with 20 stays, cell (3, 4) with 25 is left out. 69
            // pages remain, and no cell with i or j at 5 or -5 is among them.
            if (i * i + j * j >= 25)
                continue;
            // The page's low corner, half a page back from the cell's centre, so page (0, 0) spans
            // -500 to 500 on both axes.
            const float x = i * pageSize - pageSize / 2, z = j * pageSize - pageSize / 2;
            const std::string name = "page" + std::to_string(i) + "_" + std::to_string(j);
            Ogre::Entity* page = scene->createEntity(pageMesh(name, x, z));
            // Ray casts select by these flags, so the ground mask used below leaves the figures
            // out.
            page->setQueryFlags(Ogre::Flags::GROUND_OBJ);
            kafle->createChildSceneNode(Vector3(x, 0, z))->attachObject(page);
            ++pages;
        }

    // Scene figures near the viewer, standing on the ground.
    Ogre::MeshPtr figure = figureMesh();
    const int figures = 60;
    for (int k = 0; k < figures; ++k) {
        // A spiral: each figure turns 2.4 radians further, and the square root spreads them evenly
        // over the disc's area. Distances from (100, 350) run from about 82 (k = 0) to about 896
        // (k = 59).
        const float x = 100 + 900 * std::cos(k * 2.4f) * std::sqrt((k + 0.5f) / figures);
        const float z = 350 + 900 * std::sin(k * 2.4f) * std::sqrt((k + 0.5f) / figures);
        Ogre::Entity* entity = scene->createEntity(figure);
        entity->setQueryFlags(k % 3 == 0 ? Ogre::Flags::STATIC_OBJ : Ogre::Flags::MOVING_OBJ);
        scene->getRootSceneNode()->createChildSceneNode(Vector3(x, height(x, z), z))->attachObject(entity);
    }
    figure.reset();
    // No frame is rendered here, so node transforms and world boxes must be brought up to date by
    // hand before rays are made from the camera or cast at the scene.
    scene->_updateSceneGraph(camera);

    std::printf("bench_raycast (%s)\n", engine.kind);
    std::printf("  scene: %d pages of %d vertices / %d indices, %d figures of %zu triangles\n", pages,
                (pageGrid + 1) * (pageGrid + 1), pageGrid * pageGrid * 6, figures,
                static_cast<size_t>(12 * 14 * 2));

    // Mouse positions over the lower two thirds of an 800 x 600 window (the upper part is sky
    // or far ground near the horizon, also sampled).
    std::vector<Ogre::Ray> mouseRays;
    // Samples the centres of a 10 x 10 grid over the view, 0.05 to 0.95 each way, row by row from
    // the top.
    for (int py = 0; py < 10; ++py)
        for (int px = 0; px < 10; ++px)
            mouseRays.push_back(camera->getCameraToViewportRay((px + 0.5f) / 10, (py + 0.5f) / 10));

    // An odd count makes each median a real sample. The reference cast gets runs / 4 = 50, where
    // the median is the mean of the middle two.
    const int runs = 201;
    // Each mouse ray timed with the editor's caster and with the plain reference cast, whose
    // answers must be the same point and entity, bit for bit.
    auto castFigures = [&](const char* label, int maxHits, int mask, bool withEntity) {
        MyRaycast caster(maxHits);
        caster.setRayMask(mask);
        std::vector<double> perRay, perRayReference;
        int hits = 0, differ = 0;
        for (const Ogre::Ray& ray : mouseRays) {
            // Both points start out equal, so a ray that misses in both casts counts as agreement
            // provided neither cast writes to its output.
            Vector3 point(-1, -1, -1), expected(-1, -1, -1);
            Ogre::Entity* entity = nullptr;
            Ogre::Entity* expectedEntity = nullptr;
            const bool hit = caster.raycastFromPoint(ray, point, entity);
            const bool expectedHit = everyTriangleCast(scene, ray, maxHits, mask, expected, expectedEntity);
            hits += hit;
            // Adds at most 1 per ray, whichever of the three results differs. The comparison is
            // exact, with no tolerance.
            differ += hit != expectedHit || point != expected || entity != expectedEntity;
            // Each ray is reduced to its own median first, so the median, p90 and maximum printed
            // later describe the spread between rays and not the jitter between runs.
            perRay.push_back(medianUs(runs, [&] {
                if (withEntity)
                    caster.raycastFromPoint(ray, point, entity);
                else
                    caster.raycastFromPoint(ray, point);
            }));
            // Overwrites point and entity, which is harmless only because the comparison above is
            // already done.
            perRayReference.push_back(medianUs(runs / 4, [&] { everyTriangleCast(scene, ray, maxHits, mask, point, entity); }));
        }
        const auto slow = std::count_if(perRay.begin(), perRay.end(), [](double us) { return us >= 6; });
        std::printf("  %-44s median %6.1f us, p90 %6.1f us, max %6.1f us (%d of %zu mouse rays hit, %d at 6 us or more)\n",
                    label, median(perRay), percentile(perRay, 0.9), percentile(perRay, 1.0), hits, mouseRays.size(),
                    static_cast<int>(slow));
        std::printf("  %-44s median %6.1f us with every triangle tested; answers differing: %d of %zu\n", "",
                    median(perRayReference), differ, mouseRays.size());
        return median(perRay);
    };

    const double ground = castFigures("ground under the mouse (maxHits 2, ground)", 2, Ogre::Flags::GROUND_OBJ, false);
    castFigures("object under the mouse (maxHits 2, no mask)", 2, 0, true);

    // Player ground following: straight down from 1000 above a point near the player.
    {
        MyRaycast caster(5);
        caster.setRayMask(Ogre::Flags::GROUND_OBJ);
        Vector3 point;
        const double us = medianUs(runs * 10, [&] {
            caster.raycastFromPoint(Vector3(130, 1000, 370), Vector3::NEGATIVE_UNIT_Y, point);
        });
        std::printf("  %-44s median %6.1f us\n", "ground below the player (maxHits 5, ground)", us);
    }

    // What one cast is made of: the engine's box query alone, and one page's extraction and
    // triangle tests.
    {
        // Row 5, column 5 of the grid, the view position (0.55, 0.55).
        const Ogre::Ray ray = mouseRays[55];
        // Creating and destroying the query is part of the measured time. The 0 in
        // setSortByDistance means no limit on the results.
        const double query = medianUs(runs * 10, [&] {
            Ogre::RaySceneQuery* q = scene->createRayQuery(ray, Ogre::Flags::GROUND_OBJ);
            q->setSortByDistance(true, 0);
            q->execute();
            scene->destroyQuery(q);
        });
        MeshInfo info;
        // The page of the centre cell, whose corner is at (-500, -500); the same offset is passed
        // to the extraction to get world positions.
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName("page0_0", "General");
        size_t vertexCount = 0, indexCount = 0;
        Vector3* vertices = nullptr;
        Ogre::uint32* indices = nullptr;
        const double extract = medianUs(runs * 10, [&] {
            info.getMeshInformation(mesh, vertexCount, vertices, indexCount, indices, Vector3(-500, 0, -500),
                                    Ogre::Quaternion::IDENTITY, Vector3::UNIT_SCALE);
            // getMeshInformation hands over new arrays on each call, so they are freed inside the
            // timed work and their release counts too.
            delete[] vertices;
            delete[] indices;
        });
        // The timed runs freed their arrays, so one more extraction provides the data for the
        // triangle tests.
        info.getMeshInformation(mesh, vertexCount, vertices, indexCount, indices, Vector3(-500, 0, -500),
                                Ogre::Quaternion::IDENTITY, Vector3::UNIT_SCALE);
        int found = 0;
        const double triangles = medianUs(runs * 10, [&] {
            // Tests all 1536 / 3 = 512 triangles without stopping at a hit. The flags true, false
            // accept front faces only, which point up on a page.
            for (size_t k = 0; k + 2 < indexCount; k += 3)
                found += Ogre::Math::intersects(ray, vertices[indices[k]], vertices[indices[k + 1]],
                                                vertices[indices[k + 2]], true, false).first;
        });
        delete[] vertices;
        delete[] indices;
        mesh.reset();
        std::printf("  parts: box query %.1f us; per page: extraction %.1f us, %zu triangle tests %.1f us\n", query,
                    extract, indexCount / 3, triangles);
    }

    // The verdict is only printed: the exit code stays 0 on a miss, so a script has to read the
    // output.
    std::printf("  target for the ground ray under the mouse: < 6 us -> %s\n", ground < 6 ? "met" : "MISSED");
    return 0;
}
