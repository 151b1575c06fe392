#pragma once

#include "Flags.h"

#include <OgreHardwareBuffer.h>
#include <OgreMesh.h>
#include <OgrePlane.h>
#include <OgreQuaternion.h>
#include <OgreSubMesh.h>
#include <OgreVector.h>

#include <array>
#include <vector>

// Builds a terrain page's flat, finely divided square as a manual mesh: one submesh on shared
// vertex data (position, colour, normal, one texture coordinate set: 36 bytes per vertex) and a
// 16-bit triangle list, both with system-memory shadow copies so heights can be rewritten and
// triangles read back.
//
// Vertex layout: the grid comes first, row-major. Vertex 0 is the page's high-x, low-z corner;
// along a row the vertices step towards -x, rows step towards +z. With skirts, one skirt vertex
// per border vertex follows the grid (the low-z row, the high-z row, the high-x column, the low-x
// column, each in grid order), and the skirt triangles follow the grid's triangles.
class MyPlane {
public:
    // Vertex grids of a page. FULL has a vertex on every heightmap sample of the page (ramie + 1
    // a side), HALF on every second sample, COARSE ramie / 3 segments a side (17 x 17 vertices,
    // 3.125 samples apart, for 50 samples).
    enum Level { FULL = 0, HALF = 1, COARSE = 2 };
    typedef std::array<Level, 4> Borders;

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
        // A strip hanging down from every border (heights set by the owner), hiding the slits
        // between neighbouring pages of different grids.
        bool skirts;
    };

    MyPlane();

    // Builds the page mesh named `name` (ramiePixel wide and deep, the grid of `level`, with
    // skirts when `skirts` is set) into pMesh.
    void createPlain(Ogre::String name);
    // Segments along one side for the current level, or for `grid`; vertices a side are one more.
    int gridSegments() const;
    int gridSegments(Level grid) const;
    // Vertex k along a grid line of `grid`, counted from the line's low end (low x or low z):
    // where it lies, in samples from that end, and the sample whose height it carries.
    Ogre::Real lineOffset(Level grid, int k) const;
    int lineSample(Level grid, int k) const;
    int gridVertices() const;
    // The same for a page of `ramie` samples a side, without a page at hand (the page builder's
    // thread works from these).
    static int segmentsOf(int ramie, Level grid);
    static Ogre::Real offsetOf(int ramie, Level grid, int k);
    static int sampleOf(int ramie, Level grid, int k);
    // Grid vertex that skirt vertex k hangs from, on a grid of n x n vertices.
    static int skirtSourceOf(int n, int k);
    // World units between neighbouring grid vertices.
    Ogre::Real gridSpacing() const;
    // Heightmap samples between neighbouring grid vertices (1 or 2; COARSE has no whole step: 0).
    int sampleStep() const;
    // Grid vertex that skirt vertex k (counted from the first skirt vertex) hangs from.
    int skirtSource(int k) const;
    // Fills an empty manual mesh with a flat plane; every MeshBuildType gives a flat plane.
    void loadManualPlane(Ogre::Mesh* mesh, MeshBuildParams& params);
    // Creates and fills the submesh's 16-bit index buffer for a meshWidth x meshHeight vertex grid.
    void tesselate2DMesh(Ogre::SubMesh* sm, unsigned short meshWidth, unsigned short meshHeight, bool doubleSided,
                         Ogre::HardwareBuffer::Usage indexBufferUsage, bool indexShadowBuffer);
    // The grid's triangles as tesselate2DMesh makes them, then the skirts' (`sources`: the border
    // vertex of each skirt vertex, in skirt order).
    void tesselateWithSkirts(Ogre::SubMesh* sm, int meshWidth, int meshHeight, const std::vector<int>& sources,
                             Ogre::HardwareBuffer::Usage indexBufferUsage, bool indexShadowBuffer);
    Ogre::Plane getPlane();

    Ogre::MeshPtr pMesh;
    Ogre::Plane mPlane;
    char ramie;
    int ramiePixel;
    Level level;
    // Whether the mesh has skirt vertices and triangles (on all four borders).
    bool skirts;
    // The grid of the page across each border, in skirt order (low-z row, high-z row, high-x
    // column, low-x column). A skirt hangs down only on a border to another grid; the others lie
    // flat along their border (triangles without area, which the rasterizer and the ray casts
    // drop), so that every skirted mesh keeps one layout.
    Borders across;
};
