// The scattered instances drawn in batches, one per page cell and template, with the project's
// scatter.cfg and light meshes on RenderSystem_GL: cells within the distance are drawn and none
// beyond, near cells with the templates' meshes and far ones with their distant meshes, a changed
// cell is drawn anew, and no ray of the editor ever meets a batch, which casts no shadow either.
#include "GlMediaEngine.h"

#include "Flags.h"
#include "InstanceBatches.h"
#include "InstanceShape.h"
#include "InstanceTemplates.h"
#include "Instances.h"
#include "MyRaycast.h"

#include <OgreEntity.h>
#include <OgreMeshManager.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>
#include <OgreSubEntity.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

namespace {

using Ogre::Vector3;

typedef std::tuple<int, int, int> CellKind; // cell x, cell z, kind

class InstanceBatchesTest : public testsupport::GlMediaEngine {
protected:
    void SetUp() override
    {
        GlMediaEngine::SetUp();
        if (HasFatalFailure())
            return;
        kafle_ = scene_->getRootSceneNode()->createChildSceneNode("Kafle");
        templates_ = InstanceTemplates::load();
        for (const char* name : {"Tree", "Pine", "Rock"}) {
            std::uint8_t kind = 0;
            ASSERT_TRUE(instances_.kindOf(name, kind));
        }
    }
    void TearDown() override
    {
        batches_.reset();
        GlMediaEngine::TearDown();
    }

    void make(Ogre::Real distance)
    {
        batches_ = std::make_unique<InstanceBatches>(kafle_, &instances_, templates_, distance);
    }

    // `count` instances of `kind` spread over cell (cx, cz), turned and sized differently.
    static std::vector<Instances::Instance> plant(int cx, int cz, std::uint8_t kind, int count)
    {
        std::vector<Instances::Instance> out;
        for (int k = 0; k < count; ++k) {
            Instances::Instance i;
            i.x = float(cx) * 1000 + 100 + float((k * 137) % 800);
            i.z = float(cz) * 1000 + 100 + float((k * 311) % 800);
            i.y = 5;
            i.yaw = std::uint16_t(k * 9001);
            i.scale = std::uint16_t(Instances::SCALE_ONE / 2 + (k % 5) * 600);
            i.kind = kind;
            out.push_back(i);
        }
        return out;
    }

    // Frames (with the builder's thread working between them) until every build is drawn.
    void follow(const Vector3& viewer)
    {
        for (int k = 0; k < 5000 && (k == 0 || batches_->pending()); ++k) {
            batches_->frame(viewer);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(batches_->pending());
    }

    std::map<CellKind, InstanceBatches::Shown> drawn() const
    {
        std::map<CellKind, InstanceBatches::Shown> out;
        for (const InstanceBatches::Shown& s : batches_->shown())
            out.emplace(CellKind(s.cell.x, s.cell.z, s.kind), s);
        return out;
    }

    std::size_t trianglesOf(const std::string& mesh)
    {
        return InstanceShape::read(Ogre::MeshManager::getSingleton().load(mesh, Ogre::RGN_DEFAULT))->triangles();
    }

    Ogre::SceneNode* kafle_ = nullptr;
    Instances instances_;
    InstanceTemplates templates_;
    std::unique_ptr<InstanceBatches> batches_;
};

TEST_F(InstanceBatchesTest, CellsWithinTheDistanceAreDrawnAndNoneBeyondAndWhatTheyHoldIsWhatTheWindowDraws)
{
    // Cells whose nearest point lies 0, 1500, 3500 and 4500 units from the viewer at (500, 500).
    instances_.add(plant(0, 0, 0, 20));
    instances_.add(plant(2, 0, 1, 10));
    instances_.add(plant(4, 0, 2, 7));
    instances_.add(plant(0, -5, 0, 5));
    make(4000);
    const Vector3 viewer(500, 0, 500);
    batches_->finish(viewer);
    std::map<CellKind, InstanceBatches::Shown> shown = drawn();
    EXPECT_EQ(shown.size(), 3u);
    ASSERT_TRUE(shown.count(CellKind(0, 0, 0)));
    ASSERT_TRUE(shown.count(CellKind(2, 0, 1)));
    ASSERT_TRUE(shown.count(CellKind(4, 0, 2)));
    EXPECT_FALSE(shown.count(CellKind(0, -5, 0))) << "4500 units away";
    EXPECT_EQ(batches_->drawnInstances(), 37u);
    for (const auto& entry : shown)
        EXPECT_EQ(entry.second.triangles, entry.second.instances * trianglesOf(entry.second.mesh)) << entry.second.mesh;

    // From high above, all three in view: the window draws exactly the batches' triangles more.
    camera_->setNearClipDistance(10);
    camera_->setFarClipDistance(100000);
    camera_->setPosition(Vector3(2000, 30000, 500));
    camera_->lookAt(Vector3(2000, 0, 499));
    renderFrames(2);
    const std::size_t with = window_->getStatistics().triangleCount;
    for (const auto& entry : shown)
        entry.second.entity->setVisible(false);
    renderFrames(2);
    const std::size_t without = window_->getStatistics().triangleCount;
    EXPECT_EQ(with - without, batches_->drawnTriangles());

    // The viewer moves east: the first cell leaves (5000 units away), the others stay.
    follow(Vector3(6000, 0, 500));
    shown = drawn();
    EXPECT_FALSE(shown.count(CellKind(0, 0, 0)));
    EXPECT_TRUE(shown.count(CellKind(2, 0, 1)));
    EXPECT_TRUE(shown.count(CellKind(4, 0, 2)));
    EXPECT_EQ(shown.size(), 2u);

    // A distance of 0 draws none.
    make(0);
    follow(viewer);
    EXPECT_TRUE(batches_->shown().empty());
}

TEST_F(InstanceBatchesTest, AChangedCellIsDrawnAnewAndAnEmptiedOneNoMore)
{
    instances_.add(plant(1, 1, 0, 12));
    make(4000);
    const Vector3 viewer(1500, 0, 1500);
    follow(viewer);
    ASSERT_EQ(batches_->shown().size(), 1u);
    EXPECT_EQ(batches_->shown()[0].instances, 12u);

    // Added to the drawn cell, and a new kind in it: both batches hold what the cell holds.
    instances_.add(plant(1, 1, 0, 3));
    instances_.add(plant(1, 1, 2, 4));
    follow(viewer);
    std::map<CellKind, InstanceBatches::Shown> shown = drawn();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.at(CellKind(1, 1, 0)).instances, 15u);
    EXPECT_EQ(shown.at(CellKind(1, 1, 2)).instances, 4u);
    EXPECT_EQ(shown.at(CellKind(1, 1, 0)).triangles, 15 * trianglesOf(shown.at(CellKind(1, 1, 0)).mesh));

    // Some removed; a cell that held none gets its batch.
    const std::vector<Instances::Instance> rocks = plant(1, 1, 2, 4);
    EXPECT_EQ(instances_.remove({rocks[0], rocks[1], rocks[2]}), 3u);
    instances_.add(plant(-1, 2, 1, 6));
    follow(viewer);
    shown = drawn();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.at(CellKind(1, 1, 2)).instances, 1u);
    EXPECT_EQ(shown.at(CellKind(-1, 2, 1)).instances, 6u);

    // Everything of the first cell removed: its batches go; replacing all leaves only the new.
    instances_.removeWithin(1500, 1500, 800, [](const Instances::Instance&) { return true; });
    follow(viewer);
    shown = drawn();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.count(CellKind(-1, 2, 1)));
    instances_.assign(instances_.names(), plant(2, 2, 1, 2));
    follow(viewer);
    shown = drawn();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.at(CellKind(2, 2, 1)).instances, 2u);
}

TEST_F(InstanceBatchesTest, NoRayMeetsABatchAndNoBatchCastsAShadow)
{
    instances_.add(plant(0, 0, 2, 60));
    make(4000);
    batches_->finish(Vector3(500, 0, 500));
    ASSERT_EQ(batches_->shown().size(), 1u);
    Ogre::Entity* batch = batches_->shown()[0].entity;
    // A rock the editor can pick under the batch's cell, below every instance.
    Ogre::Entity* target = scene_->createEntity("target", "rock.mesh");
    target->setQueryFlags(Ogre::Flags::STATIC_OBJ);
    Ogre::SceneNode* under = scene_->getRootSceneNode()->createChildSceneNode(Vector3(500, -500, 500));
    under->attachObject(target);
    renderFrames(1);

    for (const int mask : {0, int(Ogre::Flags::STATIC_OBJ), int(Ogre::Flags::GROUND_OBJ)}) {
        std::unique_ptr<Ogre::RaySceneQuery, std::function<void(Ogre::RaySceneQuery*)>> query(
            scene_->createRayQuery(Ogre::Ray(Vector3(500, 2000, 500), Vector3::NEGATIVE_UNIT_Y),
                                   mask == 0 ? 0xFFFFFFFF : Ogre::uint32(mask)),
            [this](Ogre::RaySceneQuery* q) { scene_->destroyQuery(q); });
        for (const Ogre::RaySceneQueryResultEntry& hit : query->execute())
            EXPECT_NE(hit.movable, batch) << "mask " << mask;
        // Every instance's point from above, as a pick or a ground ray casts.
        MyRaycast caster(10);
        caster.setRayMask(mask);
        for (const Instances::Instance& i : *instances_.cell({0, 0})) {
            Vector3 hit;
            Ogre::Entity* owner = nullptr;
            if (caster.raycastFromPoint(Ogre::Ray(Vector3(i.x, 2000, i.z), Vector3::NEGATIVE_UNIT_Y), hit, owner))
                EXPECT_NE(owner, batch);
        }
    }
    MyRaycast picker(10);
    Vector3 hit;
    Ogre::Entity* owner = nullptr;
    ASSERT_TRUE(picker.raycastFromPoint(Ogre::Ray(Vector3(500, 2000, 500), Vector3::NEGATIVE_UNIT_Y), hit, owner));
    EXPECT_EQ(owner, target) << "the ray passes through the batch to the rock under it";

    for (const InstanceBatches::Shown& s : batches_->shown()) {
        EXPECT_EQ(s.entity->getQueryFlags(), 0u);
        EXPECT_FALSE(s.entity->getCastShadows());
        EXPECT_FALSE(s.entity->getMesh()->isEdgeListBuilt());
        EXPECT_FALSE(s.entity->hasEdgeList());
        // Under the pages' node, which the scene saver leaves out.
        const Ogre::Node* up = s.entity->getParentSceneNode();
        while (up && up != kafle_)
            up = up->getParent();
        EXPECT_EQ(up, kafle_);
    }
}

TEST_F(InstanceBatchesTest, NearCellsDrawTheTemplatesMeshAndFarCellsTheDistantOneWithTheSameMaterials)
{
    for (std::uint8_t kind = 0; kind < 3; ++kind) {
        instances_.add(plant(0, 0, kind, 5));
        instances_.add(plant(3, 0, kind, 5));
    }
    make(4000);
    follow(Vector3(500, 0, 500));
    std::map<CellKind, InstanceBatches::Shown> shown = drawn();
    ASSERT_EQ(shown.size(), 6u);
    const char* names[] = {"Tree", "Pine", "Rock"};
    for (int kind = 0; kind < 3; ++kind) {
        const InstanceTemplates::Template* t = templates_.find(names[kind]);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->farMesh, t->mesh);
        const InstanceBatches::Shown& nearBatch = shown.at(CellKind(0, 0, kind));
        const InstanceBatches::Shown& farBatch = shown.at(CellKind(3, 0, kind));
        EXPECT_EQ(nearBatch.level, InstanceBatches::NEAR);
        EXPECT_EQ(nearBatch.mesh, t->mesh);
        EXPECT_EQ(nearBatch.triangles, 5 * trianglesOf(t->mesh));
        EXPECT_EQ(farBatch.level, InstanceBatches::FAR);
        EXPECT_EQ(farBatch.mesh, t->farMesh);
        EXPECT_EQ(farBatch.triangles, 5 * trianglesOf(t->farMesh));
        EXPECT_LT(farBatch.triangles, nearBatch.triangles / 2);
        // The objects' materials, so the batches follow the scene's fog as objects do.
        std::set<std::string> batchMaterials, meshMaterials;
        for (const Ogre::SubEntity* sub : farBatch.entity->getSubEntities())
            batchMaterials.insert(sub->getMaterialName());
        for (const Ogre::SubMesh* sub : Ogre::MeshManager::getSingleton().load(t->farMesh, Ogre::RGN_DEFAULT)->getSubMeshes())
            meshMaterials.insert(sub->getMaterialName());
        EXPECT_EQ(batchMaterials, meshMaterials);
        for (const Ogre::SubEntity* sub : farBatch.entity->getSubEntities())
            EXPECT_TRUE(sub->getMaterial()->getTechnique(0)->getPass(0)->getFogOverride() == false);
    }

    // Over the far cell the levels turn round.
    follow(Vector3(3500, 0, 500));
    shown = drawn();
    ASSERT_EQ(shown.size(), 6u);
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(shown.at(CellKind(0, 0, kind)).level, InstanceBatches::FAR);
        EXPECT_EQ(shown.at(CellKind(3, 0, kind)).level, InstanceBatches::NEAR);
    }
}

} // namespace
