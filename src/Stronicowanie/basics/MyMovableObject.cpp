#include "MyMovableObject.h"

#include "MySceneNode.h"

namespace Ogre {

MyMovableObject* MyMovableObject::from(MovableObject* object)
{
    return static_cast<MyMovableObject*>(object);
}

MySceneNode* MyMovableObject::getJointNode()
{
    return jointNodeOf(this);
}

MySceneNode* MyMovableObject::getJointNode(SceneNode* node)
{
    // Plain engine nodes (pages, the player's node, the root) carry no joint flag.
    for (; node; node = node->getParentSceneNode()) {
        auto* mine = dynamic_cast<MySceneNode*>(node);
        if (mine && mine->isJoint())
            return mine;
    }
    return nullptr;
}

MySceneNode* MyMovableObject::jointNodeOf(const MovableObject* object)
{
    if (!object)
        return nullptr;
    return getJointNode(object->getParentSceneNode());
}

} // namespace Ogre
