/*
 * Switches a node between two stored transforms. The constructor reads the later one from the
 * node, so the move must already be done, while the caller supplies the earlier one. Construction,
 * undo and redo all finish by resetting the node's initial state.
 */
#include "NodeTransformEdit.h"

#include "ListenerEntity.h"

#include <OgreSceneNode.h>

NodeTransformEdit::Transform NodeTransformEdit::Transform::of(const Ogre::SceneNode* node)
{
    return {node->getPosition(), node->getOrientation(), node->getScale()};
}

NodeTransformEdit::Transform NodeTransformEdit::Transform::placed(const Ogre::SceneNode* node)
{
    // One attached object that npcOf() recognises is enough to use the initial state.
    for (Ogre::MovableObject* object : node->getAttachedObjects()) {
        if (Ogre::ListenerEntity::npcOf(object))
            return {node->getInitialPosition(), node->getInitialOrientation(), node->getInitialScale()};
    }
    return of(node);
}

void NodeTransformEdit::Transform::applyTo(Ogre::SceneNode* node) const
{
    node->setPosition(position);
    node->setOrientation(orientation);
    node->setScale(scale);
}

bool NodeTransformEdit::Transform::operator==(const Transform& other) const
{
    // Exact comparison without tolerance, so the slightest difference counts as a change.
    return position == other.position && orientation == other.orientation && scale == other.scale;
}

NodeTransformEdit::NodeTransformEdit(std::string name, Ogre::SceneNode* node, const Transform& before)
    : label(std::move(name)), node(node), before(before), after(Transform::of(node))
{
    // A node's initial state is its home: a wandering figure walks around it and is saved there.
    // An edit moves the home with the node.
    node->setInitialState();
}

void NodeTransformEdit::undo()
{
    before.applyTo(node);
    // Has to follow applyTo(), because setInitialState() captures the transform the node has at
    // that moment.
    node->setInitialState();
}

void NodeTransformEdit::redo()
{
    after.applyTo(node);
    node->setInitialState();
}

std::string NodeTransformEdit::name() const { return label; }

std::size_t NodeTransformEdit::bytes() const { return sizeof(*this) + label.capacity(); }

bool NodeTransformEdit::unchanged() const { return before == after; }
