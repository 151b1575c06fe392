#pragma once

#include "MeshRecipe.h"

#include <OgreMesh.h>

#include <string>

// Turns a recipe into an engine mesh (hardware vertex and index buffers, bone assignments,
// bounds) and writes it with the engine's mesh serializer.
class MeshWriter {
public:
    explicit MeshWriter(std::string resourceGroup);

    Ogre::MeshPtr build(const MeshRecipe& recipe) const;
    void save(const Ogre::MeshPtr& mesh, const std::string& folder) const;

private:
    Ogre::VertexData* makeVertexData(const std::vector<const Geometry*>& geometries) const;
    Ogre::HardwareIndexBufferSharedPtr makeIndexBuffer(const Geometry& geometry, std::uint32_t offset,
                                                       bool wide) const;

    std::string group_;
};
