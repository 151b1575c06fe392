#pragma once

#include <Ogre.h>

#include <cstddef>

// Copies a mesh's triangles into plain arrays: vertex positions moved into world space and
// triangle indices widened to 32 bits, so that rays can be tested against them.
class MeshInfo {
public:
    // Fills vertexCount/vertices and indexCount/indices with newly allocated arrays (new[]) that
    // the caller releases with delete[]. Each position p becomes orientation * (p * scale) + position.
    // Vertex data shared by several submeshes is copied once and their indices point into it.
    // Only triangle lists are meaningful. Buffer errors propagate as engine exceptions; the
    // outputs are then left as they were.
    void getMeshInformation(const Ogre::MeshPtr& mesh, size_t& vertexCount, Ogre::Vector3*& vertices,
                            size_t& indexCount, Ogre::uint32*& indices, const Ogre::Vector3& position,
                            const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) const;
};
