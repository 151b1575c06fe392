// Casts for the ground alone are answered from the page grid, walking each page's cells along
// the ray. Their answers must be exactly those of the box query with every triangle tested:
// compared bit for bit over the default world's start disc, over freshly stroked ground, on the
// skirts between full and half pages, and (the cell walk alone) on a page mesh of 51 x 51
// vertices laid either way round.
#include "EveryTriangleCast.h"
#include "GlMediaEngine.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "GridCast.h"
#include "GroundCast.h"
#include "MeshInfo.h"
#include "MyPlane.h"
#include "MyRaycast.h"
#include "Strona.h"
#include "Stronicowanie.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Ogre::Ray;
using Ogre::Vector3;

DataConnector* shared() { return DataConnectSing::getSingleton()->getDataConnector(); }

// Rays of every kind a ground cast meets: straight down on page corners, cell corners and cell
// edges and at random, from cameras high and low over an area, grazing and from below.
std::vector<Ray> raysOver(float x0, float z0, float extent, float cell, float groundHeight, unsigned seed)
{
    std::vector<Ray> rays;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> across(0, extent), unit(-1, 1);
    const Vector3 down = Vector3::NEGATIVE_UNIT_Y;
    for (float x = x0; x <= x0 + extent; x += cell * 7)
        for (float z = z0; z <= z0 + extent; z += cell * 5) {
            rays.emplace_back(Vector3(x, 2000, z), down);
            rays.emplace_back(Vector3(x + cell / 2, 2000, z), down);
        }
    const Vector3 eyes[] = {{x0 + extent / 2, groundHeight + 300, z0 + extent + 500},
                            {x0 - 200, groundHeight + 3000, z0 - 200},
                            {x0 + extent / 3, groundHeight + 40, z0 + extent / 3}};
    for (int k = 0; k < 300; ++k) {
        rays.emplace_back(Vector3(x0 + across(random), 1000, z0 + across(random)), down);
        const Vector3 target(x0 + across(random), groundHeight, z0 + across(random));
        for (const Vector3& eye : eyes)
            rays.emplace_back(eye, (target - eye).normalisedCopy());
        rays.emplace_back(Vector3(x0 + across(random), groundHeight + 60, z0 + across(random)),
                          Vector3(unit(random), -0.03f * std::abs(unit(random)), unit(random)).normalisedCopy());
        rays.emplace_back(Vector3(x0 + across(random), -3000, z0 + across(random)),
                          Vector3(unit(random), 1, unit(random)).normalisedCopy());
        rays.emplace_back(Vector3(x0 + across(random), groundHeight + 500, z0 + across(random)),
                          Vector3(unit(random) * 0.2f, -1, unit(random) * 0.2f).normalisedCopy());
    }
    return rays;
}

class DefaultGroundCast : public testsupport::GlMediaEngine {
protected:
    void addMedia() override
    {
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(MEDIA_BUILD_DIR "/seed", "FileSystem",
                                                                       "General");
    }

    void SetUp() override
    {
        GlMediaEngine::SetUp();
        if (HasFatalFailure())
            return;
        shared()->mSceneMgr = scene_;
        ground = std::make_unique<Ogre::Stronicowanie>(scene_->getRootSceneNode()->createChildSceneNode("Kafle"));
        ground->loadTerrain("mapa.bin", 1000, 1000);
        ground->loadLayers("terrain.png");
        ground->dodajStrone(Vector3(100, 0, 350));
        shared()->ground = ground.get();
    }

    void TearDown() override
    {
        shared()->ground = nullptr;
        ground.reset();
        GlMediaEngine::TearDown();
    }

    // Every ray through the editor's ground casters and through the plain cast, point and entity
    // compared; returns how many casts hit.
    int compare(const std::vector<Ray>& rays)
    {
        int hits = 0;
        for (unsigned maxHits : {2u, 5u, 4u, 0u}) {
            MyRaycast caster(static_cast<int>(maxHits));
            caster.setRayMask(Ogre::Flags::GROUND_OBJ);
            for (size_t r = 0; r < rays.size(); ++r) {
                Vector3 got(-1, -1, -1), gotAlone(-1, -1, -1), expected(-1, -1, -1);
                Ogre::Entity* gotEntity = nullptr;
                Ogre::Entity* expectedEntity = nullptr;
                const bool hit = caster.raycastFromPoint(rays[r], got, gotEntity);
                const bool hitAlone = caster.raycastFromPoint(rays[r], gotAlone);
                const bool expectedHit = testsupport::everyTriangleCast(
                    scene_, rays[r], maxHits, Ogre::Flags::GROUND_OBJ, expected, expectedEntity);
                EXPECT_EQ(hit, expectedHit) << "ray " << r << " maxHits " << maxHits;
                EXPECT_EQ(hitAlone, expectedHit) << "ray " << r << " maxHits " << maxHits;
                EXPECT_EQ(got, expected) << "ray " << r << " maxHits " << maxHits;
                EXPECT_EQ(gotAlone, expected) << "ray " << r << " maxHits " << maxHits;
                EXPECT_EQ(gotEntity, expectedEntity) << "ray " << r << " maxHits " << maxHits;
                hits += hit;
            }
        }
        return hits;
    }

    std::unique_ptr<Ogre::Stronicowanie> ground;
};

TEST_F(DefaultGroundCast, SameAnswersAsTestingEveryTriangle)
{
    ASSERT_EQ(ground->lista.size(), 69u);
    // The start disc's middle, with the page corners around the player's start.
    const std::vector<Ray> rays = raysOver(-1500, -1200, 3000, 62.5f, 0, 11);
    EXPECT_GT(compare(rays), static_cast<int>(rays.size()));
    // The player's start, as the walking figures cast: down from 1000 above.
    Vector3 point, expected;
    Ogre::Entity* entity = nullptr;
    MyRaycast player(5);
    player.setRayMask(Ogre::Flags::GROUND_OBJ);
    ASSERT_TRUE(player.raycastFromPoint(Vector3(100, 1000, 350), Vector3::NEGATIVE_UNIT_Y, point));
    ASSERT_TRUE(testsupport::everyTriangleCast(scene_, Ray(Vector3(100, 1000, 350), Vector3::NEGATIVE_UNIT_Y), 5,
                                               Ogre::Flags::GROUND_OBJ, expected, entity));
    EXPECT_EQ(point, expected);
}

TEST_F(DefaultGroundCast, SameAnswersOverFreshlyStrokedGround)
{
    // A tall hill and a deep pit on a page corner and inside a page, heights refreshed as a
    // stroke leaves them.
    ground->setSelectedLayer(0);
    const int strokes[][3] = {{0, 0, 3000}, {130, 370, -2500}, {-700, 600, 1200}};
    for (const auto& s : strokes) {
        const Ogre::Vector2 sample = ground->getPixeltoVertexCoords(Ogre::Real(s[0]), Ogre::Real(s[1]));
        ground->drawCircle(long(sample.x), long(sample.y), 25, s[2]);
        ground->refreshInRadius(s[0], s[1]);
    }
    const std::vector<Ray> rays = raysOver(-1200, -800, 2000, 62.5f, 300, 23);
    EXPECT_GT(compare(rays), static_cast<int>(rays.size()));
}

TEST_F(DefaultGroundCast, SkirtPagesAreAnsweredFromTheirGrid)
{
    // Hills and pits across the borders between the full pages around the start and the half
    // pages beyond, so that the grids part and the skirts show.
    ground->setSelectedLayer(0);
    const int strokes[][3] = {{1000, 300, 2500}, {-400, -1000, -2000}, {-1000, -600, 1800}, {600, 1000, 2200}};
    for (const auto& s : strokes) {
        const Ogre::Vector2 sample = ground->getPixeltoVertexCoords(Ogre::Real(s[0]), Ogre::Real(s[1]));
        ground->drawCircle(long(sample.x), long(sample.y), 25, s[2]);
        ground->refreshInRadius(s[0], s[1]);
    }
    scene_->getRootSceneNode()->_update(true, false);
    std::vector<Ogre::Entity*> skirted;
    int fullSkirted = 0;
    for (Strona* page : ground->lista)
        if (page->skirts) {
            skirted.push_back(page->p0);
            fullSkirted += page->level == MyPlane::FULL;
        }
    ASSERT_EQ(fullSkirted, 4);

    // At points along each border of each skirted page, nearly level rays aimed a little below
    // the border's height, from outside and from inside, square to the border and slanting.
    struct Approach {
        float across, along, rise; // direction: out of the page, along the border, upwards
    };
    const Approach approaches[] = {{-1, 0, -0.02f}, {-1, 0.6f, -0.01f}, {-1, -0.4f, -0.05f}, {1, 0.3f, -0.02f},
                                   {-1, 0, 0.01f},  {-0.05f, 1, -0.01f}};
    const float depths[] = {0.5f, 6};
    std::vector<Ray> rays;
    for (Ogre::Entity* page : skirted) {
        // The page's square: its grid's first and last vertices are opposite corners.
        MeshInfo info;
        size_t vertexCount = 0, indexCount = 0;
        Vector3* vertices = nullptr;
        Ogre::uint32* indices = nullptr;
        const Ogre::Node* node = page->getParentNode();
        info.getMeshInformation(page->getMesh(), vertexCount, vertices, indexCount, indices,
                                node->_getDerivedPosition(), node->_getDerivedOrientation(), node->_getDerivedScale());
        const size_t n = static_cast<size_t>(std::lround(std::sqrt(double(vertexCount) + 4))) - 2;
        Vector3 lo = vertices[0], hi = vertices[0];
        lo.makeFloor(vertices[n * n - 1]);
        hi.makeCeil(vertices[n * n - 1]);
        delete[] vertices;
        delete[] indices;
        for (int border = 0; border < 4; ++border) {
            const bool alongX = border < 2;
            const float line = border == 0 ? lo.z : border == 1 ? hi.z : border == 2 ? lo.x : hi.x;
            const float out = border == 0 || border == 2 ? -1.0f : 1.0f;
            for (float f : {0.013f, 0.5f, 0.98f}) {
                const float at = alongX ? lo.x + f * (hi.x - lo.x) : lo.z + f * (hi.z - lo.z);
                const Vector3 inside = alongX ? Vector3(at, 5000, line - out * 0.01f)
                                              : Vector3(line - out * 0.01f, 5000, at);
                Ogre::Real top = 0;
                ASSERT_TRUE(testsupport::everyTriangle(Ray(inside, Vector3::NEGATIVE_UNIT_Y), page, top));
                const float height = 5000 - top;
                for (const float depth : depths)
                    for (const Approach& a : approaches) {
                        const Vector3 target =
                            alongX ? Vector3(at, height - depth, line) : Vector3(line, height - depth, at);
                        const Vector3 toward = alongX ? Vector3(a.along, a.rise, a.across * out)
                                                      : Vector3(a.across * out, a.rise, a.along);
                        const Vector3 d = toward.normalisedCopy();
                        rays.emplace_back(target - d * 300, d);
                    }
            }
        }
    }

    // Each skirted page alone: the walk with its skirts against every triangle of its mesh.
    int skirtHits = 0;
    for (Ogre::Entity* page : skirted) {
        const Ogre::VertexData* data = page->getMesh()->sharedVertexData;
        const size_t n = static_cast<size_t>(std::lround(std::sqrt(double(data->vertexCount) + 4))) - 2;
        const size_t gridIndices = (n - 1) * (n - 1) * 6;
        for (size_t r = 0; r < rays.size(); ++r) {
            Ogre::Real walked = -1, expected = -1;
            size_t triangle = 0;
            const GridCast::Outcome outcome =
                GridCast::cast(rays[r], page, page->getWorldBoundingBox(true), false, walked);
            ASSERT_NE(outcome, GridCast::NOT_A_GRID) << page->getName();
            const bool hit = testsupport::everyTriangle(rays[r], page, expected, &triangle);
            EXPECT_EQ(outcome == GridCast::HIT, hit) << page->getName() << " ray " << r;
            if (hit) {
                EXPECT_EQ(walked, expected) << page->getName() << " ray " << r;
                skirtHits += triangle >= gridIndices;
            }
        }
    }
    EXPECT_GT(skirtHits, static_cast<int>(rays.size() / 4));

    // The whole ground: the editor's casters against the plain cast, and most casts decided by
    // the page grid.
    EXPECT_GT(compare(rays), static_cast<int>(rays.size()));
    int decided = 0;
    for (const Ray& ray : rays) {
        Ogre::Real distance;
        Ogre::Entity* entity;
        decided += GroundCast::cast(*ground, ray, 2, distance, entity) != GroundCast::UNDECIDED;
    }
    EXPECT_GT(decided, static_cast<int>(rays.size() * 3 / 4));
}

// The cell walk on a grid finer than the pages': 51 x 51 vertices, one per 20 units, with and
// without skirts.
class FineGridCast : public testsupport::GlMediaEngine {
protected:
    static float relief(float x, float z)
    {
        return 60 * std::sin(x / 90) * std::cos(z / 130) + 25 * std::sin(x / 31 + z / 47) + (x > 3600 ? 400 : 0);
    }

    // A MyPlane page mesh of 50 x 50 cells, heights from relief, as a ground entity at `at`; its
    // skirts, when it has them, hang 40 below the border.
    Ogre::Entity* finePage(const std::string& name, const Vector3& at, const Ogre::Quaternion& turn,
                           bool skirts = false)
    {
        MyPlane plane;
        plane.pMesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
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
        params.skirts = skirts;
        plane.loadManualPlane(plane.pMesh.get(), params);

        Ogre::VertexData* data = plane.pMesh->sharedVertexData;
        const Ogre::VertexElement* position = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
        Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(position->getSource());
        auto* bytes = static_cast<unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_NORMAL));
        float low = 0, high = 0;
        for (size_t v = 0; v < data->vertexCount; ++v) {
            float p[3];
            std::memcpy(p, bytes + v * buffer->getVertexSize() + position->getOffset(), sizeof(p));
            const Vector3 world = at + turn * Vector3(p[0], 0, p[2]);
            p[1] = relief(world.x, world.z) - (v >= 51 * 51 ? 40 : 0);
            low = std::min(low, p[1]);
            high = std::max(high, p[1]);
            std::memcpy(bytes + v * buffer->getVertexSize() + position->getOffset(), p, sizeof(p));
        }
        buffer->unlock();
        plane.pMesh->_setBounds(Ogre::AxisAlignedBox(-500, low, -500, 500, high, 500), true);

        Ogre::Entity* entity = scene_->createEntity(name, plane.pMesh);
        entity->setQueryFlags(Ogre::Flags::GROUND_OBJ);
        scene_->getRootSceneNode()->createChildSceneNode(at, turn)->attachObject(entity);
        return entity;
    }

};

TEST_F(FineGridCast, CellWalkFindsWhatEveryTriangleFinds)
{
    struct Layout {
        const char* name;
        Vector3 at;
        Ogre::Quaternion turn;
        bool skirts;
    };
    const Ogre::Quaternion quarter(Ogre::Degree(90), Vector3::UNIT_Y);
    const Layout layouts[] = {{"fineAsPages", Vector3(3500, 0, -2500), Ogre::Quaternion::IDENTITY, false},
                              {"fineQuarterTurned", Vector3(-6500, 0, 4500), quarter, false},
                              {"fineSkirted", Vector3(3500, 0, 2500), Ogre::Quaternion::IDENTITY, true},
                              {"fineSkirtedQuarterTurned", Vector3(-6500, 0, -4500), quarter, true}};
    for (const Layout& layout : layouts) {
        Ogre::Entity* page = finePage(layout.name, layout.at, layout.turn, layout.skirts);
        scene_->getRootSceneNode()->_update(true, false);
        std::vector<Ray> rays = raysOver(layout.at.x - 500, layout.at.z - 500, 1000, 20, 0, 5);
        // Level rays from 200 outside each border, aimed 10 below it: on the skirts, where there are.
        for (int border = 0; border < 4; ++border)
            for (float along = -490; along <= 490; along += 49) {
                const Vector3 out = border == 0 ? Vector3::UNIT_X : border == 1 ? Vector3::NEGATIVE_UNIT_X
                                  : border == 2 ? Vector3::UNIT_Z : Vector3::NEGATIVE_UNIT_Z;
                const Vector3 side(out.z, 0, -out.x);
                const Vector3 edge = layout.at + out * 500 + side * along;
                const Vector3 target(edge.x, relief(edge.x, edge.z) - 10, edge.z);
                const Vector3 d = (-out * 200 + side * (along / 20) + Vector3(0, -2, 0)).normalisedCopy();
                rays.emplace_back(target - d * 200, d);
            }
        int hits = 0, skirtHits = 0;
        for (size_t r = 0; r < rays.size(); ++r) {
            Ogre::Real walked = -1, expected = -1;
            const GridCast::Outcome outcome =
                GridCast::cast(rays[r], page, page->getWorldBoundingBox(true), false, walked);
            ASSERT_NE(outcome, GridCast::NOT_A_GRID) << layout.name;
            size_t triangle = 0;
            const bool hit = testsupport::everyTriangle(rays[r], page, expected, &triangle);
            EXPECT_EQ(outcome == GridCast::HIT, hit) << layout.name << " ray " << r;
            if (hit) {
                EXPECT_EQ(walked, expected) << layout.name << " ray " << r;
            }
            hits += hit;
            skirtHits += hit && triangle >= 50 * 50 * 6;
        }
        EXPECT_EQ(skirtHits > 40, layout.skirts) << layout.name;
        EXPECT_GT(hits, static_cast<int>(rays.size() / 2)) << layout.name;
    }
}

TEST_F(FineGridCast, OtherMeshesAreLeftToTheFullTest)
{
    // A square vertex count is not enough: a mesh tilted off the ground is not a ground grid.
    Ogre::Entity* tilted =
        finePage("fineTilted", Vector3(0, 0, 0), Ogre::Quaternion(Ogre::Degree(30), Vector3::UNIT_Y));
    scene_->getRootSceneNode()->_update(true, false);
    Ogre::Real closest = -1;
    EXPECT_EQ(GridCast::cast(Ray(Vector3(10, 1000, 10), Vector3::NEGATIVE_UNIT_Y), tilted,
                             tilted->getWorldBoundingBox(true), false, closest),
              GridCast::NOT_A_GRID);
    // Skirts off their border: a skirt vertex moved half a cell sideways, met by a ray straight
    // down on that border.
    Ogre::Entity* shifted = finePage("fineSkirtShifted", Vector3(5000, 0, 0), Ogre::Quaternion::IDENTITY, true);
    Ogre::VertexData* data = shifted->getMesh()->sharedVertexData;
    const Ogre::VertexElement* position = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(position->getSource());
    {
        Ogre::HardwareBufferLockGuard lock(buffer.get(), Ogre::HardwareBuffer::HBL_NORMAL);
        float* p = reinterpret_cast<float*>(static_cast<unsigned char*>(lock.pData) +
                                            (51 * 51 + 25) * buffer->getVertexSize() + position->getOffset());
        p[0] += 10;
    }
    scene_->getRootSceneNode()->_update(true, false);
    EXPECT_EQ(GridCast::cast(Ray(Vector3(5000, 1000, -500), Vector3::NEGATIVE_UNIT_Y), shifted,
                             shifted->getWorldBoundingBox(true), false, closest),
              GridCast::NOT_A_GRID);
    Ogre::Entity* sphere = scene_->createEntity("ball", Ogre::SceneManager::PT_SPHERE);
    scene_->getRootSceneNode()->createChildSceneNode()->attachObject(sphere);
    scene_->getRootSceneNode()->_update(true, false);
    EXPECT_EQ(GridCast::cast(Ray(Vector3(0, 1000, 0), Vector3::NEGATIVE_UNIT_Y), sphere,
                             sphere->getWorldBoundingBox(true), false, closest),
              GridCast::NOT_A_GRID);
}

} // namespace
