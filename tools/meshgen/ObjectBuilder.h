#pragma once

#include "MeshRecipe.h"

#include <vector>

// The world's static meshes: the pointer sphere and the scenery objects. Sizes are world units
// (a terrain page is 1000 across, a figure about 110 tall once scaled); every object stands on
// y = 0 around the vertical axis through its origin.
class ObjectBuilder {
public:
    std::vector<MeshRecipe> buildAll() const;

    MeshRecipe sphere() const;
    MeshRecipe tree() const;
    MeshRecipe pine() const;
    MeshRecipe rock() const;
    // Light versions for scattering by the thousand: near the viewer, and far from it.
    MeshRecipe treeScatter() const;
    MeshRecipe pineScatter() const;
    MeshRecipe rockScatter() const;
    MeshRecipe treeFar() const;
    MeshRecipe pineFar() const;
    MeshRecipe rockFar() const;
    MeshRecipe house() const;
    MeshRecipe crate() const;
    MeshRecipe fence() const;
    MeshRecipe lamppost() const;
    MeshRecipe well() const;

private:
    MeshRecipe lightTree(const char* name, int trunkSegments, int clumpCount, int segments, int rings) const;
    MeshRecipe lightPine(const char* name, int trunkSegments, int tierCount, int segments, bool undersides) const;
    MeshRecipe lightRock(const char* name, int segments, int rings) const;
};
