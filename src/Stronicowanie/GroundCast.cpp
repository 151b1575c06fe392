#include "GroundCast.h"

#include "CellWalk.h"
#include "Flags.h"
#include "GridCast.h"
#include "Stronicowanie.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A listed page's entity as the box query sees it: in the scene and carrying the ground flag;
// a page still showing a stand-in gets its exact mesh first.
Ogre::Entity* groundEntity(Ogre::Stronicowanie& ground, int i, int j)
{
    Strona* page = ground.pageAt(i, j);
    if (page && page->waiting)
        ground.settle(page);
    if (!page || !page->p0 || !page->p0->isInScene() || !(page->p0->getQueryFlags() & Ogre::Flags::GROUND_OBJ))
        return nullptr;
    return page->p0;
}

} // namespace

void GroundCast::settle(Ogre::Stronicowanie& ground, const Ogre::Ray& ray) { ground.settleAlong(ray); }

GroundCast::Outcome GroundCast::cast(Ogre::Stronicowanie& ground, const Ogre::Ray& ray, unsigned maxHits,
                                     Ogre::Real& distance, Ogre::Entity*& entity)
{
    // The pages' cells are world squares only while their parent node stays where the editor
    // puts it.
    const Ogre::SceneNode* parent = ground.bigPlain;
    if (!parent || parent->_getDerivedPosition() != Ogre::Vector3::ZERO ||
        parent->_getDerivedOrientation() != Ogre::Quaternion::IDENTITY ||
        parent->_getDerivedScale() != Ogre::Vector3::UNIT_SCALE)
        return UNDECIDED;
    int iLo, iHi, jLo, jHi;
    if (!ground.listedCells(iLo, iHi, jLo, jHi))
        return MISS;

    // Page (i, j) covers x from i to i + 1 page sizes and z from j to j + 1.
    const double size = ground.planeWeight;
    const Ogre::Vector3& o = ray.getOrigin();
    const Ogre::Vector3& d = ray.getDirection();
    const double u0 = o.x / size, du = d.x / size, v0 = o.z / size, dv = d.z / size;
    // Beyond the listed block (and a page's padding around it) there is nothing to meet.
    double t0 = 0, t1 = std::numeric_limits<double>::max();
    if (!CellWalk::span(u0, du, iLo - 1.0, iHi + 2.0, t0, t1) || !CellWalk::span(v0, dv, jLo - 1.0, jHi + 2.0, t0, t1))
        return MISS;

    // The nearest hit over all pages. A page's triangles lie on its own cell, so the cells the
    // ray passes over (widened a little) are the pages to look at.
    bool found = false;
    Ogre::Real closest = 0;
    Ogre::Entity* nearest = nullptr;
    Ogre::Real nearestBox = 0;
    Ogre::AxisAlignedBox nearestBounds;
    int nearestI = 0, nearestJ = 0;
    bool grid = true;
    double limit = t1;
    CellWalk::walk(u0, du, v0, dv, t0, t1, 0.01, iLo, iHi, jLo, jHi, limit, [&](int i, int j, double, double) {
        Ogre::Entity* page = grid ? groundEntity(ground, i, j) : nullptr;
        if (!page)
            return;
        const Ogre::AxisAlignedBox& box = page->getWorldBoundingBox(true);
        // The box query would not report a page whose box the ray misses.
        const std::pair<bool, Ogre::Real> entry = Ogre::Math::intersects(ray, box);
        if (!entry.first)
            return;
        // Of two pages hit at the same distance the box query examines the one entered first.
        const bool orEqual = found && entry.second < nearestBox;
        switch (GridCast::cast(ray, page, box, found, closest, orEqual)) {
        case GridCast::NOT_A_GRID:
            grid = false;
            limit = -1;
            return;
        case GridCast::HIT:
            found = true;
            nearest = page;
            nearestBox = entry.second;
            nearestBounds = box;
            nearestI = i, nearestJ = j;
            limit = std::min(limit, static_cast<double>(closest));
            return;
        case GridCast::MISS:
            return;
        }
    });
    if (!grid)
        return UNDECIDED;
    if (!found)
        return MISS;

    // The box query sorts the boxes by entry distance and examines the first maxHits + 1. Count
    // the page boxes entered before the hit page's: their pages lie within a box's padding of
    // the ray's track up to that distance.
    const double cellLow[2] = {nearestI * size, nearestJ * size};
    const double padding = std::max({cellLow[0] - nearestBounds.getMinimum().x,
                                     nearestBounds.getMaximum().x - (cellLow[0] + size),
                                     cellLow[1] - nearestBounds.getMinimum().z,
                                     nearestBounds.getMaximum().z - (cellLow[1] + size), 0.0});
    unsigned before = 0;
    double end = nearestBox;
    CellWalk::walk(u0, du, v0, dv, 0, end, (2 * padding + 1) / size, iLo, iHi, jLo, jHi, end,
                   [&](int i, int j, double, double) {
                       Ogre::Entity* page = groundEntity(ground, i, j);
                       if (!page || page == nearest)
                           return;
                       const std::pair<bool, Ogre::Real> entry =
                           Ogre::Math::intersects(ray, page->getWorldBoundingBox(true));
                       if (entry.first && entry.second <= nearestBox)
                           ++before;
                   });
    if (before > maxHits)
        return UNDECIDED;

    distance = closest;
    entity = nearest;
    return HIT;
}
