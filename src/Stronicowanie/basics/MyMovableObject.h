#pragma once

#include <OgreMovableObject.h>

namespace Ogre {

class MySceneNode;

// View of an engine movable object (an entity or a light) that finds the joint node, the root
// of the editable group the object belongs to. It adds no data; no instance is ever made,
// existing movable objects are looked at through it (see from()).
class MyMovableObject : public MovableObject {
public:
    // The object seen through this view.
    static MyMovableObject* from(MovableObject* object);

    // Nearest joint node above this object, or null.
    MySceneNode* getJointNode();
    // Nearest joint node at or above node, or null. Nodes that are not MySceneNodes count
    // as not joint.
    static MySceneNode* getJointNode(SceneNode* node);
    // Same lookup as getJointNode() for any movable object.
    static MySceneNode* jointNodeOf(const MovableObject* object);

    MyMovableObject() = delete;
};

} // namespace Ogre
