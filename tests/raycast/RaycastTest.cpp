/*
 * Checks the mesh raycaster on small hand-made scenes: which entity a cast reports, the exact or
 * near point, and what it leaves alone on a miss or an engine exception. Most tests follow one
 * path: place entities with query flags, call refresh() once nodes are placed or moved, then cast
 * and compare. Outputs start from marker values, so that a write on a failed cast shows up. The
 * later part reads a mesh's vertices and indices out directly and repeats a cast on buffers held
 * by the GPU, where a rendered frame takes the place of refresh().
 */
#include "TestEngine.h"
#include "TestMeshes.h"

#include "Flags.h"
#include "MyRaycast.h"

#include <memory>
#include <ostream>

namespace {

using Ogre::Flags;
using Ogre::Quaternion;
using Ogre::Vector3;

// Start value for result points. No expected hit lies here, so finding it after a cast proves that
// the cast wrote nothing.
const Vector3 untouched(-7, -7, -7);

// Fixture for scenes built from single entities, each on its own child of the root node, so one
// can be moved without moving the others.
class Raycast : public testsupport::HeadlessEngine {
protected:
    // The flags are what a caster's mask is compared with. The default marks the entity as a
    // moving object, so a test about ground or static objects must pass its own flags.
    Ogre::Entity* place(const Ogre::MeshPtr& mesh, const Vector3& position,
                        const Quaternion& orientation = Quaternion::IDENTITY,
                        const Vector3& scale = Vector3::UNIT_SCALE, Ogre::uint32 flags = Flags::MOVING_OBJ)
    {
        Ogre::Entity* entity = scene_->createEntity(mesh);
        entity->setQueryFlags(flags);
        Ogre::SceneNode* node = scene_->getRootSceneNode()->createChildSceneNode(position, orientation);
        node->setScale(scale);
        node->attachObject(entity);
        return entity;
    }

    // Builds a fresh caster per cast, so no state carries over between casts. It returns a named
    // local by value, which needs MyRaycast to stay copyable or movable. Mask 0 filters nothing
    // out.
    static MyRaycast caster(int maxHits, int mask = 0)
    {
        MyRaycast ray(maxHits);
        ray.setRayMask(mask);
        return ray;
    }
};

TEST_F(Raycast, BoxHitButTriangleMissLeavesOutputsAlone)
{
    // The box spans 0 to 10 in x and y, but the slanted side runs along x + y = 10. The ray at (8,
    // 8) has the sum 16: inside the box, outside the triangle.
    place(TestMeshes::single("tri", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {0, 1, 2}), Vector3::ZERO);
    refresh();
    const Ogre::Ray ray(Vector3(8, 8, 10), Vector3::NEGATIVE_UNIT_Z);

    // The engine does report the box; only the triangle test rejects it.
    Ogre::RaySceneQuery* query = scene_->createRayQuery(ray);
    ASSERT_EQ(query->execute().size(), 1u);
    scene_->destroyQuery(query);

    Vector3 result = untouched;
    // An address that is neither null nor a real entity, so that a cast which resets the pointer
    // to null on a miss is caught too. It is only compared, never dereferenced.
    auto* const sentinel = reinterpret_cast<Ogre::Entity*>(0x1);
    Ogre::Entity* entity = sentinel;
    MyRaycast caster(5);
    EXPECT_FALSE(caster.raycastFromPoint(ray, result, entity));
    EXPECT_EQ(result, untouched);
    EXPECT_EQ(entity, sentinel);
}

// One unit quad (front face +z) placed with a world transform, cast at with all three forms.
struct CastCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Vector3 position;
    Quaternion orientation;
    Vector3 scale;
    Vector3 origin;
    Vector3 direction;
    bool hit;
    // Read only when hit is true; a miss is checked against the untouched marker instead.
    Vector3 expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures rather
// than the raw bytes of the struct.
void PrintTo(const CastCase& c, std::ostream* os) { *os << c.name; }

// Turns the quad's front from +z to +x and takes local x to world -z. It must stay above the
// table, which copies it during initialisation in order of definition.
const Quaternion quarterY(Ogre::Degree(90), Vector3::UNIT_Y);

// In the last row the scale stretches local x by 4 before the turn, so world z = -3.5 is local x =
// 3.5 / 4 = 0.875, still on the quad. The plane has moved to x = 5, where the ray from x = 20
// meets it. Applying the transforms in another order would move the hit or lose it.
const CastCase castCases[] = {
    {"FrontFace", Vector3::ZERO, Quaternion::IDENTITY, Vector3::UNIT_SCALE, {0.5f, 0.25f, 10}, {0, 0, -1}, true, {0.5f, 0.25f, 0}},
    {"BackFace", Vector3::ZERO, Quaternion::IDENTITY, Vector3::UNIT_SCALE, {0.5f, 0.25f, -10}, {0, 0, 1}, false, {}},
    {"PointingAway", Vector3::ZERO, Quaternion::IDENTITY, Vector3::UNIT_SCALE, {0, 0, 10}, {0, 0, 1}, false, {}},
    {"QuadBehindStart", Vector3::ZERO, Quaternion::IDENTITY, Vector3::UNIT_SCALE, {0, 0, -5}, {0, 0, -1}, false, {}},
    {"OutsideQuad", Vector3::ZERO, Quaternion::IDENTITY, Vector3::UNIT_SCALE, {1.5f, 0, 10}, {0, 0, -1}, false, {}},
    {"Translated", {100, 50, -20}, Quaternion::IDENTITY, Vector3::UNIT_SCALE, {100.5f, 50.5f, 10}, {0, 0, -1}, true, {100.5f, 50.5f, -20}},
    {"Scaled", Vector3::ZERO, Quaternion::IDENTITY, {10, 10, 1}, {8, -9, 10}, {0, 0, -1}, true, {8, -9, 0}},
    {"Rotated", Vector3::ZERO, quarterY, Vector3::UNIT_SCALE, {10, 0.5f, 0.5f}, {-1, 0, 0}, true, {0, 0.5f, 0.5f}},
    {"RotatedSeenFromBehind", Vector3::ZERO, quarterY, Vector3::UNIT_SCALE, {-10, 0.5f, 0.5f}, {1, 0, 0}, false, {}},
    {"ScaledRotatedTranslated", {5, 0, 0}, quarterY, {4, 1, 1}, {20, 0.5f, -3.5f}, {-1, 0, 0}, true, {5, 0.5f, -3.5f}},
};

class RaycastCases : public Raycast, public ::testing::WithParamInterface<CastCase> {};

// Runs the same cast through the three overloads, so a change to one that is not carried to the
// others fails here.
TEST_P(RaycastCases, AllFormsAgree)
{
    const CastCase& c = GetParam();
    Ogre::Entity* quad = place(TestMeshes::quad("quad", 1), c.position, c.orientation, c.scale);
    refresh();
    MyRaycast caster(2);
    const Ogre::Ray ray(c.origin, c.direction);

    Vector3 byRay = untouched, withEntity = untouched, byPoint = untouched;
    Ogre::Entity* entity = nullptr;
    EXPECT_EQ(caster.raycastFromPoint(ray, byRay), c.hit);
    EXPECT_EQ(caster.raycastFromPoint(ray, withEntity, entity), c.hit);
    EXPECT_EQ(caster.raycastFromPoint(c.origin, c.direction, byPoint), c.hit);

    // On a miss all three points must still hold the marker, and the entity must still be null.
    const Vector3 expected = c.hit ? c.expected : untouched;
    for (const Vector3& got : {byRay, withEntity, byPoint}) {
        EXPECT_NEAR(got.x, expected.x, 1e-4);
        EXPECT_NEAR(got.y, expected.y, 1e-4);
        EXPECT_NEAR(got.z, expected.z, 1e-4);
    }
    EXPECT_EQ(entity, c.hit ? quad : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Transforms, RaycastCases, ::testing::ValuesIn(castCases),
                         [](const ::testing::TestParamInfo<CastCase>& info) { return std::string(info.param.name); });

// The limit counts from zero: a caster made with n examines n + 1 boxes, in order of distance to
// the box and not to the surface.
TEST_F(Raycast, MaxHitsLimitsRefinedBoxes)
{
    // A slanted triangle whose box is entered at distance 50 but whose surface lies at 75, and a
    // quad at distance 70 whose box comes second.
    Ogre::Entity* slanted = place(
        TestMeshes::single("slanted", {{-10, -10, 0}, {10, -10, 0}, {0, 10, 50}}, {0, 1, 2}), Vector3::ZERO);
    Ogre::Entity* quad = place(TestMeshes::quad("quad", 1), Vector3(0, 0, 30));
    refresh();
    const Ogre::Ray ray(Vector3(0, 0, 100), Vector3::NEGATIVE_UNIT_Z);

    Vector3 result;
    Ogre::Entity* entity = nullptr;
    // Only the slanted box is examined, so its surface at z = 25 wins although the quad at z = 30
    // is nearer to the eye. Halfway up the triangle in y, its height is 50 / 2 = 25.
    ASSERT_TRUE(caster(0).raycastFromPoint(ray, result, entity));
    EXPECT_EQ(entity, slanted);
    EXPECT_NEAR(result.z, 25, 1e-4);

    // Now the second box is examined as well, and distance 70 beats 75.
    ASSERT_TRUE(caster(1).raycastFromPoint(ray, result, entity));
    EXPECT_EQ(entity, quad);
    EXPECT_NEAR(result.z, 30, 1e-4);
}

// A mesh whose position buffer has been unbound cannot be read: examining its entity raises
// the engine's exception, which shows whether a cast looked at it.
TEST_F(Raycast, BoxBeyondNearestHitIsNotExamined)
{
    // The hit is at distance 10 and the unreadable box starts at 12. The limit of 5 would allow
    // both, so only the distance can end the search.
    Ogre::Entity* near = place(TestMeshes::quad("near", 1), Vector3(0, 0, 90));
    Ogre::MeshPtr unreadable = TestMeshes::quad("unreadable", 1);
    Ogre::SceneNode* unreadableNode = place(unreadable, Vector3(0, 0, 88))->getParentSceneNode();
    // Done after the entity is created, so that only the cast meets the missing buffer.
    unreadable->getSubMesh(0)->vertexData->vertexBufferBinding->unsetBinding(0);
    refresh();
    const Ogre::Ray ray(Vector3(0, 0, 100), Vector3::NEGATIVE_UNIT_Z);

    Vector3 result;
    Ogre::Entity* entity = nullptr;
    ASSERT_NO_THROW(EXPECT_TRUE(caster(5).raycastFromPoint(ray, result, entity)));
    EXPECT_EQ(entity, near);
    EXPECT_NEAR(result.z, 90, 1e-4);

    // In front of the hit the unreadable box is examined, and the engine's error reaches the caller.
    unreadableNode->setPosition(0, 0, 92);
    refresh();
    result = untouched;
    EXPECT_THROW(caster(5).raycastFromPoint(ray, result, entity), Ogre::Exception);
    // The exception leaves the caller's point as it was, with no partial answer.
    EXPECT_EQ(result, untouched);
}

// A mask must skip entities before their triangles count: the figure is nearer to the eye than the
// ground it stands on.
TEST_F(Raycast, GroundMaskSeesThroughFigureStandingOnGround)
{
    Ogre::Entity* ground = place(TestMeshes::ground("ground", 500), Vector3::ZERO, Quaternion::IDENTITY,
                                 Vector3::UNIT_SCALE, Flags::GROUND_OBJ);
    Ogre::Entity* figure = place(TestMeshes::figure("figure", 1, 2), Vector3(10, 0, 10), Quaternion::IDENTITY,
                                 Vector3::UNIT_SCALE, Flags::MOVING_OBJ);
    // Carries two flags; sharing one bit with the mask is enough to be hit.
    Ogre::Entity* rock = place(TestMeshes::figure("rock", 1, 3), Vector3(50, 0, 50), Quaternion::IDENTITY,
                               Vector3::UNIT_SCALE, Flags::GROUND_OBJ | Flags::STATIC_OBJ);
    refresh();

    // A null entity means that a miss is expected. The static mask misses at (10, 10) because the
    // only static object, the rock, stands at (50, 50).
    struct Row {
        Vector3 from;
        int mask;
        Ogre::Entity* entity;
        float height;
    } rows[] = {
        {{10, 100, 10}, Flags::GROUND_OBJ, ground, 0},
        {{10, 100, 10}, 0, figure, 2},
        {{10, 100, 10}, Flags::MOVING_OBJ, figure, 2},
        {{10, 100, 10}, Flags::STATIC_OBJ, nullptr, 0},
        {{50, 100, 50}, Flags::GROUND_OBJ, rock, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        Vector3 result = untouched;
        Ogre::Entity* entity = nullptr;
        EXPECT_EQ(caster(2, row.mask).raycastFromPoint(Ogre::Ray(row.from, Vector3::NEGATIVE_UNIT_Y), result, entity),
                  row.entity != nullptr);
        EXPECT_EQ(entity, row.entity);
        if (row.entity) {
            EXPECT_EQ(result, Vector3(row.from.x, row.height, row.from.z));
        }
    }
}

// Other objects are not tested by triangle, yet they use up a place in the limit.
TEST_F(Raycast, OnlyEntitiesAreRefined)
{
    // A manual object in front of the quad has a box but is not an entity.
    Ogre::ManualObject* screen = scene_->createManualObject("screen");
    screen->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    screen->position(-5, -5, 0);
    screen->position(5, -5, 0);
    screen->position(0, 5, 0);
    screen->end();
    // The triangle covers the ray's path at distance 5, so it would be hit if it were refined.
    // With limit 0 it takes the only place and the quad is missed; with limit 1 the quad is
    // reached.
    scene_->getRootSceneNode()->createChildSceneNode(Vector3(0, 0, 5))->attachObject(screen);
    Ogre::Entity* quad = place(TestMeshes::quad("quad", 1), Vector3::ZERO);
    refresh();
    const Ogre::Ray ray(Vector3(0, 0, 10), Vector3::NEGATIVE_UNIT_Z);

    Vector3 result = untouched;
    Ogre::Entity* entity = nullptr;
    EXPECT_FALSE(caster(0).raycastFromPoint(ray, result, entity));
    EXPECT_EQ(result, untouched);
    ASSERT_TRUE(caster(1).raycastFromPoint(ray, result, entity));
    EXPECT_EQ(entity, quad);
    EXPECT_EQ(result, Vector3::ZERO);
}

// Submeshes with own data, then two sharing the mesh's vertices, then own data again.
class MeshExtraction : public testsupport::HeadlessEngine,
                       public ::testing::WithParamInterface<Ogre::HardwareIndexBuffer::IndexType> {};

// Checks the layout of the extracted arrays for both index widths; the output indices are 32-bit
// in either case.
TEST_P(MeshExtraction, SharedVerticesCopiedOnceAndIndexedByAllTheirSubmeshes)
{
    const std::vector<Vector3> shared = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    TestMeshes::Part own1{false, {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {0, 1, 2}};
    TestMeshes::Part sharedA{true, {}, {0, 1, 2}};
    TestMeshes::Part sharedB{true, {}, {0, 2, 3}};
    TestMeshes::Part own2{false, {{0, 0, 9}, {2, 0, 9}, {0, 2, 9}}, {2, 1, 0}};
    Ogre::MeshPtr mesh = TestMeshes::build("mixed", shared, {own1, sharedA, sharedB, own2}, GetParam());

    const Vector3 position(1, 2, 3);
    const Quaternion orientation(Ogre::Degree(90), Vector3::UNIT_Z);
    const Vector3 scale(2, 3, 4);
    size_t vertexCount = 0, indexCount = 0;
    Vector3* rawVertices = nullptr;
    Ogre::uint32* rawIndices = nullptr;
    MeshInfo().getMeshInformation(mesh, vertexCount, rawVertices, indexCount, rawIndices, position, orientation, scale);
    // The arrays come from new[] and belong to the caller, so the array form of unique_ptr is
    // needed to free them.
    std::unique_ptr<Vector3[]> vertices(rawVertices);
    std::unique_ptr<Ogre::uint32[]> indices(rawIndices);

    // Vertices follow submesh order, with the shared block standing where the first submesh using
    // it comes: own1 at 0 to 2, shared at 3 to 6, own2 at 7 to 9. A second copy for sharedB would
    // give 14 vertices instead of 10.
    std::vector<Vector3> local = own1.positions;
    local.insert(local.end(), shared.begin(), shared.end());
    local.insert(local.end(), own2.positions.begin(), own2.positions.end());
    ASSERT_EQ(vertexCount, local.size());
    for (size_t i = 0; i < local.size(); ++i) {
        // Scale, then rotate (90 degrees about z takes (x, y) to (-y, x)), then move.
        const Vector3 p = local[i] * scale;
        // For example, the shared corner (1, -1, 0) scales to (2, -3, 0), turns to (3, 2, 0) and
        // moves to (4, 4, 3).
        EXPECT_TRUE(vertices[i].positionEquals(Vector3(-p.y, p.x, p.z) + position, 1e-4)) << i;
    }
    // Each submesh's indices are shifted by the start of its vertex block. Both shared submeshes
    // use 3, so {0, 2, 3} becomes 3, 5, 6, while own2's {2, 1, 0} is shifted by 7 to 9, 8, 7.
    const std::vector<Ogre::uint32> expected = {0, 1, 2, 3, 4, 5, 3, 5, 6, 9, 8, 7};
    ASSERT_EQ(indexCount, expected.size());
    EXPECT_EQ(std::vector<Ogre::uint32>(indices.get(), indices.get() + indexCount), expected);

    // The second shared submesh's triangle is found by a cast as well.
    Ogre::Entity* entity = scene_->createEntity(mesh);
    scene_->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
    refresh();
    Vector3 result;
    // The point lies above the diagonal y = x, in the half of the square that only sharedB covers.
    // Starting at z = 1 leaves the triangles at z = 5 and z = 9 behind the ray.
    ASSERT_TRUE(MyRaycast(3).raycastFromPoint(Vector3(-0.5f, 0.5f, 1), Vector3::NEGATIVE_UNIT_Z, result));
    EXPECT_TRUE(result.positionEquals(Vector3(-0.5f, 0.5f, 0), 1e-4));
}

INSTANTIATE_TEST_SUITE_P(IndexWidths, MeshExtraction,
                         ::testing::Values(Ogre::HardwareIndexBuffer::IT_16BIT, Ogre::HardwareIndexBuffer::IT_32BIT),
                         [](const ::testing::TestParamInfo<Ogre::HardwareIndexBuffer::IndexType>& info) {
                             return std::string(info.param == Ogre::HardwareIndexBuffer::IT_32BIT ? "Bits32" : "Bits16");
                         });

} // namespace

namespace {

// The editor's meshes live in GPU buffers with shadow copies; casts read them back through locks.
class RaycastOnGl : public testsupport::GlEngine {};

TEST_F(RaycastOnGl, ReadsShadowedGpuBuffers)
{
    Ogre::MeshPtr mesh = TestMeshes::ground("ground", 50);
    // Preconditions of the test: without shadow copies the cast below would not exercise the case
    // it is meant for.
    ASSERT_TRUE(mesh->getSubMesh(0)->vertexData->vertexBufferBinding->getBuffer(0)->hasShadowBuffer());
    ASSERT_TRUE(mesh->getSubMesh(0)->indexData->indexBuffer->hasShadowBuffer());
    Ogre::Entity* entity = scene_->createEntity(mesh);
    entity->setQueryFlags(Ogre::Flags::GROUND_OBJ);
    scene_->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 7, 0))->attachObject(entity);
    renderFrames(1);

    MyRaycast caster(2);
    caster.setRayMask(Ogre::Flags::GROUND_OBJ);
    Ogre::Vector3 result;
    ASSERT_TRUE(caster.raycastFromPoint(Ogre::Vector3(3, 100, -4), Ogre::Vector3::NEGATIVE_UNIT_Y, result));
    // Exact comparison works because the values are small whole numbers: 100 - 93 = 7, the height
    // of the node.
    EXPECT_EQ(result, Ogre::Vector3(3, 7, -4));
}

} // namespace
