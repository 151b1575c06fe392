#pragma once

#include <OgreMesh.h>
#include <OgrePrerequisites.h>

#include <cstdint>
#include <string>

class HorizonCopy;

/** One square of the horizon: CELLS x CELLS pages' worth of the horizon's copy as one mesh with
    its entity and node. The vertices are every copy sample of the square (positions and normals
    from the copy) and, under each sample on a page border, a skirt vertex hung below the lowest
    heightmap sample along that border. The triangles are rebuilt alone when the tile's grid
    stride or the pages it leaves out change: the grid at that stride without the left-out pages,
    and skirts down from every page border that faces a left-out page or another tile. */
class HorizonTile {
public:
    // Pages a tile spans along each side (so a tile's left-out pages fit in 64 bits).
    static const long CELLS = 8;
    // How far below the lowest sample of its border a skirt hangs, in world units.
    static const float SKIRT_MARGIN;

    // Tile (ti, tj): copy samples m from ti * side() to (ti + 1) * side(), n likewise. Its
    // entity draws `material`, is never found by scene queries and casts no shadows.
    HorizonTile(Ogre::SceneManager* scene, Ogre::SceneNode* parent, const HorizonCopy& copy, long ti, long tj,
                const std::string& material);
    ~HorizonTile();
    HorizonTile(const HorizonTile&) = delete;
    HorizonTile& operator=(const HorizonTile&) = delete;

    // Copy samples along a tile's side.
    static long side(const HorizonCopy& copy);

    // Writes every vertex from the copy, and the bounds.
    void writeVertices();
    // Rebuilds the triangles: the grid every `stride` copy samples (a divisor of side(); one
    // that divides a page's samples when pages are left out), without the pages whose bit
    // (column + CELLS * row, counted from the tile's low x and low z) is set in `holes`.
    void writeTriangles(long stride, std::uint64_t holes);

    long stride() const { return mStride; }
    std::uint64_t holes() const { return mHoles; }
    bool hasTriangles() const { return mStride > 0; }
    long ti() const { return mTi; }
    long tj() const { return mTj; }
    void setVisible(bool visible);
    bool visible() const;
    Ogre::Entity* entity() const { return mEntity; }

private:
    std::size_t gridIndex(long u, long v) const;
    // Skirt vertex under grid vertex (u, v) on page border line `line` along x (v on it) or z.
    std::size_t skirtAlongX(long line, long u) const;
    std::size_t skirtAlongZ(long line, long v) const;

    Ogre::SceneManager* mScene;
    const HorizonCopy& mCopy;
    long mTi, mTj, mSide, mPerPage;
    Ogre::MeshPtr mMesh;
    Ogre::Entity* mEntity = nullptr;
    Ogre::SceneNode* mNode = nullptr;
    long mStride = 0;
    std::uint64_t mHoles = 0;
};
