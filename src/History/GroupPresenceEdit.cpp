/*
 * Puts a group into the scene graph or takes it out by adding it to, or removing it from, the
 * parent remembered at construction. The insert flag decides the direction: undoing an insertion
 * detaches, undoing a deletion attaches, and redo does the opposite. The attached flag also
 * decides ownership, since the destructor destroys the group only while it is detached.
 */
#include "GroupPresenceEdit.h"

#include "MySceneNode.h"

#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreSceneManager.h>

namespace {

void destroyAttached(Ogre::SceneNode* node)
{
    // A copy is needed because detachObject() changes the node's own list during the loop.
    const Ogre::SceneNode::ObjectMap objects = node->getAttachedObjects();
    for (Ogre::MovableObject* object : objects) {
        node->detachObject(object);
        Ogre::SceneManager* creator = node->getCreator();
        // The scene manager keeps cameras apart from its other movable objects, so they need their
        // own destroy call.
        if (auto* camera = dynamic_cast<Ogre::Camera*>(object))
            creator->destroyCamera(camera);
        else
            creator->destroyMovableObject(object);
    }
}

void destroyObjectsBelow(Ogre::SceneNode* node)
{
    destroyAttached(node);
    for (Ogre::Node* child : node->getChildren()) {
        if (auto* scene = dynamic_cast<Ogre::SceneNode*>(child))
            destroyObjectsBelow(scene);
    }
}

} // namespace

GroupPresenceEdit* GroupPresenceEdit::inserted(std::string name, Ogre::SceneNode* group)
{
    return new GroupPresenceEdit(std::move(name), group, group->getParentSceneNode(), true);
}

GroupPresenceEdit* GroupPresenceEdit::remove(std::string name, Ogre::SceneNode* group)
{
    // The parent is read before detach(), since a detached node no longer knows it.
    auto* edit = new GroupPresenceEdit(std::move(name), group, group->getParentSceneNode(), false);
    edit->detach();
    return edit;
}

GroupPresenceEdit::GroupPresenceEdit(std::string name, Ogre::SceneNode* group, Ogre::SceneNode* parent, bool insert)
    : label(std::move(name)), group(group), parent(parent), insert(insert), attached(true)
{
}

GroupPresenceEdit::~GroupPresenceEdit()
{
    if (!attached)
        destroyGroup(group);
}

void GroupPresenceEdit::destroyGroup(Ogre::SceneNode* group)
{
    if (group->getParent())
        group->getParent()->removeChild(group);
    // Objects go before the nodes: destroying a node only detaches what hangs on it, and the
    // objects could then no longer be found through the tree.
    destroyObjectsBelow(group);
    if (auto* mine = dynamic_cast<Ogre::MySceneNode*>(group)) {
        mine->destroyAllNodes();
        return;
    }
    group->removeAndDestroyAllChildren();
    try {
        group->getCreator()->destroySceneNode(group);
    } catch (const Ogre::ItemIdentityException&) {
    }
}

void GroupPresenceEdit::attach()
{
    if (attached || !parent)
        return;
    parent->addChild(group);
    attached = true;
}

void GroupPresenceEdit::detach()
{
    // A group that had no parent is never detached, so attached stays true and the destructor
    // leaves it alone.
    if (!attached || !parent)
        return;
    parent->removeChild(group);
    attached = false;
}

void GroupPresenceEdit::undo()
{
    if (insert)
        detach();
    else
        attach();
}

void GroupPresenceEdit::redo()
{
    if (insert)
        attach();
    else
        detach();
}

std::string GroupPresenceEdit::name() const { return label; }

std::size_t GroupPresenceEdit::bytes() const { return sizeof(*this) + label.capacity(); }

bool GroupPresenceEdit::inScene() const { return attached; }
