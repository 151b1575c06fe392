/*
 * Finds the nearest front-facing triangle a ray meets, first within one entity and then over a
 * scene. The scene cast walks the box hits by distance, hands each entity to the per-triangle loop
 * and keeps the smallest distance. Both loops keep a found flag beside the distance, so the
 * starting value of closest is not read, and a miss leaves the outputs untouched.
 */
#include "EveryTriangleCast.h"

#include "MeshInfo.h"

namespace testsupport {

bool everyTriangle(const Ogre::Ray& ray, const Ogre::Entity* entity, Ogre::Real& closest, size_t* triangle)
{
    MeshInfo info;
    size_t vertexCount = 0, indexCount = 0;
    Ogre::Vector3* vertices = nullptr;
    Ogre::uint32* indices = nullptr;
    const Ogre::Node* node = entity->getParentNode();
    info.getMeshInformation(entity->getMesh(), vertexCount, vertices, indexCount, indices,
                            node->_getDerivedPosition(), node->_getDerivedOrientation(), node->_getDerivedScale());
    bool found = false;
    // Testing k + 2 skips an incomplete last triangle: with 7 indices k takes 0 and 3 only.
    for (size_t k = 0; k + 2 < indexCount; k += 3) {
        const auto t = Ogre::Math::intersects(ray, vertices[indices[k]], vertices[indices[k + 1]],
                                              vertices[indices[k + 2]], true, false);
        if (t.first && (!found || t.second < closest)) {
            found = true;
            closest = t.second;
            if (triangle)
                *triangle = k;
        }
    }
    delete[] vertices;
    delete[] indices;
    return found;
}

bool everyTriangleCast(Ogre::SceneManager* scene, const Ogre::Ray& ray, unsigned maxHits, int mask,
                       Ogre::Vector3& result, Ogre::Entity*& entity)
{
    Ogre::RaySceneQuery* query = scene->createRayQuery(ray, 0xFFFFFFFF);
    if (mask)
        query->setQueryMask(mask);
    query->setSortByDistance(true, 0);
    const Ogre::RaySceneQueryResult& hits = query->execute();
    bool found = false;
    Ogre::Real closest = -1;
    for (size_t i = 0; i < hits.size(); ++i) {
        // A triangle cannot be nearer than the box around it, so with a hit at 12 a box starting
        // at 15 ends the search.
        if (found && hits[i].distance > closest)
            break;
        if (hits[i].movable && hits[i].movable->getMovableType() == "Entity") {
            auto* candidate = static_cast<Ogre::Entity*>(hits[i].movable);
            Ogre::Real nearest = 0;
            if (everyTriangle(ray, candidate, nearest) && (!found || nearest < closest)) {
                found = true;
                closest = nearest;
                result = ray.getPoint(closest);
                entity = candidate;
            }
        }
        if (i >= maxHits)
            break;
    }
    // hits refers to the query's own result list, so the query must live until the loop ends.
    scene->destroyQuery(query);
    return found;
}

} // namespace testsupport
