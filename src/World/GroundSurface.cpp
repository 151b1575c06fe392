/*
 * Answers height and normal queries by straight arithmetic on the terrain's samples, with no mesh
 * or ray involved. Both queries first go through `cell`, which turns a world point into a cell and
 * two fractions or refuses it, then compare the fractions to pick one of the cell's two triangles.
 * The terrain is only pointed to, so it must outlive this object.
 */
#include "GroundSurface.h"

#include "Terrain.h"

#include <algorithm>
#include <cmath>

GroundSurface::GroundSurface(const Terrain* heights) : heights(heights) {}

// The halving is done in whole numbers: with w = 5, x = 0 falls on column 2, and `xOf` undoes
// exactly that.
float GroundSurface::columnOf(float x) const { return x / SPACING + float(heights->w / 2); }
float GroundSurface::rowOf(float z) const { return z / SPACING + float(heights->h / 2); }
float GroundSurface::xOf(long c) const { return float(c - heights->w / 2) * SPACING; }
float GroundSurface::zOf(long r) const { return float(r - heights->h / 2) * SPACING; }

float GroundSurface::sample(long c, long r) const { return float(heights->terrain[r * heights->w + c]); }

bool GroundSurface::cell(float x, float z, long& c, long& r, float& fx, float& fz) const
{
    // Two samples each way are the least that make a cell; fewer would let the clamps below give a
    // negative index.
    if (!heights || !heights->terrain || heights->w < 2 || heights->h < 2)
        return false;
    const float column = columnOf(x), row = rowOf(z);
    // Written as a negated "inside" test so that a NaN coordinate, which fails every comparison,
    // is refused too.
    if (!(column >= 0 && row >= 0 && column <= float(heights->w - 1) && row <= float(heights->h - 1)))
        return false;
    // The last row and column belong to the cell before them.
    c = std::min(long(column), heights->w - 2);
    r = std::min(long(row), heights->h - 2);
    fx = column - float(c);
    fz = row - float(r);
    return true;
}

bool GroundSurface::heightAt(float x, float z, float& y) const
{
    long c, r;
    float fx, fz;
    if (!cell(x, z, c, r, fx, fz))
        return false;
    const float h00 = sample(c, r), h11 = sample(c + 1, r + 1);
    if (fx <= fz) {
        const float h01 = sample(c, r + 1);
        // With h00 = 0, h01 = 10, h11 = 30, fx = 0.25 and fz = 0.5 this gives 0 + 5 + 5 = 10. On
        // the diagonal, where fx equals fz, both branches give h00 + fx * (h11 - h00), so the
        // surface has no step there.
        y = h00 + fz * (h01 - h00) + fx * (h11 - h01);
    } else {
        const float h10 = sample(c + 1, r);
        y = h00 + fx * (h10 - h00) + fz * (h11 - h10);
    }
    return true;
}

bool GroundSurface::normalAt(float x, float z, Ogre::Vector3& normal) const
{
    long c, r;
    float fx, fz;
    if (!cell(x, z, c, r, fx, fz))
        return false;
    const float h00 = sample(c, r), h11 = sample(c + 1, r + 1);
    // The height's rise per world unit along x and z on the triangle under the point.
    float dx, dz;
    if (fx <= fz) {
        const float h01 = sample(c, r + 1);
        dx = (h11 - h01) / SPACING;
        dz = (h01 - h00) / SPACING;
    } else {
        const float h10 = sample(c + 1, r);
        dx = (h10 - h00) / SPACING;
        dz = (h11 - h10) / SPACING;
    }
    normal = Ogre::Vector3(-dx, 1, -dz).normalisedCopy();
    return true;
}
