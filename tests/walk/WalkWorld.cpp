/*
 * Builds walkable test geometry as manual Ogre meshes and hangs it in a scene as entities that
 * queries can filter by flag. ground and block work out positions and indices in memory, buildMesh
 * turns them into a mesh with one submesh, and place makes the entity and its node. figure skips
 * that path and loads a mesh by file name, so its media must be registered first, which
 * HeadlessWalk::SetUp does before a test body runs.
 */
#include "WalkWorld.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"

#include <vector>

namespace walktest {

namespace {

// The indices are read in threes as triangles into positions. Both lists must hold something,
// since the buffers are sized from them, and the name must be new in group General because
// createManual throws on a duplicate.
Ogre::MeshPtr buildMesh(const std::string& name, const std::vector<Ogre::Vector3>& positions,
                        const std::vector<Ogre::uint32>& indices)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    sub->vertexData = new Ogre::VertexData();
    sub->vertexData->vertexStart = 0;
    sub->vertexData->vertexCount = positions.size();
    Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
    decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    auto& buffers = Ogre::HardwareBufferManager::getSingleton();
    Ogre::HardwareVertexBufferSharedPtr vb =
        buffers.createVertexBuffer(sizeof(float) * 3, positions.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    // Copies the vectors just as they lie in memory, which matches VET_FLOAT3 as long as
    // Ogre::Real is a 32-bit float: 3 floats, 12 bytes a vertex.
    vb->writeData(0, vb->getSizeInBytes(), positions.data(), true);
    sub->vertexData->vertexBufferBinding->setBinding(0, vb);
    Ogre::HardwareIndexBufferSharedPtr ib = buffers.createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    ib->writeData(0, ib->getSizeInBytes(), indices.data(), true);
    sub->indexData->indexBuffer = ib;
    sub->indexData->indexStart = 0;
    sub->indexData->indexCount = indices.size();
    sub->setMaterialName("BaseWhiteNoLighting");

    Ogre::AxisAlignedBox bounds;
    for (const Ogre::Vector3& p : positions)
        bounds.merge(p);
    // A manual mesh does not work out its bounds from its buffers. Left empty, they would get the
    // entity culled and missed by box tests; false keeps the box free of padding.
    mesh->_setBounds(bounds, false);
    mesh->_setBoundingSphereRadius(std::max(bounds.getMaximum().length(), bounds.getMinimum().length()));
    mesh->load();
    return mesh;
}

Ogre::Entity* place(Ogre::SceneManager* scene, const Ogre::MeshPtr& mesh, Ogre::uint32 flags)
{
    Ogre::Entity* entity = scene->createEntity(mesh);
    entity->setQueryFlags(flags);
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
    return entity;
}

} // namespace

Ogre::Entity* WalkWorld::ground(Ogre::SceneManager* scene, const std::string& name, Ogre::Real half,
                                Ogre::Real cell, const HeightFn& fn)
{
    // Cells per side, cut to a whole number: half 100 and cell 50 give n = 4, so 25 vertices and
    // 32 triangles. The grid reaches +half when cell divides 2 * half.
    const int n = static_cast<int>(2 * half / cell);
    std::vector<Ogre::Vector3> positions;
    for (int row = 0; row <= n; ++row)
        for (int col = 0; col <= n; ++col) {
            const Ogre::Real x = -half + col * cell, z = -half + row * cell;
            positions.emplace_back(x, fn(x, z), z);
        }
    std::vector<Ogre::uint32> indices;
    // Vertices were stored row by row with n + 1 in a row, so with n = 4 column 1 of row 2 is
    // vertex 11.
    const auto at = [n](int col, int row) { return static_cast<Ogre::uint32>(row * (n + 1) + col); };
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            indices.insert(indices.end(), {at(col, row), at(col, row + 1), at(col + 1, row),
                                           at(col + 1, row), at(col, row + 1), at(col + 1, row + 1)});
    return place(scene, buildMesh(name, positions, indices), Ogre::Flags::GROUND_OBJ);
}

Ogre::Entity* WalkWorld::block(Ogre::SceneManager* scene, const std::string& name, const Ogre::Vector3& low,
                               const Ogre::Vector3& high, Ogre::uint32 flags)
{
    std::vector<Ogre::Vector3> positions;
    std::vector<Ogre::uint32> indices;
    const Ogre::Vector3 centre = (low + high) / 2;
    // The bits of i pick the high side on x (1), y (2) and z (4): corner 5 is high x, low y, high
    // z.
    const auto corner = [&](int i) {
        return Ogre::Vector3(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z);
    };
    // Each face: four corners in a loop; its winding is turned to face away from the centre.
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : faces) {
        Ogre::Vector3 q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = corner(f[k]);
        const Ogre::Vector3 normal = (q[1] - q[0]).crossProduct(q[2] - q[0]);
        const Ogre::Vector3 out = (q[0] + q[1] + q[2] + q[3]) / 4 - centre;
        // Swapping two opposite corners reverses the loop. Face {0, 2, 6, 4} lies at low x but its
        // normal points to +x, so it becomes 0, 4, 6, 2.
        if (normal.dotProduct(out) < 0)
            std::swap(q[1], q[3]);
        const auto base = static_cast<Ogre::uint32>(positions.size());
        positions.insert(positions.end(), q, q + 4);
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return place(scene, buildMesh(name, positions, indices), flags);
}

Ogre::Entity* WalkWorld::figure(Ogre::SceneManager* scene, const std::string& name, const Ogre::Vector3& at,
                                Ogre::uint32 flags)
{
    Ogre::Entity* entity = scene->createEntity(name, "ninja.mesh", Ogre::RGN_AUTODETECT);
    entity->setQueryFlags(flags);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(at);
    node->setScale(0.6f, 0.6f, 0.6f);
    // Taken after position and scale are set, so that a reset to the initial state returns to this
    // pose and not to full size at the origin.
    node->setInitialState();
    node->attachObject(entity);
    return entity;
}

void WalkWorld::addFigureMedia()
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(MEDIA_BUILD_DIR "/world", "FileSystem", "General");
}

void HeadlessWalk::SetUp()
{
    HeadlessEngine::SetUp();
    WalkWorld::addFigureMedia();
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("General");
    DataConnector* data = DataConnectSing::getSingleton()->getDataConnector();
    data->mSceneMgr = scene_;
    data->mCamera = camera_;
}

} // namespace walktest
