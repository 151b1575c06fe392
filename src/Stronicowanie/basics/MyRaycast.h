#pragma once

#include "MeshInfo.h"

#include <Ogre.h>

// Polygon-exact ray casts. The engine's ray query yields bounding-box hits sorted by distance;
// the nearest maxHits + 1 of them are refined to the front faces of their entities' triangles.
// Every cast runs on the scene manager named "test" and keeps nothing between casts. A cast for
// the ground alone (mask GROUND_OBJ) over the shared record's pages is worked out from the page
// grid (GroundCast), with the same answers and without the engine's box query.
class MyRaycast : public MeshInfo {
public:
    MyRaycast();
    explicit MyRaycast(int maxHits);

    // Query mask for the engine's ray query; 0 means every object.
    void setRayMask(int mask);

    // True when a triangle was hit; result is then the nearest hit point. On false the outputs
    // are left as they were.
    bool raycastFromPoint(Ogre::Ray ray, Ogre::Vector3& result);
    // As above; entity is the owner of the nearest hit triangle.
    bool raycastFromPoint(Ogre::Ray ray, Ogre::Vector3& result, Ogre::Entity*& entity);
    // As the first form, on the ray from point along direction (a unit vector).
    bool raycastFromPoint(const Ogre::Vector3& point, const Ogre::Vector3& direction, Ogre::Vector3& result);

    int mask;
    // Index (from 0) of the last box hit that is refined: at most maxHits + 1 boxes are examined.
    unsigned int maxHits;

private:
    bool cast(const Ogre::Ray& ray, Ogre::Vector3& result, Ogre::Entity** entity);
};
