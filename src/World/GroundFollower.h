#pragma once

#include "World.h"

#include <functional>
#include <vector>

namespace Ogre {
class SceneManager;
class SceneNode;
}

/** Keeps the scene's object groups that stand on the ground at their height above it while the
    heights under them change: a brush stroke, an imprint, their undo and redo.

    A group is an editable object group of the scene, a joint node (the outermost one where joints
    nest), never the pages' "Kafle" (the player and the 3D pointer hang there), the engine's own
    "Ogre/" nodes, nor a group holding a wandering figure (the figures keep to the ground on their
    own). Its place is its joint node's position, and the ground under it the ground at that point
    as the finest pages draw it (GroundSurface). It stands on the ground when the world box of its
    entities (lights do not count) has its lowest point at most STAND_GAP above that ground and
    its highest point above it: a tree whose trunk reaches into the ground stands, a lamp whose
    light hangs above its post stands by its post, a group of lights alone or a bird does not.
    A group moves by as much as the ground under its place, so of a change only the groups whose
    place lies on a cell with a changed sample are looked at: a notice costs a walk over the
    scene's top nodes and the boxes of those few groups.

    The world's scattered instances follow the same way: one whose base is within STAND_GAP of
    the ground under it moves with that ground; only the page cells around the change are looked
    at. */
class GroundFollower : public World::Listener {
public:
    GroundFollower(Ogre::SceneManager* scene, World* world);

    // How far above the ground a group's lowest point may be and still stand on it.
    static constexpr float STAND_GAP = 5.0f;

    // Before the heights of `samples` are written: the groups standing on the ground there and
    // the ground under each. After: each moves up or down by as much as its ground did.
    void worldChanging(const World::Rect& samples, World::Data what) override;
    void worldChanged(const World::Rect& samples, World::Data what) override;

    // Off, ground changes move no group.
    void setEnabled(bool on);
    bool enabled() const { return on; }

    // While held, `group` stays where it is whatever the ground under it does (an imprinted
    // object, which would otherwise climb onto its own imprint). Holds nest.
    void hold(Ogre::SceneNode* group);
    void release(Ogre::SceneNode* group);

    // After a change of the heights moved at least one group.
    std::function<void()> onMoved;

private:
    struct Follow {
        Ogre::SceneNode* group;
        float x, z;
        float ground;
    };

    void collect(Ogre::SceneNode* node, const World::Rect& samples);
    void consider(Ogre::SceneNode* group, const World::Rect& samples);
    bool held(const Ogre::SceneNode* group) const;

    Ogre::SceneManager* scene;
    World* world;
    bool on = true;
    std::vector<Ogre::SceneNode*> holds;
    // The groups the change being written may move, found by worldChanging.
    std::vector<Follow> pending;
    // The instances it may move, in the order the store visits them, and the area looked at.
    void collectInstances(const World::Rect& samples);
    void moveInstances();
    std::vector<Follow> pendingInstances;
    float areaX0 = 0, areaZ0 = 0, areaX1 = -1, areaZ1 = -1;
};
