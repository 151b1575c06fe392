#include "MyRaycast.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "GroundCast.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Hands the query back to its scene manager on every way out of a cast.
struct QueryRelease {
    Ogre::SceneManager* sceneMgr;
    void operator()(Ogre::RaySceneQuery* query) const { sceneMgr->destroyQuery(query); }
};

// Two planes that hold the ray. A triangle whose three corners all lie clearly on one side of
// either plane cannot meet the ray, so it is rejected before the engine's ray-triangle test;
// every other triangle goes through that test as before, so the answers do not change. The
// margin (1e-3 plus 1e-5 of the coordinates' size) is far above the rounding of the engine's
// test: a triangle that touches the ray within it is never rejected.
class RaySides {
public:
    explicit RaySides(const Ogre::Ray& ray)
    {
        const Ogre::Vector3 d = ray.getDirection().normalisedCopy();
        const Ogre::Vector3 first = d.perpendicular();
        const Ogre::Vector3 second = d.crossProduct(first).normalisedCopy();
        const Ogre::Vector3& o = ray.getOrigin();
        a[0] = first.x, a[1] = first.y, a[2] = first.z, a[3] = first.dotProduct(o);
        b[0] = second.x, b[1] = second.y, b[2] = second.z, b[3] = second.dotProduct(o);
        // |p - o| <= |p| + |o| in every norm: twice the origin's size covers both terms.
        base = 1e-3f + 2e-5f * (std::abs(o.x) + std::abs(o.y) + std::abs(o.z));
    }

    // Per point one bit for each side of each plane it lies clearly on. Returns the bits all
    // points share: when that is not 0 the whole mesh lies on one side and no triangle can be hit.
    unsigned char classify(const Ogre::Vector3* points, size_t count, unsigned char* codes) const
    {
        unsigned char shared = 0xF;
        for (size_t v = 0; v < count; ++v) {
            const float x = points[v].x, y = points[v].y, z = points[v].z;
            const float margin = base + 1e-5f * (std::abs(x) + std::abs(y) + std::abs(z));
            const float sa = x * a[0] + y * a[1] + z * a[2] - a[3];
            const float sb = x * b[0] + y * b[1] + z * b[2] - b[3];
            codes[v] = static_cast<unsigned char>((sa > margin) | (sa < -margin) << 1 | (sb > margin) << 2 |
                                                  (sb < -margin) << 3);
            shared &= codes[v];
        }
        return shared;
    }

private:
    float a[4];
    float b[4];
    float base;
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

    // A cast for the ground alone is answered from the page grid when the pages are this scene's.
    DataConnector* shared = DataConnectSing::getSingleton()->getDataConnector();
    const bool pages = shared->ground && shared->mSceneMgr == sceneMgr;
    if (mask == Ogre::Flags::GROUND_OBJ && pages) {
        Ogre::Real distance = 0;
        Ogre::Entity* owner = nullptr;
        switch (GroundCast::cast(*shared->ground, ray, maxHits, distance, owner)) {
        case GroundCast::HIT:
            result = ray.getPoint(distance);
            if (entity)
                *entity = owner;
            return true;
        case GroundCast::MISS:
            return false;
        case GroundCast::UNDECIDED:
            break;
        }
    }

    // The box query meets the pages' exact meshes, never a stand-in.
    if (pages && (mask == 0 || (mask & Ogre::Flags::GROUND_OBJ)))
        GroundCast::settle(*shared->ground, ray);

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

    const RaySides sides(ray);
    std::vector<unsigned char> codes;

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

            codes.resize(vertexCount);
            const bool apart = sides.classify(vertices.get(), vertexCount, codes.data()) != 0;

            bool improved = false;
            for (size_t k = 0; !apart && k + 2 < indexCount; k += 3) {
                if (codes[indices[k]] & codes[indices[k + 1]] & codes[indices[k + 2]])
                    continue;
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
