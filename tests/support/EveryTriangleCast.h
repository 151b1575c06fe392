#pragma once

#include <Ogre.h>

namespace testsupport {

// The editor's ray cast as plainly described: the engine's box query (sorted by distance, masked
// when `mask` is not 0), then every triangle of every examined entity through the engine's
// ray-triangle test; at most maxHits + 1 entities are examined, and none beyond the closest hit.
// The editor's caster must give exactly its answers. `result` and `entity` are set on a hit.
// Every triangle of one entity through the engine's test, front faces only, in index order: true
// when one is hit; `closest` then holds the nearest hit's distance and `triangle` (when given) the
// index of the first of its three indices.
bool everyTriangle(const Ogre::Ray& ray, const Ogre::Entity* entity, Ogre::Real& closest, size_t* triangle = nullptr);

bool everyTriangleCast(Ogre::SceneManager* scene, const Ogre::Ray& ray, unsigned maxHits, int mask,
                       Ogre::Vector3& result, Ogre::Entity*& entity);

} // namespace testsupport
