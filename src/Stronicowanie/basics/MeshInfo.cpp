#include "MeshInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Copies the positions of one vertex data block, transformed, to out[0 .. vertexCount).
void copyPositions(const Ogre::VertexData* data, Ogre::Vector3* out, const Ogre::Vector3& position,
                   const Ogre::Quaternion& orientation, const Ogre::Vector3& scale)
{
    const Ogre::VertexElement* element =
        data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    if (data->vertexCount == 0)
        return;
    if (!element) {
        // Nothing to place: keep the block defined rather than leaving garbage behind.
        std::fill(out, out + data->vertexCount, position);
        return;
    }
    Ogre::HardwareVertexBufferSharedPtr buffer =
        data->vertexBufferBinding->getBuffer(element->getSource());
    const size_t stride = buffer->getVertexSize();

    const MeshInfo::Placement placement(position, orientation, scale);

    // Reads go through the lock so that buffers kept on the GPU answer from their shadow copy.
    Ogre::HardwareBufferLockGuard lock(buffer.get(), Ogre::HardwareBuffer::HBL_READ_ONLY);

    const unsigned char* vertex =
        static_cast<const unsigned char*>(lock.pData) + data->vertexStart * stride + element->getOffset();
    for (size_t j = 0; j < data->vertexCount; ++j, vertex += stride) {
        float p[3];
        std::memcpy(p, vertex, sizeof(p));
        out[j] = placement.apply(p);
    }
}

// out[k] = in[k] + shift. Blocks of a fixed size let the compiler use vector instructions: a
// page's 1536 indices are a good part of what a ray cast spends on a page.
template <typename Index>
void widen(const Index* __restrict in, Ogre::uint32* __restrict out, size_t count, Ogre::uint32 shift)
{
    size_t k = 0;
    for (; k + 16 <= count; k += 16)
        for (size_t u = 0; u < 16; ++u)
            out[k + u] = static_cast<Ogre::uint32>(in[k + u]) + shift;
    for (; k < count; ++k)
        out[k] = static_cast<Ogre::uint32>(in[k]) + shift;
}

// Appends the submesh's whole triangles to out, each index shifted by offset; returns how many.
size_t copyIndices(const Ogre::IndexData* data, Ogre::uint32* out, size_t offset)
{
    const size_t count = (data->indexCount / 3) * 3;
    if (count == 0 || !data->indexBuffer)
        return 0;
    Ogre::HardwareIndexBufferSharedPtr buffer = data->indexBuffer;
    Ogre::HardwareBufferLockGuard lock(buffer.get(), Ogre::HardwareBuffer::HBL_READ_ONLY);
    const Ogre::uint32 shift = static_cast<Ogre::uint32>(offset);
    if (buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT)
        widen(static_cast<const Ogre::uint32*>(lock.pData) + data->indexStart, out, count, shift);
    else
        widen(static_cast<const Ogre::uint16*>(lock.pData) + data->indexStart, out, count, shift);
    return count;
}

} // namespace

void MeshInfo::getMeshInformation(const Ogre::MeshPtr& mesh, size_t& vertexCount, Ogre::Vector3*& vertices,
                                  size_t& indexCount, Ogre::uint32*& indices, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) const
{
    // Sizes first: shared vertex data counts once however many submeshes use it.
    size_t totalVertices = 0;
    size_t totalIndices = 0;
    bool sharedCounted = false;
    for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i) {
        const Ogre::SubMesh* sub = mesh->getSubMesh(i);
        if (sub->useSharedVertices) {
            if (!sharedCounted && mesh->sharedVertexData) {
                totalVertices += mesh->sharedVertexData->vertexCount;
                sharedCounted = true;
            }
        } else if (sub->vertexData) {
            totalVertices += sub->vertexData->vertexCount;
        }
        totalIndices += sub->indexData->indexCount;
    }

    // Owned here until the copy succeeded, so a failing buffer read leaks nothing.
    std::unique_ptr<Ogre::Vector3[]> outVertices(new Ogre::Vector3[totalVertices]);
    std::unique_ptr<Ogre::uint32[]> outIndices(new Ogre::uint32[totalIndices]);

    size_t currentOffset = 0;
    size_t nextOffset = 0;
    size_t sharedOffset = 0;
    size_t indexWrite = 0;
    bool sharedCopied = false;
    for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i) {
        const Ogre::SubMesh* sub = mesh->getSubMesh(i);
        const Ogre::VertexData* data = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;

        if (data && (!sub->useSharedVertices || !sharedCopied)) {
            if (sub->useSharedVertices) {
                sharedCopied = true;
                sharedOffset = currentOffset;
            }
            copyPositions(data, outVertices.get() + currentOffset, position, orientation, scale);
            nextOffset += data->vertexCount;
        }

        const size_t base = sub->useSharedVertices ? sharedOffset : currentOffset;
        indexWrite += copyIndices(sub->indexData, outIndices.get() + indexWrite, base);

        currentOffset = nextOffset;
    }

    vertexCount = totalVertices;
    // Only whole triangles were written; a stray index at the end of a submesh is dropped.
    indexCount = indexWrite;
    vertices = outVertices.release();
    indices = outIndices.release();
}
