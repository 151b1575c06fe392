#pragma once

#include <Ogre.h>

#include <string>
#include <vector>

// Hand-built triangle-list meshes for the ray cast tests. Every vertex carries a texture
// coordinate before its position, so readers must honour the position element's offset.
class TestMeshes {
public:
    struct Part {
        bool useShared = false;
        std::vector<Ogre::Vector3> positions; // own vertex data (ignored when useShared)
        std::vector<Ogre::uint32> indices;
    };

    // A manual mesh in "General" with optional shared vertex data and one submesh per part.
    // Buffers are static write-only with shadow copies, as the editor loads its meshes.
    static Ogre::MeshPtr build(const std::string& name, const std::vector<Ogre::Vector3>& shared,
                               const std::vector<Part>& parts,
                               Ogre::HardwareIndexBuffer::IndexType indexType = Ogre::HardwareIndexBuffer::IT_16BIT);

    // One submesh with its own vertices.
    static Ogre::MeshPtr single(const std::string& name, const std::vector<Ogre::Vector3>& positions,
                                const std::vector<Ogre::uint32>& indices,
                                Ogre::HardwareIndexBuffer::IndexType indexType = Ogre::HardwareIndexBuffer::IT_16BIT);

    // A square in the plane z = 0 from (-h, -h) to (h, h), front face towards +z.
    static Ogre::MeshPtr quad(const std::string& name, float h);

    // A flat ground square in the plane y = 0 from (-h, -h) to (h, h), front face up.
    static Ogre::MeshPtr ground(const std::string& name, float h);

    // An axis-aligned box from (-h, 0, -h) to (h, height, h), every face pointing outwards.
    static Ogre::MeshPtr figure(const std::string& name, float h, float height);

private:
    static Ogre::VertexData* makeVertexData(const std::vector<Ogre::Vector3>& positions);
};
