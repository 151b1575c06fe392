/*
 * Turns an engine mesh into plain vectors of vertices and 32-bit indices that need no hardware
 * buffer afterwards. The mesh's shared vertices are read once, then each triangle-list sub-mesh
 * picks them or its own set, and its indices are renumbered so that a part holds just the vertices
 * it draws. Buffers are locked read-only by guards that release them when their scope ends. The
 * shape is filled through a local pointer and handed out as const, and the two counts are sums
 * over its parts.
 */
#include "InstanceShape.h"

#include <OgreHardwareBuffer.h>
#include <OgreSubMesh.h>

#include <cstring>
#include <unordered_map>

namespace {

// Every vertex of `data` as a batch vertex: position, normal, colour (white when the mesh has
// none) and the first texture coordinate.
std::vector<InstanceShape::Vertex> readVertices(const Ogre::VertexData* data)
{
    // An element the mesh lacks keeps its value from here, such as a normal pointing straight up.
    std::vector<InstanceShape::Vertex> out(data->vertexCount, InstanceShape::Vertex{Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Y, 0xFFFFFFFFu, 0, 0});
    const Ogre::VertexDeclaration* declaration = data->vertexDeclaration;
    // Elements may be spread over several buffers, so each bound source fills its own fields of
    // the same out[i], under a lock that lasts for that source.
    for (unsigned short source = 0; source <= declaration->getMaxSource(); ++source) {
        if (!data->vertexBufferBinding->isBufferBound(source))
            continue;
        const Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(source);
        Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
        // vertexStart counts vertices, hence the scaling by the vertex size; out[0] is the vertex
        // at vertexStart.
        const auto* base = static_cast<const unsigned char*>(lock.pData) + data->vertexStart * buffer->getVertexSize();
        for (const Ogre::VertexElement& element : declaration->findElementsBySource(source)) {
            for (std::size_t i = 0; i < data->vertexCount; ++i) {
                const unsigned char* at = base + i * buffer->getVertexSize() + element.getOffset();
                InstanceShape::Vertex& v = out[i];
                switch (element.getSemantic()) {
                case Ogre::VES_POSITION:
                    std::memcpy(v.position.ptr(), at, sizeof(float) * 3);
                    break;
                case Ogre::VES_NORMAL:
                    std::memcpy(v.normal.ptr(), at, sizeof(float) * 3);
                    break;
                case Ogre::VES_DIFFUSE:
                    std::memcpy(&v.colour, at, 4);
                    // Swaps red and blue and keeps green and alpha: on a little-endian machine the
                    // bytes 10 20 30 FF read as 0xFF302010 and become 0xFF102030, stored as 30 20
                    // 10 FF.
                    if (element.getType() == Ogre::VET_COLOUR_ARGB) // B, G, R, A in memory
                        v.colour = (v.colour & 0xFF00FF00u) | ((v.colour >> 16) & 0xFFu) | ((v.colour & 0xFFu) << 16);
                    break;
                case Ogre::VES_TEXTURE_COORDINATES:
                    if (element.getIndex() == 0) {
                        std::memcpy(&v.u, at, sizeof(float));
                        std::memcpy(&v.v, at + sizeof(float), sizeof(float));
                    }
                    break;
                default:
                    break;
                }
            }
        }
    }
    return out;
}

std::vector<std::uint32_t> readIndices(const Ogre::IndexData* data)
{
    std::vector<std::uint32_t> out(data->indexCount);
    const Ogre::HardwareIndexBufferSharedPtr& buffer = data->indexBuffer;
    if (!buffer || data->indexCount == 0)
        return out;
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    if (buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
        // indexStart counts indices, not bytes, so it is added after the cast.
        const auto* p = static_cast<const std::uint32_t*>(lock.pData) + data->indexStart;
        out.assign(p, p + data->indexCount);
    } else {
        const auto* p = static_cast<const std::uint16_t*>(lock.pData) + data->indexStart;
        out.assign(p, p + data->indexCount);
    }
    return out;
}

} // namespace

std::shared_ptr<const InstanceShape> InstanceShape::read(const Ogre::MeshPtr& mesh)
{
    auto shape = std::make_shared<InstanceShape>();
    shape->meshName = mesh->getName();
    std::vector<Vertex> shared;
    if (mesh->sharedVertexData)
        shared = readVertices(mesh->sharedVertexData);
    for (const Ogre::SubMesh* sub : mesh->getSubMeshes()) {
        if (sub->operationType != Ogre::RenderOperation::OT_TRIANGLE_LIST || !sub->indexData)
            continue;
        // The reference below picks one of the two sets, so the shared vertices are not copied
        // again for each sub-mesh.
        const std::vector<Vertex> own = sub->useSharedVertices ? std::vector<Vertex>() : readVertices(sub->vertexData);
        const std::vector<Vertex>& source = sub->useSharedVertices ? shared : own;
        Part part;
        part.material = sub->getMaterialName();
        // Only the vertices the part's triangles use, in the order they are first met.
        std::unordered_map<std::uint32_t, std::uint32_t> renumbered;
        for (std::uint32_t index : readIndices(sub->indexData)) {
            if (index >= source.size())
                continue;
            // emplace leaves an index already met as it is, so indices 7, 2, 7 become 0, 1, 0 over
            // two vertices.
            auto found = renumbered.emplace(index, std::uint32_t(part.vertices.size()));
            if (found.second)
                part.vertices.push_back(source[index]);
            part.indices.push_back(found.first->second);
        }
        // Keeps whole triangles only: 8 indices are cut to 6, so the division by 3 in triangles()
        // leaves no remainder.
        part.indices.resize(part.indices.size() / 3 * 3);
        if (!part.indices.empty())
            shape->pieces.push_back(std::move(part));
    }
    return shape;
}

std::size_t InstanceShape::triangles() const
{
    std::size_t n = 0;
    for (const Part& p : pieces)
        n += p.indices.size() / 3;
    return n;
}

// A vertex used by two parts counts twice, once for each copy.
std::size_t InstanceShape::vertices() const
{
    std::size_t n = 0;
    for (const Part& p : pieces)
        n += p.vertices.size();
    return n;
}
