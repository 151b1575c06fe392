#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreMesh.h>
#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** A template mesh's triangles as plain data, one part per material, read once from the engine's
    mesh on the frame's thread, so that batches of its copies can be merged on another thread. */
class InstanceShape {
public:
    // The vertex as a batch stores it: 36 bytes.
    struct Vertex {
        Ogre::Vector3 position;
        Ogre::Vector3 normal;
        // Red, green, blue, alpha bytes in memory order (VET_UBYTE4_NORM).
        std::uint32_t colour;
        float u, v;
    };
    struct Part {
        std::string material;
        std::vector<Vertex> vertices;
        std::vector<std::uint32_t> indices;
    };

    // Reads every sub-mesh of `mesh` (loaded); vertices shared by sub-meshes are copied into each
    // part that uses them.
    static std::shared_ptr<const InstanceShape> read(const Ogre::MeshPtr& mesh);

    const std::string& name() const { return meshName; }
    const std::vector<Part>& parts() const { return pieces; }
    std::size_t triangles() const;
    std::size_t vertices() const;

private:
    std::string meshName;
    std::vector<Part> pieces;
};
