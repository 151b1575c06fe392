#include "MyRaycast.h"

#include <memory>

namespace {

// Hands the query back to its scene manager on every way out of a cast.
struct QueryRelease {
    Ogre::SceneManager* sceneMgr;
    void operator()(Ogre::RaySceneQuery* query) const { sceneMgr->destroyQuery(query); }
};

} // namespace

MyRaycast::MyRaycast() : mask(0), maxHits(0) {}

MyRaycast::MyRaycast(int maxHits) : mask(0), maxHits(static_cast<unsigned int>(maxHits)) {}

void MyRaycast::setRayMask(int mask) { this->mask = mask; }

bool MyRaycast::raycastFromPoint(Ogre::Ray ray, Ogre::Vector3& result) { return cast(ray, result, nullptr); }

bool MyRaycast::raycastFromPoint(Ogre::Ray ray, Ogre::Vector3& result, Ogre::Entity*& entity)
{
    return cast(ray, result, &entity);
}

bool MyRaycast::raycastFromPoint(const Ogre::Vector3& point, const Ogre::Vector3& direction, Ogre::Vector3& result)
{
    return cast(Ogre::Ray(point, direction), result, nullptr);
}

bool MyRaycast::cast(const Ogre::Ray& ray, Ogre::Vector3& result, Ogre::Entity** entity)
{
    Ogre::SceneManager* sceneMgr = Ogre::Root::getSingleton().getSceneManager("test");

    std::unique_ptr<Ogre::RaySceneQuery, QueryRelease> query(sceneMgr->createRayQuery(ray, 0xFFFFFFFF),
                                                             QueryRelease{sceneMgr});
    if (!query)
        return false;
    if (mask != 0)
        query->setQueryMask(static_cast<Ogre::uint32>(mask));
    query->setSortByDistance(true, 0);

    const Ogre::RaySceneQueryResult& hits = query->execute();
    if (hits.empty())
        return false;

    bool found = false;
    Ogre::Real closest = -1;
    Ogre::Vector3 closestPoint = Ogre::Vector3::ZERO;
    Ogre::Entity* closestEntity = nullptr;

    for (size_t i = 0; i < hits.size(); ++i) {
        const Ogre::RaySceneQueryResultEntry& hit = hits[i];
        // Boxes come sorted by distance: one that starts beyond the nearest triangle found so far
        // cannot hold a nearer one.
        if (found && hit.distance > closest)
            break;

        if (hit.movable && hit.movable->getMovableType() == "Entity" && hit.movable->getParentNode()) {
            Ogre::Entity* candidate = static_cast<Ogre::Entity*>(hit.movable);
            const Ogre::Node* node = candidate->getParentNode();

            size_t vertexCount = 0;
            size_t indexCount = 0;
            Ogre::Vector3* rawVertices = nullptr;
            Ogre::uint32* rawIndices = nullptr;
            getMeshInformation(candidate->getMesh(), vertexCount, rawVertices, indexCount, rawIndices,
                               node->_getDerivedPosition(), node->_getDerivedOrientation(),
                               node->_getDerivedScale());
            std::unique_ptr<Ogre::Vector3[]> vertices(rawVertices);
            std::unique_ptr<Ogre::uint32[]> indices(rawIndices);

            bool improved = false;
            for (size_t k = 0; k + 2 < indexCount; k += 3) {
                // Front faces only: a triangle seen from behind lets the ray through.
                const std::pair<bool, Ogre::Real> t = Ogre::Math::intersects(
                    ray, vertices[indices[k]], vertices[indices[k + 1]], vertices[indices[k + 2]], true, false);
                if (t.first && (!found || t.second < closest)) {
                    found = true;
                    closest = t.second;
                    improved = true;
                }
            }
            if (improved) {
                closestPoint = ray.getPoint(closest);
                closestEntity = candidate;
            }
        }

        if (i >= maxHits)
            break;
    }

    if (!found)
        return false;
    result = closestPoint;
    if (entity)
        *entity = closestEntity;
    return true;
}
