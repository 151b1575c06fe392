/*
 * Keeps merged meshes in the scene for the cells around a moving viewer. On each frame, plan()
 * runs when it is due, drops cells that are too far and finds those whose batches are missing,
 * outdated or of the wrong level; ask() sends a copy of each to the builder under a new ticket.
 * Finished results wait in mReady until upload() swaps them in for the old batches. The ticket
 * ties these steps together, since a result is used only while its cell still waits for that
 * ticket. Batches taken off the scene pass through mRetired before they are destroyed.
 */
#include "InstanceBatches.h"

#include "Flags.h"

#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>

const Ogre::Real InstanceBatches::DEFAULT_DISTANCE = 4000;
const Ogre::Real InstanceBatches::DEFAULT_NEAR_DISTANCE = 1500;
// Two milliseconds, checked between uploads, so one large upload can exceed it.
const Ogre::Real InstanceBatches::FRAME_BUDGET = 0.002f;

namespace {

// A cell leaves once this much farther than the distance, and a near cell turns far once this
// much beyond the near distance, so that a viewer on a border does not make it come and go.
const Ogre::Real LEAVE_MARGIN = 250;
const Ogre::Real LEVEL_MARGIN = 200;
// The viewer moving less than this since the last plan changes nothing worth planning for.
const Ogre::Real REPLAN_STEP = 50;

} // namespace

// A negative distance becomes 0, with which frame() and finish() return at once and no cell is
// ever created.
InstanceBatches::InstanceBatches(Ogre::SceneNode* parent, Instances* instances, const InstanceTemplates& templates,
                                 Ogre::Real distance, Ogre::Real nearDistance)
    : mNode(parent->createChildSceneNode()), mInstances(instances), mTemplates(templates),
      mDistance(std::max(Ogre::Real(0), distance)), mNearDistance(nearDistance),
      mBuilder(std::make_unique<InstanceBatchBuilder>()), mViewer(Ogre::Vector3::ZERO)
{
    mInstances->addListener(this);
}

// The order matters: no more change reports first, then the builder and its thread, then the
// batches. clearBatches() only moves batches to mRetired, so the second loop destroys these along
// with the ones retired earlier. The cells' nodes go once their entities are gone, and their
// parent node last.
InstanceBatches::~InstanceBatches()
{
    mInstances->removeListener(this);
    mBuilder.reset();
    for (auto& entry : mCells)
        clearBatches(entry.second);
    for (auto& retired : mRetired)
        destroy(retired.second);
    Ogre::SceneManager* scene = mNode->getCreator();
    for (auto& entry : mCells)
        scene->destroySceneNode(entry.second.node);
    scene->destroySceneNode(mNode);
}

// Packs x into the high and z into the low 32 bits. The inner casts keep a negative z from
// spreading its sign over x: cell (-1, -1) gives all ones, while (0, -1) gives ones in the low
// half only.
std::uint64_t InstanceBatches::keyOf(Instances::Cell c)
{
    return (std::uint64_t(std::uint32_t(c.x)) << 32) | std::uint32_t(c.z);
}

// Only marks the cells; the builds are asked for by the plan that the next frame() makes. A cell
// without a state needs no mark, as that plan finds it by its instances and creates it.
void InstanceBatches::instancesChanged(const std::vector<Instances::Cell>& cells)
{
    for (const Instances::Cell& c : cells) {
        auto found = mCells.find(keyOf(c));
        if (found != mCells.end())
            found->second.changed = true;
    }
    mPlanDue = true;
}

// Distance on the ground from the viewer to the nearest point of the cell's square, 0 inside it.
// Along each axis at most one of the two differences is positive: a viewer 30 short of the square
// in x and 40 in z is 50 away.
Ogre::Real InstanceBatches::distanceTo(Instances::Cell c, const Ogre::Vector3& viewer) const
{
    const Ogre::Real x0 = Ogre::Real(c.x) * Instances::CELL, z0 = Ogre::Real(c.z) * Instances::CELL;
    const Ogre::Real dx = std::max({x0 - viewer.x, Ogre::Real(0), viewer.x - (x0 + Instances::CELL)});
    const Ogre::Real dz = std::max({z0 - viewer.z, Ogre::Real(0), viewer.z - (z0 + Instances::CELL)});
    return std::sqrt(dx * dx + dz * dz);
}

void InstanceBatches::plan(const Ogre::Vector3& viewer)
{
    mViewer = viewer;
    mPlanned = true;
    mPlanDue = false;
    // Cells that left, or hold no instances any more.
    std::vector<std::uint64_t> gone;
    for (auto& entry : mCells) {
        const std::vector<Instances::Instance>* held = mInstances->cell(entry.second.cell);
        // With a distance of 4000, a cell enters at 4000 or less and leaves only beyond 4250.
        if (!held || held->empty() || distanceTo(entry.second.cell, viewer) > mDistance + LEAVE_MARGIN)
            gone.push_back(entry.first);
    }
    // Done after the loop above, because forget() erases from mCells and would invalidate its
    // iterator.
    for (std::uint64_t key : gone)
        forget(key);

    struct Due {
        Ogre::Real distance;
        std::uint64_t key;
    };
    std::vector<Due> due;
    const Instances::Cell at = Instances::cellOf(viewer.x, viewer.z);
    // The scanned square of cells covers the whole distance on every side; the test of d below
    // then keeps new cells to the true distance.
    const int reach = int(std::ceil(mDistance / Instances::CELL)) + 1;
    for (int i = at.x - reach; i <= at.x + reach; ++i) {
        for (int j = at.z - reach; j <= at.z + reach; ++j) {
            const Instances::Cell c{i, j};
            const Ogre::Real d = distanceTo(c, viewer);
            const std::uint64_t key = keyOf(c);
            auto found = mCells.find(key);
            if (found == mCells.end()) {
                const std::vector<Instances::Instance>* held = mInstances->cell(c);
                if (d > mDistance || !held || held->empty())
                    continue;
                CellState fresh;
                fresh.cell = c;
                fresh.node = mNode->createChildSceneNode(
                    Ogre::Vector3(Ogre::Real(i) * Instances::CELL, 0, Ogre::Real(j) * Instances::CELL));
                fresh.changed = true;
                found = mCells.emplace(key, fresh).first;
            }
            CellState& state = found->second;
            // With a near distance of 1500, a far cell turns near below 1500, and a near one stays
            // so until 1700. The test uses the level last asked for, not the one drawn, so a build
            // under way is not reversed by a small step back.
            const bool near = d < mNearDistance || (state.level == NEAR && d < mNearDistance + LEVEL_MARGIN);
            const Level wanted = near ? NEAR : FAR;
            const bool drawnRight = state.built && state.drawnLevel == wanted;
            // A build is due when the instances changed, when the build under way is for the other
            // level, or when none is under way and the drawn level is wrong or missing. A cell
            // already waiting for the right build is left alone, so repeated plans do not restart
            // it.
            if (state.changed || (state.ticket != 0 && state.level != wanted) || (state.ticket == 0 && !drawnRight)) {
                state.level = wanted;
                due.push_back({d, key});
            }
        }
    }
    // The builder works in the order of asking, so the nearest cells are finished first.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.distance < b.distance; });
    for (const Due& d : due)
        ask(mCells.at(d.key));
}

// A template without a distant mesh draws its near mesh at both levels. An empty name makes
// shapeOf() return null, and the builder then skips that kind.
std::string InstanceBatches::meshFor(std::uint8_t kind, Level level) const
{
    const std::vector<std::string>& names = mInstances->names();
    if (kind >= names.size())
        return "";
    const InstanceTemplates::Template* t = mTemplates.find(names[kind]);
    if (!t)
        return "";
    return level == FAR && !t->farMesh.empty() ? t->farMesh : t->mesh;
}

std::shared_ptr<const InstanceShape> InstanceBatches::shapeOf(const std::string& mesh)
{
    if (mesh.empty())
        return nullptr;
    auto found = mShapes.find(mesh);
    if (found != mShapes.end())
        return found->second;
    std::shared_ptr<const InstanceShape> shape;
    try {
        shape = InstanceShape::read(Ogre::MeshManager::getSingleton().load(mesh, Ogre::RGN_DEFAULT));
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logError("Instances: cannot draw the mesh " + mesh + ": " + e.getDescription());
    }
    // A failed load is stored as null too, so the mesh is tried and its error logged only once.
    mShapes[mesh] = shape;
    return shape;
}

// Replaces the cell's pending build, if it has one, with a new one at state.level, which the
// caller sets beforehand. Tickets count up from 1, leaving 0 to mean that no build is awaited. The
// instances are copied into the job because the worker runs while the world may go on changing.
void InstanceBatches::ask(CellState& state)
{
    if (state.ticket != 0)
        mBuilder->drop(state.ticket);
    state.changed = false;
    InstanceBatchBuilder::Job job;
    job.key = keyOf(state.cell);
    job.ticket = ++mTickets;
    job.cell = state.cell;
    if (const std::vector<Instances::Instance>* held = mInstances->cell(state.cell))
        job.instances = *held;
    // The position in shapes is the kind's number, so a kind that is not drawn still takes its
    // place with a null.
    for (std::size_t kind = 0; kind < mInstances->names().size(); ++kind)
        job.shapes.push_back(shapeOf(meshFor(std::uint8_t(kind), state.level)));
    state.ticket = job.ticket;
    mBuilder->submit(std::move(job));
}

// The entity goes before the mesh it draws; then both the manager's reference and the batch's own
// are released. The batch must already be detached from its node.
void InstanceBatches::destroy(Batch& batch)
{
    mNode->getCreator()->destroyEntity(batch.entity);
    Ogre::MeshManager::getSingleton().remove(batch.mesh);
    batch.mesh.reset();
}

// Takes the batches off the scene at once but leaves their destruction to frame(), or to the
// destructor. Stamping them with mFrames starts their waiting time.
void InstanceBatches::clearBatches(CellState& state)
{
    for (Batch& batch : state.batches) {
        batch.entity->detachFromParent();
        mRetired.emplace_back(mFrames, batch);
    }
    state.batches.clear();
}

// A result of this cell that already lies in mReady is not removed here; upload() discards it when
// it finds no cell or another ticket.
void InstanceBatches::forget(std::uint64_t key)
{
    auto found = mCells.find(key);
    if (found == mCells.end())
        return;
    if (found->second.ticket != 0)
        mBuilder->drop(found->second.ticket);
    clearBatches(found->second);
    mNode->getCreator()->destroySceneNode(found->second.node);
    mCells.erase(found);
}

void InstanceBatches::upload(InstanceBatchBuilder::Result& result)
{
    auto found = mCells.find(result.key);
    if (found == mCells.end() || found->second.ticket != result.ticket)
        return; // the cell left, or a later build replaces this one
    CellState& state = found->second;
    // The old batches stay visible up to this point. A result without batches still sets built, so
    // that plan() does not ask for the same empty build again.
    clearBatches(state);
    state.ticket = 0;
    // plan() changes the level only together with a new ask(), so with matching tickets this is
    // the level the result was built for.
    state.drawnLevel = state.level;
    state.built = true;
    Ogre::SceneManager* scene = mNode->getCreator();
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    for (InstanceBatchBuilder::Batch& built : result.batches) {
        Batch batch{built.kind, built.instances, 0, 0, nullptr, nullptr};
        batch.mesh = Ogre::MeshManager::getSingleton().createManual("InstanceBatch/" + std::to_string(++mMeshes),
                                                                    Ogre::RGN_INTERNAL);
        batch.mesh->setAutoBuildEdgeLists(false);
        for (InstanceBatchBuilder::Part& part : built.parts) {
            Ogre::SubMesh* sub = batch.mesh->createSubMesh();
            sub->useSharedVertices = false;
            sub->vertexData = new Ogre::VertexData();
            sub->vertexData->vertexCount = part.vertices.size();
            Ogre::VertexDeclaration* declaration = sub->vertexData->vertexDeclaration;
            // The offsets must follow the layout of InstanceShape::Vertex: 12 bytes of position,
            // 12 of normal, 4 of colour and 8 of texture coordinates, 36 in all.
            declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
            declaration->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
            declaration->addElement(0, 24, Ogre::VET_UBYTE4_NORM, Ogre::VES_DIFFUSE);
            declaration->addElement(0, 28, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
            static_assert(sizeof(InstanceShape::Vertex) == 36, "the batch's vertex is 36 bytes");
            Ogre::HardwareVertexBufferSharedPtr vertices = buffers.createVertexBuffer(
                sizeof(InstanceShape::Vertex), part.vertices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
            vertices->writeData(0, vertices->getSizeInBytes(), part.vertices.data(), true);
            sub->vertexData->vertexBufferBinding->setBinding(0, vertices);

            const std::size_t indexCount = part.indexCount();
            Ogre::HardwareIndexBufferSharedPtr indices = buffers.createIndexBuffer(
                part.wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT, indexCount,
                Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
            indices->writeData(0, indices->getSizeInBytes(),
                               part.wide ? static_cast<const void*>(part.wideIndices.data()) : part.shortIndices.data(),
                               true);
            sub->indexData->indexBuffer = indices;
            sub->indexData->indexStart = 0;
            sub->indexData->indexCount = indexCount;
            sub->setMaterialName(part.material, Ogre::RGN_DEFAULT);
            batch.triangles += indexCount / 3;
            batch.bytes += vertices->getSizeInBytes() + indices->getSizeInBytes();
        }
        batch.mesh->_setBounds(built.bounds, false);
        batch.mesh->_setBoundingSphereRadius(built.bounds.isNull() ? 0 : built.bounds.getHalfSize().length());
        batch.mesh->load();
        batch.entity = scene->createEntity(batch.mesh);
        batch.entity->setCastShadows(false);
        batch.entity->setQueryFlags(Ogre::Flags::NO_QUERY);
        state.node->attachObject(batch.entity);
        state.batches.push_back(batch);
    }
}

void InstanceBatches::frame(const Ogre::Vector3& viewer, Ogre::Real budget)
{
    if (mDistance <= 0)
        return;
    ++mFrames;
    // Counted in calls of frame(): a batch retired during frame 10 is destroyed in frame 13.
    auto old = std::remove_if(mRetired.begin(), mRetired.end(), [this](std::pair<unsigned long, Batch>& retired) {
        if (mFrames - retired.first < 3)
            return false;
        destroy(retired.second);
        return true;
    });
    mRetired.erase(old, mRetired.end());
    // Measured from the viewer of the last plan, not of the last frame, so slow movement adds up:
    // two steps of 30 the same way make 60 and bring a new plan. Height is ignored.
    const Ogre::Vector2 moved(viewer.x - mViewer.x, viewer.z - mViewer.z);
    if (!mPlanned || mPlanDue || moved.length() > REPLAN_STEP)
        plan(viewer);
    for (InstanceBatchBuilder::Result& result : mBuilder->finished())
        mReady.push_back(std::move(result));
    const auto start = std::chrono::steady_clock::now();
    const auto allowed = std::chrono::duration<double>(budget);
    // The time is checked after each upload, so even a budget of 0 takes one result per frame and
    // the queue keeps moving. Results that upload() discards count as well.
    while (!mReady.empty()) {
        upload(mReady.front());
        mReady.pop_front();
        if (std::chrono::steady_clock::now() - start >= allowed)
            break;
    }
}

// Plans regardless of how far the viewer moved, and once wait() returns, all builds the plan asked
// for can be taken. It does not advance mFrames, so batches replaced here stay retired until later
// calls of frame().
void InstanceBatches::finish(const Ogre::Vector3& viewer)
{
    if (mDistance <= 0)
        return;
    plan(viewer);
    mBuilder->wait();
    for (InstanceBatchBuilder::Result& result : mBuilder->finished())
        mReady.push_back(std::move(result));
    while (!mReady.empty()) {
        upload(mReady.front());
        mReady.pop_front();
    }
}

bool InstanceBatches::pending() const
{
    if (!mReady.empty() || mBuilder->busy())
        return true;
    // A cell keeps its ticket until its result is uploaded.
    for (const auto& entry : mCells)
        if (entry.second.ticket != 0)
            return true;
    return false;
}

std::vector<InstanceBatches::Shown> InstanceBatches::shown() const
{
    std::vector<Shown> out;
    for (const auto& entry : mCells)
        for (const Batch& b : entry.second.batches)
            out.push_back({entry.second.cell, b.kind, entry.second.drawnLevel, meshFor(b.kind, entry.second.drawnLevel),
                           b.instances, b.triangles, b.bytes, b.entity});
    return out;
}

// The member pointer picks which count to add up. Retired batches are left out, as they are no
// longer in any cell's list.
std::size_t InstanceBatches::total(std::size_t Batch::*figure) const
{
    std::size_t n = 0;
    for (const auto& entry : mCells)
        for (const Batch& b : entry.second.batches)
            n += b.*figure;
    return n;
}

std::size_t InstanceBatches::drawnInstances() const { return total(&Batch::instances); }
std::size_t InstanceBatches::drawnTriangles() const { return total(&Batch::triangles); }
std::size_t InstanceBatches::bufferBytes() const { return total(&Batch::bytes); }
