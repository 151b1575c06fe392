// The caster skips triangles that cannot meet the ray before the engine's ray-triangle test. Its
// answers must stay exactly those of testing every triangle: compared here bit for bit with a
// plain cast over terrain-like pages far from the origin, figures and rays that pass through
// shared corners and along edges, graze the surface or come from below.
#include "EveryTriangleCast.h"
#include "TestEngine.h"
#include "TestMeshes.h"

#include "Flags.h"
#include "MyRaycast.h"

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Ogre::Vector3;

float relief(float x, float z) { return 40 * std::sin(x / 170) * std::cos(z / 230) + 15 * std::sin(x / 53 + z / 71); }

class CastExactness : public testsupport::HeadlessEngine {
protected:
    // A 17 x 17 grid page of 1000 x 1000 units with its corner at (x0, z0), front faces up.
    void page(const std::string& name, float x0, float z0)
    {
        std::vector<Vector3> positions;
        const int n = 16;
        for (int row = 0; row <= n; ++row)
            for (int col = 0; col <= n; ++col) {
                const float x = x0 + col * 62.5f, z = z0 + row * 62.5f;
                positions.emplace_back(x, relief(x, z), z);
                corners.push_back(positions.back());
            }
        std::vector<Ogre::uint32> indices;
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < n; ++col) {
                const Ogre::uint32 a = row * (n + 1) + col, b = a + 1, c = a + n + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        Ogre::Entity* e = scene_->createEntity(TestMeshes::single(name, positions, indices));
        e->setQueryFlags(Ogre::Flags::GROUND_OBJ);
        scene_->getRootSceneNode()->createChildSceneNode()->attachObject(e);
    }

    void figure(const std::string& name, const Vector3& at, const Ogre::Quaternion& q, float scale)
    {
        Ogre::Entity* e = scene_->createEntity(TestMeshes::figure(name, 10, 40));
        e->setQueryFlags(Ogre::Flags::MOVING_OBJ);
        Ogre::SceneNode* node = scene_->getRootSceneNode()->createChildSceneNode(at, q);
        node->setScale(scale, scale, scale);
        node->attachObject(e);
    }

    std::vector<Vector3> corners;
};

TEST_F(CastExactness, SameAnswersAsTestingEveryTriangle)
{
    // Pages far from the origin, where coordinates are large and rounding is coarse.
    const float far = 8000;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            page("page" + std::to_string(i) + std::to_string(j), far + 1000 * i, far + 1000 * j);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(far, far + 3000), unit(-1, 1);
    for (int k = 0; k < 12; ++k) {
        const float x = across(random), z = across(random);
        figure("figure" + std::to_string(k), Vector3(x, relief(x, z), z),
               Ogre::Quaternion(Ogre::Radian(unit(random) * 3), Vector3(unit(random), 1, unit(random)).normalisedCopy()),
               0.5f + unit(random) * 0.4f + 0.4f);
    }
    refresh();

    std::vector<Ogre::Ray> rays;
    const Vector3 eye(far + 1500, 900, far - 600);
    // Through shared corners of the grid, exactly, from above and from far away.
    for (size_t c = 0; c < corners.size(); c += 7) {
        rays.emplace_back(eye, (corners[c] - eye).normalisedCopy());
        rays.emplace_back(corners[c] + Vector3(0, 500, 0), Vector3::NEGATIVE_UNIT_Y);
    }
    // Along grid edges, straight down onto edge midpoints.
    for (size_t c = 0; c + 1 < corners.size(); c += 11)
        rays.emplace_back((corners[c] + corners[c + 1]) / 2 + Vector3(0, 300, 0), Vector3::NEGATIVE_UNIT_Y);
    // Random mouse-like rays, grazing rays and rays from below the ground.
    for (int k = 0; k < 400; ++k) {
        const Vector3 target(across(random), 0, across(random));
        rays.emplace_back(eye, (target - eye).normalisedCopy());
        const Vector3 low(across(random), 80, across(random));
        rays.emplace_back(low, Vector3(unit(random), -0.02f * std::abs(unit(random)), unit(random)).normalisedCopy());
        rays.emplace_back(Vector3(across(random), -200, across(random)), Vector3(unit(random), 1, unit(random)).normalisedCopy());
    }

    struct Setting { unsigned maxHits; int mask; };
    int hits = 0;
    for (const Setting& s : {Setting{2, 0}, Setting{2, Ogre::Flags::GROUND_OBJ}, Setting{5, Ogre::Flags::MOVING_OBJ}, Setting{0, 0}}) {
        MyRaycast caster(static_cast<int>(s.maxHits));
        caster.setRayMask(s.mask);
        for (size_t r = 0; r < rays.size(); ++r) {
            Vector3 got(-1, -1, -1), expected(-1, -1, -1);
            Ogre::Entity* gotEntity = nullptr;
            Ogre::Entity* expectedEntity = nullptr;
            const bool hit = caster.raycastFromPoint(rays[r], got, gotEntity);
            ASSERT_EQ(hit, testsupport::everyTriangleCast(scene_, rays[r], s.maxHits, s.mask, expected, expectedEntity))
                << "ray " << r;
            EXPECT_EQ(got, expected) << "ray " << r;
            EXPECT_EQ(gotEntity, expectedEntity) << "ray " << r;
            hits += hit;
        }
    }
    EXPECT_GT(hits, static_cast<int>(rays.size()));
}

} // namespace
