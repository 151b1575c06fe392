#pragma once

#include "InstanceBatchBuilder.h"
#include "InstanceShape.h"
#include "InstanceTemplates.h"
#include "Instances.h"

#include <OgreMesh.h>
#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

/** Draws the world's scattered instances in batches: for each page cell near the viewer and each
    template, one mesh holding all the cell's copies of it, merged on a worker thread
    (InstanceBatchBuilder) from a copy of the cell's instances. Cells out to nearDistance() draw
    the templates' meshes, cells farther out to distance() their distant meshes, and no cell
    beyond distance() draws any. As the instances' listener it rebuilds a changed cell's batches,
    showing the old ones until the new ones are uploaded; frame() uploads finished batches within a
    time budget.

    Its entities carry no query flags (no pick, walk or ground ray finds them), cast no shadows and
    hang under the pages' node, which the scene saver skips; they use the objects' materials, so
    they follow the scene's fog as the objects do. */
class InstanceBatches : public Instances::Listener {
public:
    enum Level { NEAR = 0, FAR = 1 };
    // The default distance out to which instances are drawn, in world units.
    static const Ogre::Real DEFAULT_DISTANCE;
    // Out to this distance cells draw the templates' near meshes.
    static const Ogre::Real DEFAULT_NEAR_DISTANCE;
    // The default time frame() spends on uploading finished batches, in seconds.
    static const Ogre::Real FRAME_BUDGET;

    // The batches of `instances` (kept by the caller) under `parent`, drawn with the meshes of
    // `templates`, out to `distance` from the viewer (0 draws none). Registers as the instances'
    // listener until it is destroyed.
    InstanceBatches(Ogre::SceneNode* parent, Instances* instances, const InstanceTemplates& templates,
                    Ogre::Real distance, Ogre::Real nearDistance = DEFAULT_NEAR_DISTANCE);
    ~InstanceBatches();
    InstanceBatches(const InstanceBatches&) = delete;
    InstanceBatches& operator=(const InstanceBatches&) = delete;

    void instancesChanged(const std::vector<Instances::Cell>& cells) override;

    // Per frame, with the viewer at `viewer`: follows the viewer (cells enter and leave, change
    // level), asks for the builds that are due and uploads finished ones for about `budget`
    // seconds, one at least.
    void frame(const Ogre::Vector3& viewer, Ogre::Real budget = FRAME_BUDGET);
    // Follows the viewer, waits for every build and uploads them all (start-up).
    void finish(const Ogre::Vector3& viewer);
    // Whether builds are under way or waiting to be uploaded.
    bool pending() const;

    Ogre::Real distance() const { return mDistance; }
    Ogre::Real nearDistance() const { return mNearDistance; }

    // One drawn batch: a cell's copies of one template.
    struct Shown {
        Instances::Cell cell;
        std::uint8_t kind;
        Level level;
        std::string mesh;
        std::size_t instances;
        std::size_t triangles;
        // Its vertex and index buffers' bytes.
        std::size_t bytes;
        Ogre::Entity* entity;
    };
    std::vector<Shown> shown() const;
    // Totals over the drawn batches.
    std::size_t drawnInstances() const;
    std::size_t drawnTriangles() const;
    std::size_t bufferBytes() const;

private:
    struct Batch {
        std::uint8_t kind;
        std::size_t instances, triangles, bytes;
        Ogre::MeshPtr mesh;
        Ogre::Entity* entity;
    };
    struct CellState {
        Instances::Cell cell;
        // The level wanted and the level of the batches drawn.
        Level level = FAR;
        Level drawnLevel = FAR;
        // The build waited for (0: none); a change since that build was asked.
        unsigned long ticket = 0;
        bool changed = false;
        // Whether a build was uploaded (it may have held no batch).
        bool built = false;
        Ogre::SceneNode* node = nullptr;
        std::vector<Batch> batches;
    };

    void plan(const Ogre::Vector3& viewer);
    void ask(CellState& state);
    void upload(InstanceBatchBuilder::Result& result);
    void clearBatches(CellState& state);
    void forget(std::uint64_t key);
    Ogre::Real distanceTo(Instances::Cell c, const Ogre::Vector3& viewer) const;
    // The shape of template mesh `mesh`, read at its first use (null: it cannot be loaded).
    std::shared_ptr<const InstanceShape> shapeOf(const std::string& mesh);
    // The mesh each kind of the instances draws at `level` ("" for a kind without a template).
    std::string meshFor(std::uint8_t kind, Level level) const;
    static std::uint64_t keyOf(Instances::Cell c);

    Ogre::SceneNode* mNode;
    Instances* mInstances;
    InstanceTemplates mTemplates;
    Ogre::Real mDistance, mNearDistance;
    std::unique_ptr<InstanceBatchBuilder> mBuilder;
    std::unordered_map<std::uint64_t, CellState> mCells;
    std::map<std::string, std::shared_ptr<const InstanceShape>> mShapes;
    std::deque<InstanceBatchBuilder::Result> mReady;
    Ogre::Vector3 mViewer;
    bool mPlanned = false;
    bool mPlanDue = true;
    unsigned long mTickets = 0;
    unsigned long mMeshes = 0;
    // Batches taken off the scene, destroyed a few frames later: the engine's queues of the
    // frame drawn last may still name them.
    std::vector<std::pair<unsigned long, Batch>> mRetired;
    unsigned long mFrames = 0;
    void destroy(Batch& batch);
    // A figure of the drawn batches summed over them.
    std::size_t total(std::size_t Batch::*figure) const;
};
