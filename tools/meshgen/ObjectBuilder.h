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
    MeshRecipe house() const;
    MeshRecipe crate() const;
    MeshRecipe fence() const;
    MeshRecipe lamppost() const;
    MeshRecipe well() const;
};
