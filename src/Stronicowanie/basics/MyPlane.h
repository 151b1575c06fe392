#pragma once

#include "Flags.h"

#include <OgreHardwareBuffer.h>
#include <OgreMesh.h>
#include <OgrePlane.h>
#include <OgreQuaternion.h>
#include <OgreSubMesh.h>
#include <OgreVector.h>

// Builds a terrain page's flat, finely divided square as a manual mesh: one submesh on shared
// vertex data (position, colour, normal, one texture coordinate set: 36 bytes per vertex) and a
// 16-bit triangle list, both with system-memory shadow copies so heights can be rewritten and
// triangles read back.
class MyPlane {
public:
    struct MeshBuildParams {
        MeshBuildParams();

        Ogre::Flags::MeshBuildType type;
        Ogre::Plane plane;
        Ogre::Real width;
        Ogre::Real height;
        Ogre::Real curvature;
        int xsegments;
        int ysegments;
        bool normals;
        unsigned short numTexCoordSets;
        Ogre::Real xTile;
        Ogre::Real yTile;
        Ogre::Vector3 upVector;
        Ogre::Quaternion orientation;
        Ogre::HardwareBuffer::Usage vertexBufferUsage;
        Ogre::HardwareBuffer::Usage indexBufferUsage;
        bool vertexShadowBuffer;
        bool indexShadowBuffer;
        int ySegmentsToKeep;
    };

    MyPlane();

    // Builds the page mesh named `name` (ramiePixel wide and deep, ramie / 3 segments a side) into pMesh.
    void createPlain(Ogre::String name);
    // Fills an empty manual mesh with a flat plane; every MeshBuildType gives a flat plane.
    void loadManualPlane(Ogre::Mesh* mesh, MeshBuildParams& params);
    // Creates and fills the submesh's 16-bit index buffer for a meshWidth x meshHeight vertex grid.
    void tesselate2DMesh(Ogre::SubMesh* sm, unsigned short meshWidth, unsigned short meshHeight, bool doubleSided,
                         Ogre::HardwareBuffer::Usage indexBufferUsage, bool indexShadowBuffer);
    Ogre::Plane getPlane();

    Ogre::MeshPtr pMesh;
    Ogre::Plane mPlane;
    char ramie;
    int ramiePixel;
};
