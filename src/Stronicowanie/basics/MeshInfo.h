#pragma once

#include <Ogre.h>

#include <cstddef>

// Copies a mesh's triangles into plain arrays: vertex positions moved into world space and
// triangle indices widened to 32 bits, so that rays can be tested against them.
class MeshInfo {
public:
    // orientation * (p * scale) + position as one matrix: rotation columns scaled per axis, so a
    // vertex costs no quaternion product. Every reader of world-space vertices goes through
    // apply(), so they all get the same floats for the same vertex.
    class Placement {
    public:
        Placement(const Ogre::Vector3& position, const Ogre::Quaternion& orientation, const Ogre::Vector3& scale)
            : position(position)
        {
            Ogre::Matrix3 m;
            orientation.ToRotationMatrix(m);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    a[r][c] = m[r][c] * scale[c];
        }

        Ogre::Vector3 apply(const float p[3]) const
        {
            return Ogre::Vector3(a[0][0] * p[0] + a[0][1] * p[1] + a[0][2] * p[2] + position.x,
                                 a[1][0] * p[0] + a[1][1] * p[1] + a[1][2] * p[2] + position.y,
                                 a[2][0] * p[0] + a[2][1] * p[1] + a[2][2] * p[2] + position.z);
        }

    private:
        Ogre::Real a[3][3];
        Ogre::Vector3 position;
    };

    // Fills vertexCount/vertices and indexCount/indices with newly allocated arrays (new[]) that
    // the caller releases with delete[]. Each position p becomes orientation * (p * scale) + position.
    // Vertex data shared by several submeshes is copied once and their indices point into it.
    // Only triangle lists are meaningful. Buffer errors propagate as engine exceptions; the
    // outputs are then left as they were.
    void getMeshInformation(const Ogre::MeshPtr& mesh, size_t& vertexCount, Ogre::Vector3*& vertices,
                            size_t& indexCount, Ogre::uint32*& indices, const Ogre::Vector3& position,
                            const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) const;
};
