/*
 * Builds small triangle-list meshes in memory from corner and index lists. The shape helpers
 * choose corners and winding and pass them to single, which wraps them in one Part for build.
 * build creates the mesh, fills its buffers and sets the bounds itself, because Ogre does not
 * derive them for a mesh made by hand. Ogre's mesh and buffer managers must exist before a call,
 * and each mesh needs a name of its own.
 */
#include "TestMeshes.h"

#include <cstring>

Ogre::VertexData* TestMeshes::makeVertexData(const std::vector<Ogre::Vector3>& positions)
{
    auto* data = new Ogre::VertexData();
    data->vertexStart = 0;
    data->vertexCount = positions.size();
    Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    size_t offset = 0;
    offset += decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES).getSize();
    offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();

    // offset has grown to the full vertex size here: 8 bytes of texture coordinates and 12 of
    // position give a stride of 20, with the position at byte 8.
    Ogre::HardwareVertexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        offset, positions.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    std::vector<float> raw;
    for (const Ogre::Vector3& p : positions) {
        // The order must match the declaration above. A reader that took the first three floats as
        // the position would see (0.5, 0.25, p.x).
        raw.insert(raw.end(), {0.5f, 0.25f, p.x, p.y, p.z});
    }
    buffer->writeData(0, raw.size() * sizeof(float), raw.data(), true);
    data->vertexBufferBinding->setBinding(0, buffer);
    return data;
}

Ogre::MeshPtr TestMeshes::build(const std::string& name, const std::vector<Ogre::Vector3>& shared,
                                const std::vector<Part>& parts, Ogre::HardwareIndexBuffer::IndexType indexType)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
    Ogre::AxisAlignedBox bounds;
    if (!shared.empty()) {
        mesh->sharedVertexData = makeVertexData(shared);
        for (const Ogre::Vector3& p : shared)
            bounds.merge(p);
    }
    for (const Part& part : parts) {
        Ogre::SubMesh* sub = mesh->createSubMesh();
        sub->operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
        sub->useSharedVertices = part.useShared;
        if (!part.useShared) {
            sub->vertexData = makeVertexData(part.positions);
            for (const Ogre::Vector3& p : part.positions)
                bounds.merge(p);
        }
        Ogre::HardwareIndexBufferSharedPtr indices = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
            indexType, part.indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
        if (indexType == Ogre::HardwareIndexBuffer::IT_32BIT) {
            indices->writeData(0, indices->getSizeInBytes(), part.indices.data(), true);
        } else {
            // The buffer has two bytes per index, so the 32-bit values are narrowed first. Indices
            // must stay below 65536 here, as 65536 would become 0.
            std::vector<Ogre::uint16> narrow(part.indices.begin(), part.indices.end());
            indices->writeData(0, indices->getSizeInBytes(), narrow.data(), true);
        }
        sub->indexData->indexBuffer = indices;
        sub->indexData->indexStart = 0;
        sub->indexData->indexCount = part.indices.size();
    }
    mesh->_setBounds(bounds);
    // The radius is measured from the mesh origin, not the box centre. A figure with h 1 and
    // height 2 has corner lengths of about 2.45 and 1.41, so it gets 2.45.
    mesh->_setBoundingSphereRadius(std::max(bounds.getMaximum().length(), bounds.getMinimum().length()));
    mesh->load();
    return mesh;
}

Ogre::MeshPtr TestMeshes::single(const std::string& name, const std::vector<Ogre::Vector3>& positions,
                                 const std::vector<Ogre::uint32>& indices,
                                 Ogre::HardwareIndexBuffer::IndexType indexType)
{
    Part part;
    part.positions = positions;
    part.indices = indices;
    return build(name, {}, {part}, indexType);
}

Ogre::MeshPtr TestMeshes::quad(const std::string& name, float h)
{
    return single(name, {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, {0, 1, 2, 0, 2, 3});
}

Ogre::MeshPtr TestMeshes::ground(const std::string& name, float h)
{
    return single(name, {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}}, {0, 1, 2, 0, 2, 3});
}

Ogre::MeshPtr TestMeshes::figure(const std::string& name, float h, float height)
{
    std::vector<Ogre::Vector3> corners;
    // Bits 0, 1 and 2 of i choose x, y and z, so corner 5 (binary 101) is (h, 0, h). The face
    // table below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(i & 1 ? h : -h, i & 2 ? height : 0, i & 4 ? h : -h);
    // Counter-clockwise as seen from outside.
    const std::vector<Ogre::uint32> faces = {
        0, 1, 5, 0, 5, 4, // bottom (-y)
        2, 6, 7, 2, 7, 3, // top (+y)
        0, 2, 3, 0, 3, 1, // back (-z)
        4, 5, 7, 4, 7, 6, // front (+z)
        0, 4, 6, 0, 6, 2, // left (-x)
        1, 3, 7, 1, 7, 5, // right (+x)
    };
    return single(name, corners, faces);
}
