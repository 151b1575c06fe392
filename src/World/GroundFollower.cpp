#include "GroundFollower.h"

#include "GroundSurface.h"
#include "ListenerEntity.h"
#include "MySceneNode.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <cmath>

namespace {

// Merges the world boxes of the entities in `node`'s subtree into `box`; false when one of them
// is a wandering figure.
bool entityBox(Ogre::SceneNode* node, Ogre::AxisAlignedBox& box)
{
    for (Ogre::MovableObject* object : node->getAttachedObjects()) {
        if (object->getMovableType() != Ogre::EntityFactory::FACTORY_TYPE_NAME)
            continue;
        if (Ogre::ListenerEntity::npcOf(object))
            return false;
        box.merge(object->getWorldBoundingBox(true));
    }
    for (Ogre::Node* child : node->getChildren()) {
        auto* sceneNode = dynamic_cast<Ogre::SceneNode*>(child);
        if (sceneNode && !entityBox(sceneNode, box))
            return false;
    }
    return true;
}

} // namespace

GroundFollower::GroundFollower(Ogre::SceneManager* scene, World* world) : scene(scene), world(world) {}

void GroundFollower::setEnabled(bool enabled)
{
    on = enabled;
    pending.clear();
    pendingInstances.clear();
}

void GroundFollower::hold(Ogre::SceneNode* group) { holds.push_back(group); }

void GroundFollower::release(Ogre::SceneNode* group)
{
    const auto found = std::find(holds.begin(), holds.end(), group);
    if (found != holds.end())
        holds.erase(found);
}

bool GroundFollower::held(const Ogre::SceneNode* group) const
{
    return std::find(holds.begin(), holds.end(), group) != holds.end();
}

void GroundFollower::worldChanging(const World::Rect& samples, World::Data what)
{
    if (what != World::HEIGHTS)
        return;
    pending.clear();
    pendingInstances.clear();
    if (!on || samples.empty() || !world->terrain())
        return;
    collect(scene->getRootSceneNode(), samples);
    collectInstances(samples);
}

void GroundFollower::collectInstances(const World::Rect& samples)
{
    if (world->instances().empty())
        return;
    const GroundSurface surface(world->terrain());
    // The ground at a point comes from the samples of its cell: one sample around the change.
    areaX0 = surface.xOf(samples.x0 - 1);
    areaX1 = surface.xOf(samples.x1 + 1);
    areaZ0 = surface.zOf(samples.y0 - 1);
    areaZ1 = surface.zOf(samples.y1 + 1);
    world->instances().forEachIn(areaX0, areaZ0, areaX1, areaZ1, [&](const Instances::Instance& i) {
        float ground;
        const bool stands = surface.heightAt(i.x, i.z, ground) && std::abs(i.y - ground) <= STAND_GAP;
        pendingInstances.push_back({nullptr, i.x, i.z, stands ? ground : std::nanf("")});
    });
}

void GroundFollower::moveInstances()
{
    if (pendingInstances.empty())
        return;
    const GroundSurface surface(world->terrain());
    std::size_t next = 0;
    // The store visits the area in the same order as before the write: the k-th instance met is
    // the k-th one noted.
    world->instances().adjustIn(areaX0, areaZ0, areaX1, areaZ1, [&](Instances::Instance& i) {
        if (next >= pendingInstances.size())
            return false;
        const Follow& f = pendingInstances[next++];
        float ground;
        if (f.x != i.x || f.z != i.z || std::isnan(f.ground) || !surface.heightAt(i.x, i.z, ground) || ground == f.ground)
            return false;
        i.y += ground - f.ground;
        return true;
    });
    pendingInstances.clear();
}

void GroundFollower::collect(Ogre::SceneNode* node, const World::Rect& samples)
{
    for (Ogre::Node* child : node->getChildren()) {
        auto* sceneNode = dynamic_cast<Ogre::SceneNode*>(child);
        if (!sceneNode || child->getName() == "Kafle" || Ogre::StringUtil::startsWith(child->getName(), "Ogre/", false))
            continue;
        auto* mine = dynamic_cast<Ogre::MySceneNode*>(sceneNode);
        if (mine && mine->isJoint())
            consider(sceneNode, samples);
        else
            collect(sceneNode, samples);
    }
}

void GroundFollower::consider(Ogre::SceneNode* group, const World::Rect& samples)
{
    if (held(group))
        return;
    const GroundSurface surface(world->terrain());
    const Ogre::Vector3& place = group->_getDerivedPosition();
    // The ground at the place comes from the four samples of the cell around it: it can only
    // change when the rectangle holds one of them.
    const float column = surface.columnOf(place.x), row = surface.rowOf(place.z);
    if (column < float(samples.x0 - 1) || column > float(samples.x1 + 1) || row < float(samples.y0 - 1) ||
        row > float(samples.y1 + 1))
        return;
    float ground;
    if (!surface.heightAt(place.x, place.z, ground))
        return;
    // Moved since the last frame, its children's world transforms are not yet up to date.
    group->_update(true, false);
    Ogre::AxisAlignedBox box;
    if (!entityBox(group, box) || !box.isFinite())
        return;
    if (box.getMinimum().y > ground + STAND_GAP || box.getMaximum().y <= ground)
        return;
    pending.push_back({group, place.x, place.z, ground});
}

void GroundFollower::worldChanged(const World::Rect&, World::Data what)
{
    if (what != World::HEIGHTS)
        return;
    moveInstances();
    if (pending.empty())
        return;
    const GroundSurface surface(world->terrain());
    bool moved = false;
    for (const Follow& f : pending) {
        float ground;
        if (!surface.heightAt(f.x, f.z, ground) || ground == f.ground)
            continue;
        f.group->translate(Ogre::Vector3(0, ground - f.ground, 0), Ogre::Node::TS_WORLD);
        moved = true;
    }
    pending.clear();
    if (moved && onMoved)
        onMoved();
}
