#pragma once

#include <Ogre.h>

// The nearest front-face hit of a ray on an entity whose mesh is a square vertex grid, as the
// terrain pages are built: one triangle-list submesh, n x n vertices row by row, and for each
// cell, row by row, two triangles on the cell's four corners. Only the triangles of the cells
// the ray passes over (widened by a margin far above the engine test's rounding) go through the
// engine's ray-triangle test, with their corners placed in the world exactly as MeshInfo places
// them, so the answer is bit for bit the one that testing every triangle gives. A grid followed
// by skirts (MyPlane's layout: 4 n skirt vertices, then 4 (n - 1) border segments of two
// triangles after the grid's) also has the segments tested where the ray's ground track crosses
// a border line. Reads the
// buffers on every call; keeps nothing.
class GridCast {
public:
    enum Outcome {
        HIT,       // a hit nearer than the one given: `closest` now holds it
        MISS,      // nothing nearer
        NOT_A_GRID // the mesh is not such a grid, or not laid square on the ground
    };

    // `box` is the entity's world bounding box, which holds all its vertices. A hit counts when
    // there was none yet (`found` false) or when it is strictly nearer than `closest` (or as near,
    // with `orEqual`).
    static Outcome cast(const Ogre::Ray& ray, const Ogre::Entity* entity, const Ogre::AxisAlignedBox& box, bool found,
                        Ogre::Real& closest, bool orEqual = false);
};
