#pragma once

#include "MeshRecipe.h"

#include <OgreSkeleton.h>

#include <string>

// The walking figure: a skeleton with a looping "Walk" animation and a body of rounded parts,
// each rigidly bound to one bone. The figure stands on y = 0, is 180 units tall and faces -Z
// (its right hand is on +X).
class NinjaBuilder {
public:
    static const char* const kMeshName;
    static const char* const kSkeletonName;
    static const float kWalkLength; // seconds of animation per stride cycle

    explicit NinjaBuilder(std::string resourceGroup);

    Ogre::SkeletonPtr buildSkeleton() const;
    MeshRecipe buildRecipe() const;

private:
    std::string group_;
};
