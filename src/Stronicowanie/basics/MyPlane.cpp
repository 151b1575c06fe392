#include "MyPlane.h"

#include <OgreException.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMatrix3.h>
#include <OgreMatrix4.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>

MyPlane::MeshBuildParams::MeshBuildParams() {}

MyPlane::MyPlane() : ramie(0), ramiePixel(0) {}

void MyPlane::createPlain(Ogre::String name)
{
    pMesh = Ogre::MeshManager::getSingleton().createManual(
        name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, nullptr);
    pMesh->load();

    MeshBuildParams params;
    params.type = Ogre::Flags::MBT_PLANE;
    params.plane = mPlane;
    params.width = static_cast<Ogre::Real>(ramiePixel);
    params.height = static_cast<Ogre::Real>(ramiePixel);
    params.xsegments = ramie / 3;
    params.ysegments = ramie / 3;
    params.normals = true;
    params.numTexCoordSets = 1;
    params.xTile = 1;
    params.yTile = 1;
    params.upVector = Ogre::Vector3::UNIT_Z;
    params.orientation = Ogre::Quaternion::IDENTITY;
    params.vertexBufferUsage = Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY;
    params.indexBufferUsage = Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY;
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

    vertexData->vertexCount = (params.xsegments + 1) * (params.ysegments + 1);
    HardwareVertexBufferSharedPtr vbuf = HardwareBufferManager::getSingleton().createVertexBuffer(
        decl->getVertexSize(0), vertexData->vertexCount, params.vertexBufferUsage, params.vertexShadowBuffer);
    vertexData->vertexBufferBinding->setBinding(0, vbuf);

    // Frame of the plane: z along the normal, y along the up vector, x completing it.
    Vector3 zAxis = params.plane.normal;
    zAxis.normalise();
    Vector3 yAxis = params.upVector;
    yAxis.normalise();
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
    trans.makeTrans(zAxis * -params.plane.d);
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
            ++pReal;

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
    vbuf->unlock();

    sub->useSharedVertices = true;
    tesselate2DMesh(sub, static_cast<unsigned short>(params.xsegments + 1),
                    static_cast<unsigned short>(params.ysegments + 1), false, params.indexBufferUsage,
                    params.indexShadowBuffer);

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
        vInc = static_cast<unsigned short>(-vInc);
    }
    sm->indexData->indexBuffer->unlock();
}

Ogre::Plane MyPlane::getPlane() { return mPlane; }
