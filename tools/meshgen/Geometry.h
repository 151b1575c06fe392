#pragma once

#include <OgreColourValue.h>
#include <OgreMatrix4.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

// One corner of a generated surface: position, normal, texture coordinate, tint and the bone
// that moves it (0 for meshes without a skeleton).
struct GeneratedVertex {
    Ogre::Vector3 position;
    Ogre::Vector3 normal;
    Ogre::Vector2 uv;
    Ogre::ColourValue colour;
    unsigned short bone = 0;
};

// A triangle list under construction. Shapes are added in local coordinates and pass through
// `transform`; every vertex added takes the current `colour` and `bone`. Texture coordinates are
// in texture repeats, usually world units times `uvScale`.
class Geometry {
public:
    std::vector<GeneratedVertex> vertices;
    std::vector<std::uint32_t> indices;

    Ogre::Matrix4 transform = Ogre::Matrix4::IDENTITY;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    unsigned short bone = 0;
    float uvScale = 1.0f / 100.0f;

    std::uint32_t addVertex(const Ogre::Vector3& position, const Ogre::Vector3& normal, const Ogre::Vector2& uv);
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    // A flat convex polygon (counter-clockwise seen from the front); uvs are planar projections.
    void addFlatPolygon(const std::vector<Ogre::Vector3>& corners);
    // An axis-aligned box between two corners, each face with its own normal.
    void addBox(const Ogre::Vector3& minimum, const Ogre::Vector3& maximum);
    // A six-sided solid with corners ordered like a box's: 0..3 the far face (x-y-, x+y-, x+y+,
    // x-y+, at z-), 4..7 the near face in the same order (at z+). Faces must be planar.
    void addHexahedron(const Ogre::Vector3 (&corners)[8]);
    // A thick-walled open ring standing on `base`: outer wall, inner wall and top rim.
    void addTube(const Ogre::Vector3& base, float height, float outerRadius, float innerRadius, int segments);
    // A (possibly tapered) tube standing on `base` along +Y; a radius of 0 closes that end in a point.
    void addCylinder(const Ogre::Vector3& base, float height, float bottomRadius, float topRadius, int segments,
                     bool capBottom, bool capTop);
    // An ellipsoid from a latitude/longitude grid; u runs around once, v from pole to pole.
    void addEllipsoid(const Ogre::Vector3& centre, const Ogre::Vector3& radii, int segments, int rings);

    // Moves each vertex added since `first` along its outward direction from `centre` by
    // `amount(direction)` and recomputes smooth normals for them (positions shared by several
    // vertices, as on a seam, get one normal).
    template <typename Displacement>
    void displace(std::size_t firstVertex, std::size_t firstIndex, const Ogre::Vector3& centre, Displacement amount)
    {
        for (std::size_t i = firstVertex; i < vertices.size(); ++i) {
            Ogre::Vector3 direction = (vertices[i].position - centre).normalisedCopy();
            vertices[i].position += direction * amount(direction);
        }
        smoothNormals(firstVertex, firstIndex);
    }
    // Turns the surface added since the given vertex and index inside out (winding and normals).
    void flipSince(std::size_t firstVertex, std::size_t firstIndex);
    void smoothNormals(std::size_t firstVertex, std::size_t firstIndex);

    // The box around every vertex.
    Ogre::AxisAlignedBox bounds() const;
    float radius() const;

private:
    Ogre::Vector3 transformNormal(const Ogre::Vector3& normal) const;
};
