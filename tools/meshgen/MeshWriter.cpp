/*
 * Converts recipes into Ogre meshes and exports them. build packs the vertices of each part into
 * byte arrays, copies them into hardware buffers and adds indices, materials, bone assignments and
 * bounds; save then serialises the result. Parts either own their vertex data or share one buffer,
 * in which case vertices are laid end to end in part order and a running offset keeps indices and
 * bone assignments in step with that layout. The singleton managers for meshes, materials and
 * hardware buffers must exist before build is called.
 */
#include "MeshWriter.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSubMesh.h>

#include <cstring>
#include <stdexcept>

namespace {

// Two interleaved streams: position and normal in source 0 (the part that skeletal animation
// rewrites), tint and one uv set in source 1.
const std::size_t kGeometrySize = 3 * 4 + 3 * 4;
// Four colour bytes followed by two floats, 12 bytes per vertex.
const std::size_t kSurfaceSize = 4 + 2 * 4;

// Advances the caller's pointer past what it writes, so successive calls fill a stream in order.
// The caller must have sized the array for it.
void putFloats(unsigned char*& out, std::initializer_list<float> values)
{
    for (float v : values) {
        std::memcpy(out, &v, sizeof v);
        out += sizeof v;
    }
}

// Clamps before converting, since a float outside the byte range has no defined conversion. Adding
// 0.5 rounds to nearest: 0.5 becomes 128.
unsigned char toByte(float channel)
{
    const float clamped = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
    return static_cast<unsigned char>(clamped * 255.0f + 0.5f);
}

// bytes must hold exactly vertexSize * count bytes, as its own size decides how much is written.
Ogre::HardwareVertexBufferSharedPtr makeBuffer(std::size_t vertexSize, std::size_t count,
                                               const std::vector<unsigned char>& bytes)
{
    Ogre::HardwareVertexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        vertexSize, count, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    buffer->writeData(0, bytes.size(), bytes.data(), true);
    return buffer;
}

} // namespace

MeshWriter::MeshWriter(std::string resourceGroup) : group_(std::move(resourceGroup)) {}

// The caller attaches the result to a mesh or sub-mesh, which then owns and frees it. Geometries
// are written in list order, and build's offsets rely on that.
Ogre::VertexData* MeshWriter::makeVertexData(const std::vector<const Geometry*>& geometries) const
{
    std::size_t count = 0;
    for (const Geometry* g : geometries)
        count += g->vertices.size();

    auto* data = new Ogre::VertexData();
    data->vertexStart = 0;
    data->vertexCount = count;
    Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    // The offsets must follow the order in which the loop below writes: the normal starts after
    // three 4-byte floats, the uv after four colour bytes.
    decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    decl->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
    decl->addElement(1, 0, Ogre::VET_UBYTE4_NORM, Ogre::VES_DIFFUSE);
    decl->addElement(1, 4, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    // The packing below assumes these sizes, so a declaration that disagrees stops here rather
    // than yielding scrambled vertices.
    if (decl->getVertexSize(0) != kGeometrySize || decl->getVertexSize(1) != kSurfaceSize)
        throw std::logic_error("unexpected vertex size");

    std::vector<unsigned char> geometry(count * kGeometrySize), surface(count * kSurfaceSize);
    // Two write cursors, one per stream, move forward together, one vertex at a time.
    unsigned char* g = geometry.data();
    unsigned char* s = surface.data();
    for (const Geometry* part : geometries) {
        for (const GeneratedVertex& v : part->vertices) {
            putFloats(g, {v.position.x, v.position.y, v.position.z});
            putFloats(g, {v.normal.x, v.normal.y, v.normal.z});
            *s++ = toByte(v.colour.r);
            *s++ = toByte(v.colour.g);
            *s++ = toByte(v.colour.b);
            *s++ = toByte(v.colour.a);
            putFloats(s, {v.uv.x, v.uv.y});
        }
    }
    // Binding numbers match the source numbers used in the declaration.
    data->vertexBufferBinding->setBinding(0, makeBuffer(kGeometrySize, count, geometry));
    data->vertexBufferBinding->setBinding(1, makeBuffer(kSurfaceSize, count, surface));
    return data;
}

// Adds offset to each index so that a part can point into a shared buffer: index 5 of a part that
// starts at vertex 300 is stored as 305.
Ogre::HardwareIndexBufferSharedPtr MeshWriter::makeIndexBuffer(const Geometry& geometry, std::uint32_t offset,
                                                               bool wide) const
{
    const std::size_t count = geometry.indices.size();
    Ogre::HardwareIndexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT, count,
        Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    if (wide) {
        std::vector<std::uint32_t> values(count);
        for (std::size_t i = 0; i < count; ++i)
            values[i] = geometry.indices[i] + offset;
        buffer->writeData(0, count * 4, values.data(), true);
    } else {
        std::vector<std::uint16_t> values(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t index = geometry.indices[i] + offset;
            // Tested before the cast, which would silently turn 65536 into 0; 65535 still fits.
            // Recipes that go beyond it need wideIndices.
            if (index > 0xFFFF)
                throw std::runtime_error("vertex index does not fit 16 bits");
            values[i] = static_cast<std::uint16_t>(index);
        }
        buffer->writeData(0, count * 2, values.data(), true);
    }
    return buffer;
}

Ogre::MeshPtr MeshWriter::build(const MeshRecipe& recipe) const
{
    // Registers the mesh with the manager under the recipe's name, so names must be unique within
    // the group.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(recipe.name, group_);
    if (!recipe.skeletonName.empty())
        mesh->setSkeletonName(recipe.skeletonName);

    Ogre::AxisAlignedBox bounds;
    float radius = 0.0f;
    std::uint32_t sharedOffset = 0;
    // The shared buffer holds the vertices of all parts, so it is built once, ahead of the loop
    // that hands out offsets into it.
    if (recipe.sharedVertices) {
        std::vector<const Geometry*> all;
        for (const MeshRecipe::Part& part : recipe.parts)
            all.push_back(&part.geometry);
        mesh->sharedVertexData = makeVertexData(all);
    }
    for (const MeshRecipe::Part& part : recipe.parts) {
        const Geometry& g = part.geometry;
        Ogre::SubMesh* sub = mesh->createSubMesh(part.name);
        // A sub-mesh keeps its material as a reference, so the name must exist here to be written.
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        if (!materials.resourceExists(part.material, group_))
            materials.create(part.material, group_);
        sub->setMaterialName(part.material, group_);
        sub->operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
        sub->useSharedVertices = recipe.sharedVertices;
        if (!recipe.sharedVertices)
            sub->vertexData = makeVertexData({&g});
        // Zero for parts with their own buffer, whose indices already start at 0.
        const std::uint32_t offset = recipe.sharedVertices ? sharedOffset : 0;
        sub->indexData->indexBuffer = makeIndexBuffer(g, offset, recipe.wideIndices);
        sub->indexData->indexStart = 0;
        sub->indexData->indexCount = g.indices.size();

        if (!recipe.skeletonName.empty()) {
            // Each vertex follows exactly one bone at full weight. The index must count within the
            // buffer the assignment belongs to, hence the same offset as for the indices.
            for (std::size_t i = 0; i < g.vertices.size(); ++i) {
                Ogre::VertexBoneAssignment assignment;
                assignment.vertexIndex = static_cast<unsigned int>(offset + i);
                assignment.boneIndex = g.vertices[i].bone;
                assignment.weight = 1.0f;
                if (recipe.sharedVertices)
                    mesh->addBoneAssignment(assignment);
                else
                    sub->addBoneAssignment(assignment);
            }
        }
        bounds.merge(g.bounds());
        radius = std::max(radius, g.radius());
        // Advanced only after indices and bones have used it, so the next part starts where this
        // one's vertices end.
        sharedOffset += static_cast<std::uint32_t>(g.vertices.size());
    }
    // Passing false keeps the box unpadded, tight around the vertices.
    mesh->_setBounds(bounds, false);
    mesh->_setBoundingSphereRadius(radius);
    return mesh;
}

// The mesh name doubles as the file name, extension included, and the folder must already exist.
void MeshWriter::save(const Ogre::MeshPtr& mesh, const std::string& folder) const
{
    Ogre::MeshSerializer serializer;
    serializer.exportMesh(mesh.get(), folder + "/" + mesh->getName());
}
