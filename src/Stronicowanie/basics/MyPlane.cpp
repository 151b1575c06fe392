/*
 * Turns a page's side length and grid level into a flat mesh, and supplies the arithmetic that
 * maps its vertices to heightmap samples. createPlain packs the page's settings into
 * MeshBuildParams; loadManualPlane writes the vertices and bounds, then leaves the indices to
 * tesselate2DMesh, or to tesselateWithSkirts when there are skirts. The page's size, level, plane
 * and skirt flag must be set before createPlain, since the mesh is shaped from them at that
 * moment. The static functions work from their arguments alone and give the same answers as the
 * members that forward to them.
 */
#include "MyPlane.h"

#include <OgreException.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMatrix3.h>
#include <OgreMatrix4.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>

#include <cstring>
#include <vector>

// Only skirts gets a value here; the caller has to set the sizes, segment counts, flags and buffer
// usages that loadManualPlane reads.
MyPlane::MeshBuildParams::MeshBuildParams() : skirts(false) {}

// ramie and ramiePixel start at 0, which gives a grid without segments, so both need real values
// before a mesh is built or a spacing asked for.
MyPlane::MyPlane() : ramie(0), ramiePixel(0), level(COARSE), skirts(false), across{{COARSE, COARSE, COARSE, COARSE}} {}

int MyPlane::gridSegments() const { return gridSegments(level); }

int MyPlane::gridSegments(Level grid) const { return segmentsOf(ramie, grid); }

int MyPlane::segmentsOf(int ramie, Level grid)
{
    // Whole-number division: 50 samples give 50, 25 or 16 segments. The remainder is dropped, so
    // coarse vertices do not sit on every third sample but are spread evenly over the full side.
    switch (grid) {
    case FULL:
        return ramie;
    case HALF:
        return ramie / 2;
    default:
        return ramie / 3;
    }
}

int MyPlane::gridVertices() const { return gridSegments() + 1; }

Ogre::Real MyPlane::gridSpacing() const
{
    return static_cast<Ogre::Real>(ramiePixel) / static_cast<Ogre::Real>(gridSegments());
}

Ogre::Real MyPlane::lineOffset(Level grid, int k) const { return offsetOf(ramie, grid, k); }

Ogre::Real MyPlane::offsetOf(int ramie, Level grid, int k)
{
    // Multiplying before dividing keeps both ends exact: on the coarse grid of 50 samples vertex 5
    // lies at 250 / 16 = 15.625 and vertex 16 at exactly 50. Neighbouring pages therefore meet at
    // the same place whatever their grids.
    return static_cast<Ogre::Real>(k * ramie) / static_cast<Ogre::Real>(segmentsOf(ramie, grid));
}

int MyPlane::lineSample(Level grid, int k) const { return sampleOf(ramie, grid, k); }

// The coarse grid's vertices fall between samples (3.125 apart); each carries the sample its
// place falls in.
int MyPlane::sampleOf(int ramie, Level grid, int k) { return k * ramie / segmentsOf(ramie, grid); }

int MyPlane::sampleStep() const { return level == FULL ? 1 : level == HALF ? 2 : 0; }

// Uses the current level, so the answer fits the mesh only while level is the one it was built
// with.
int MyPlane::skirtSource(int k) const { return skirtSourceOf(gridVertices(), k); }

// Inverts the order in which loadManualPlane appends skirt vertices, n per edge, for k from 0 to
// 4n - 1. With n = 17, k = 20 is edge 1, position 3, hence 16 * 17 + 3 = 275; k = 60 is edge 3,
// position 9, hence 9 * 17 + 16 = 169. The two must change together.
int MyPlane::skirtSourceOf(int n, int k)
{
    const int edge = k / n;
    const int at = k % n;
    switch (edge) {
    case 0:
        return at;
    case 1:
        return (n - 1) * n + at;
    case 2:
        return at * n;
    default:
        return at * n + n - 1;
    }
}

void MyPlane::createPlain(Ogre::String name)
{
    pMesh = Ogre::MeshManager::getSingleton().createManual(
        name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, nullptr);
    // There is no manual loader, so this just marks the empty mesh as loaded; the content is added
    // afterwards.
    pMesh->load();

    MeshBuildParams params;
    params.type = Ogre::Flags::MBT_PLANE;
    params.plane = mPlane;
    params.width = static_cast<Ogre::Real>(ramiePixel);
    params.height = static_cast<Ogre::Real>(ramiePixel);
    params.xsegments = gridSegments();
    params.ysegments = gridSegments();
    params.skirts = skirts;
    params.normals = true;
    params.numTexCoordSets = 1;
    params.xTile = 1;
    params.yTile = 1;
    // The up vector decides which way the rows run, so the page's plane must not have its normal
    // along z, or loadManualPlane throws.
    params.upVector = Ogre::Vector3::UNIT_Z;
    params.orientation = Ogre::Quaternion::IDENTITY;
    params.vertexBufferUsage = Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY;
    params.indexBufferUsage = Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY;
    // The shadow copies let the data be read back although the hardware buffers are write-only.
    params.vertexShadowBuffer = true;
    params.indexShadowBuffer = true;

    loadManualPlane(pMesh.get(), params);
}

void MyPlane::loadManualPlane(Ogre::Mesh* mesh, MeshBuildParams& params)
{
    using namespace Ogre;

    SubMesh* sub = mesh->createSubMesh();
    mesh->sharedVertexData = new VertexData();
    VertexData* vertexData = mesh->sharedVertexData;

    // All elements are interleaved in buffer 0: position at byte 0, colour at 12, normal at 16,
    // texture coordinates at 28, 36 bytes in total. The vertex loop below writes through a running
    // pointer, so its order must match this one.
    VertexDeclaration* decl = vertexData->vertexDeclaration;
    size_t offset = 0;
    decl->addElement(0, offset, VET_FLOAT3, VES_POSITION);
    offset += VertexElement::getTypeSize(VET_FLOAT3);
    decl->addElement(0, offset, VET_COLOUR_ABGR, VES_DIFFUSE);
    offset += VertexElement::getTypeSize(VET_COLOUR_ABGR);
    if (params.normals) {
        decl->addElement(0, offset, VET_FLOAT3, VES_NORMAL);
        offset += VertexElement::getTypeSize(VET_FLOAT3);
    }
    for (unsigned short i = 0; i < params.numTexCoordSets; ++i) {
        decl->addElement(0, offset, VET_FLOAT2, VES_TEXTURE_COORDINATES, i);
        offset += VertexElement::getTypeSize(VET_FLOAT2);
    }

    const size_t gridCount = static_cast<size_t>((params.xsegments + 1) * (params.ysegments + 1));
    // Each corner belongs to two borders and gets two skirt vertices. A 17 x 17 grid has 289
    // vertices plus 4 * 17 = 68 for the skirts, 357 together.
    const size_t skirtCount = params.skirts ? static_cast<size_t>(2 * (params.xsegments + 1) + 2 * (params.ysegments + 1)) : 0;
    vertexData->vertexCount = gridCount + skirtCount;
    HardwareVertexBufferSharedPtr vbuf = HardwareBufferManager::getSingleton().createVertexBuffer(
        decl->getVertexSize(0), vertexData->vertexCount, params.vertexBufferUsage, params.vertexShadowBuffer);
    vertexData->vertexBufferBinding->setBinding(0, vbuf);

    // Frame of the plane: z along the normal, y along the up vector, x completing it.
    Vector3 zAxis = params.plane.normal;
    zAxis.normalise();
    Vector3 yAxis = params.upVector;
    yAxis.normalise();
    // For a normal along +y and up along +z this product is -x, which is why the columns run
    // towards -x.
    Vector3 xAxis = yAxis.crossProduct(zAxis);
    if (xAxis.length() == 0) {
        OGRE_EXCEPT(Exception::ERR_INVALIDPARAMS,
                    "The upVector you supplied is parallel to the plane normal, so is not valid.",
                    "MeshManager::createPlane");
    }
    Matrix3 rot3;
    rot3.FromAxes(xAxis, yAxis, zAxis);
    Matrix4 rot(rot3);
    Matrix4 trans;
    // An Ogre plane satisfies normal · p + d = 0, so its point nearest the origin is the normal
    // times -d: d = -5 lifts the page 5 units along the normal.
    trans.makeTrans(zAxis * -params.plane.d);
    // Rotation applies first, then the shift, as the shift is already in world axes.
    Matrix4 xform = trans * rot;

    float* pReal = static_cast<float*>(vbuf->lock(HardwareBuffer::HBL_DISCARD));
    const Real xSpace = params.width / params.xsegments;
    const Real ySpace = params.height / params.ysegments;
    const Real halfWidth = params.width / 2;
    const Real halfHeight = params.height / 2;
    const Real xTex = params.xTile / params.xsegments;
    const Real yTex = params.yTile / params.ysegments;
    const uint32 white = ColourValue::White.getAsABGR();

    Vector3 vMin, vMax;
    Real maxSquaredLength = 0;
    bool first = true;
    for (int y = 0; y <= params.ysegments; ++y) {
        for (int x = 0; x <= params.xsegments; ++x) {
            Vector3 vec(x * xSpace - halfWidth, y * ySpace - halfHeight, 0.0f);
            vec = xform * vec;
            *pReal++ = vec.x;
            *pReal++ = vec.y;
            *pReal++ = vec.z;

            *reinterpret_cast<uint32*>(pReal) = white;
            // The packed colour fills one 4-byte slot, the size of a float, so a single step keeps
            // the pointer aligned with the declaration.
            ++pReal;

            // The first vertex seeds the bounds; starting from zero would wrongly pull the origin
            // into the box.
            if (first) {
                vMin = vMax = vec;
                maxSquaredLength = vec.squaredLength();
                first = false;
            } else {
                vMin.makeFloor(vec);
                vMax.makeCeil(vec);
                maxSquaredLength = std::max(maxSquaredLength, vec.squaredLength());
            }

            if (params.normals) {
                Vector3 n = rot3 * Vector3::UNIT_Z;
                *pReal++ = n.x;
                *pReal++ = n.y;
                *pReal++ = n.z;
            }

            for (unsigned short i = 0; i < params.numTexCoordSets; ++i) {
                *pReal++ = x * xTex;
                *pReal++ = 1 - y * yTex;
            }
        }
    }
    // Skirt vertices start as copies of the border vertices they hang from.
    const size_t vertexSize = decl->getVertexSize(0);
    // pReal now stands just past the last grid vertex, so stepping back over the whole grid gives
    // the buffer's start.
    unsigned char* base = static_cast<unsigned char*>(static_cast<void*>(pReal)) - gridCount * vertexSize;
    const int w = params.xsegments + 1, h = params.ysegments + 1;
    std::vector<int> sources;
    // The order pushed here fixes the skirt layout: skirtSourceOf computes it and
    // tesselateWithSkirts walks it edge by edge.
    if (params.skirts) {
        for (int x = 0; x < w; ++x)
            sources.push_back(x);
        for (int x = 0; x < w; ++x)
            sources.push_back((h - 1) * w + x);
        for (int y = 0; y < h; ++y)
            sources.push_back(y * w);
        for (int y = 0; y < h; ++y)
            sources.push_back(y * w + w - 1);
        // Copying whole vertices gives the skirts the border's colour, normal and texture
        // coordinates. Until their heights are lowered, the skirt triangles have no area.
        for (size_t k = 0; k < sources.size(); ++k)
            std::memcpy(base + (gridCount + k) * vertexSize, base + sources[k] * vertexSize, vertexSize);
    }
    vbuf->unlock();

    sub->useSharedVertices = true;
    if (params.skirts) {
        tesselateWithSkirts(sub, w, h, sources, params.indexBufferUsage, params.indexShadowBuffer);
    } else {
        tesselate2DMesh(sub, static_cast<unsigned short>(w), static_cast<unsigned short>(h), false,
                        params.indexBufferUsage, params.indexShadowBuffer);
    }

    // The bounds describe the flat plane; code that later changes heights has to refresh them for
    // culling and ray queries to fit.
    mesh->_setBounds(AxisAlignedBox(vMin, vMax), true);
    mesh->_setBoundingSphereRadius(Math::Sqrt(maxSquaredLength));
}

void MyPlane::tesselate2DMesh(Ogre::SubMesh* sm, unsigned short meshWidth, unsigned short meshHeight,
                              bool doubleSided, Ogre::HardwareBuffer::Usage indexBufferUsage, bool indexShadowBuffer)
{
    using namespace Ogre;

    unsigned short iterations = doubleSided ? 2 : 1;
    unsigned short vInc = 1;
    unsigned short v = 0;

    // Two triangles of three indices per cell: a single-sided 17 x 17 grid needs 16 * 16 * 6 =
    // 1536.
    sm->indexData->indexCount = (meshWidth - 1) * (meshHeight - 1) * 2 * iterations * 3;
    sm->indexData->indexBuffer = HardwareBufferManager::getSingleton().createIndexBuffer(
        HardwareIndexBuffer::IT_16BIT, sm->indexData->indexCount, indexBufferUsage, indexShadowBuffer);

    unsigned short* pIndexes =
        static_cast<unsigned short*>(sm->indexData->indexBuffer->lock(HardwareBuffer::HBL_DISCARD));
    const unsigned short w = meshWidth;

    while (iterations--) {
        unsigned short u = 0;
        const unsigned short uInc = 1;
        for (unsigned short row = 0; row < meshHeight - 1; ++row) {
            for (unsigned short col = 0; col < meshWidth - 1; ++col) {
                // First triangle of the cell.
                *pIndexes++ = static_cast<unsigned short>((v + vInc) * w + u);
                *pIndexes++ = static_cast<unsigned short>(v * w + u);
                *pIndexes++ = static_cast<unsigned short>((v + vInc) * w + (u + uInc));
                // Second triangle of the cell.
                *pIndexes++ = static_cast<unsigned short>((v + vInc) * w + (u + uInc));
                *pIndexes++ = static_cast<unsigned short>(v * w + u);
                *pIndexes++ = static_cast<unsigned short>(v * w + (u + uInc));
                u += uInc;
            }
            v += vInc;
            u = 0;
        }
        // A second pass walks the rows backwards and so emits the back faces.
        v = meshHeight - 1;
        // In 16 bits -1 becomes 65535, and cutting the index to 16 bits makes it count down again:
        // for v = 16 and w = 17, (16 + 65535) * 17 = 1114367 becomes 255, the start of row 15.
        vInc = static_cast<unsigned short>(-vInc);
    }
    sm->indexData->indexBuffer->unlock();
}

Ogre::Plane MyPlane::getPlane() { return mPlane; }

void MyPlane::tesselateWithSkirts(Ogre::SubMesh* sm, int meshWidth, int meshHeight, const std::vector<int>& sources,
                                  Ogre::HardwareBuffer::Usage indexBufferUsage, bool indexShadowBuffer)
{
    using namespace Ogre;

    const size_t gridIndices = static_cast<size_t>((meshWidth - 1) * (meshHeight - 1) * 6);
    // Every border segment adds two triangles: 17 x 17 vertices give 64 segments and 384 indices
    // on top of the grid's 1536. The loops below must write exactly this many.
    const size_t skirtIndices = static_cast<size_t>(2 * (meshWidth - 1) + 2 * (meshHeight - 1)) * 6;
    sm->indexData->indexCount = gridIndices + skirtIndices;
    sm->indexData->indexBuffer = HardwareBufferManager::getSingleton().createIndexBuffer(
        HardwareIndexBuffer::IT_16BIT, sm->indexData->indexCount, indexBufferUsage, indexShadowBuffer);

    uint16* out = static_cast<uint16*>(sm->indexData->indexBuffer->lock(HardwareBuffer::HBL_DISCARD));
    const int w = meshWidth;
    for (int row = 0; row < meshHeight - 1; ++row) {
        for (int col = 0; col < meshWidth - 1; ++col) {
            // a is the vertex one row on from b. The winding is that of tesselate2DMesh, so the
            // page faces the same way with or without skirts.
            const int a = (row + 1) * w + col, b = row * w + col;
            *out++ = static_cast<uint16>(a);
            *out++ = static_cast<uint16>(b);
            *out++ = static_cast<uint16>(a + 1);
            *out++ = static_cast<uint16>(a + 1);
            *out++ = static_cast<uint16>(b);
            *out++ = static_cast<uint16>(b + 1);
        }
    }

    // Each border segment (p, q) with its skirt vertices (ps, qs) below: two triangles facing
    // away from the page. Columns run towards -x and rows towards +z, so the low-z row (edge 0)
    // and the low-x column (edge 3) wind one way, the other two edges the other way.
    const int gridCount = meshWidth * meshHeight;
    const int lengths[4] = {meshWidth, meshWidth, meshHeight, meshHeight};
    const bool forward[4] = {true, false, false, true};
    int first = 0;
    for (int edge = 0; edge < 4; ++edge) {
        // Stopping one short of the edge's length keeps a strip from joining the end of one border
        // to the start of the next.
        for (int k = 0; k + 1 < lengths[edge]; ++k) {
            const int p = sources[first + k], q = sources[first + k + 1];
            // Skirt vertices of an edge are consecutive, so the next one is ps + 1. On a 17 x 17
            // grid, edge 1 starts at first = 17: border vertices 272 and 273 pair with skirt
            // vertices 306 and 307.
            const int ps = gridCount + first + k, qs = ps + 1;
            if (forward[edge]) {
                *out++ = static_cast<uint16>(p);
                *out++ = static_cast<uint16>(ps);
                *out++ = static_cast<uint16>(q);
                *out++ = static_cast<uint16>(q);
                *out++ = static_cast<uint16>(ps);
                *out++ = static_cast<uint16>(qs);
            } else {
                *out++ = static_cast<uint16>(p);
                *out++ = static_cast<uint16>(q);
                *out++ = static_cast<uint16>(ps);
                *out++ = static_cast<uint16>(q);
                *out++ = static_cast<uint16>(qs);
                *out++ = static_cast<uint16>(ps);
            }
        }
        first += lengths[edge];
    }
    sm->indexData->indexBuffer->unlock();
}
