#include "EveryTriangleCast.h"

#include "MeshInfo.h"

namespace testsupport {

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
    MeshInfo info;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (found && hits[i].distance > closest)
            break;
        if (hits[i].movable && hits[i].movable->getMovableType() == "Entity") {
            auto* candidate = static_cast<Ogre::Entity*>(hits[i].movable);
            const Ogre::Node* node = candidate->getParentNode();
            size_t vertexCount = 0, indexCount = 0;
            Ogre::Vector3* vertices = nullptr;
            Ogre::uint32* indices = nullptr;
            info.getMeshInformation(candidate->getMesh(), vertexCount, vertices, indexCount, indices,
                                    node->_getDerivedPosition(), node->_getDerivedOrientation(), node->_getDerivedScale());
            bool improved = false;
            for (size_t k = 0; k + 2 < indexCount; k += 3) {
                const auto t = Ogre::Math::intersects(ray, vertices[indices[k]], vertices[indices[k + 1]],
                                                      vertices[indices[k + 2]], true, false);
                if (t.first && (!found || t.second < closest)) {
                    found = true;
                    closest = t.second;
                    improved = true;
                }
            }
            if (improved) {
                result = ray.getPoint(closest);
                entity = candidate;
            }
            delete[] vertices;
            delete[] indices;
        }
        if (i >= maxHits)
            break;
    }
    scene->destroyQuery(query);
    return found;
}

} // namespace testsupport
