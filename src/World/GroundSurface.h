#pragma once

#include <OgreVector.h>

class Terrain;

/** The ground as the finest pages draw it, worked out from the heightmap alone: sample (c, r)
    stands at world (20 (c - w / 2), height, 20 (r - h / 2)), and each cell of four samples is two
    triangles split along the diagonal from (c, r) to (c + 1, r + 1). Whatever stands on the
    ground (objects, scattered instances) asks it, on or off the page disc. */
class GroundSurface {
public:
    explicit GroundSurface(const Terrain* heights);

    // World units between two samples.
    static constexpr float SPACING = 20.0f;

    // The ground's height at world point (x, z); false off the map (y untouched).
    bool heightAt(float x, float z, float& y) const;
    // The upward normal of the triangle under (x, z) (unit length); false off the map.
    bool normalAt(float x, float z, Ogre::Vector3& normal) const;
    // The sample column and row (as reals) of world point (x, z).
    float columnOf(float x) const;
    float rowOf(float z) const;
    // The world x and z of sample column c and row r.
    float xOf(long c) const;
    float zOf(long r) const;

private:
    // The cell under (x, z): its first sample and the fractions within it; false off the map.
    bool cell(float x, float z, long& c, long& r, float& fx, float& fz) const;
    float sample(long c, long r) const;

    const Terrain* heights;
};
