#pragma once

#include "Geometry.h"

#include <string>
#include <vector>

// What one generated mesh is made of: named sub-meshes with their materials and geometry, and
// how they are stored.
struct MeshRecipe {
    struct Part {
        std::string name;
        std::string material;
        Geometry geometry;
    };

    std::string name;              // file name, e.g. "tree.mesh"
    std::vector<Part> parts;
    bool sharedVertices = false;   // all sub-meshes index one vertex buffer owned by the mesh
    bool wideIndices = false;      // 32-bit index buffers
    std::string skeletonName;      // empty: no skeleton; vertices are assigned to Geometry::bone
};
