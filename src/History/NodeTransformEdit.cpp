/*
 * Switches a node between two stored transforms: the one the caller took before the action and the
 * one the constructor reads after it. The values are relative to the node's parent, so a move of
 * the parent does not invalidate them.
 */
#include "NodeTransformEdit.h"

#include <OgreSceneNode.h>

NodeTransformEdit::Transform NodeTransformEdit::Transform::of(const Ogre::SceneNode* node)
{
    return {node->getPosition(), node->getOrientation(), node->getScale()};
}

void NodeTransformEdit::Transform::applyTo(Ogre::SceneNode* node) const
{
    node->setPosition(position);
    node->setOrientation(orientation);
    node->setScale(scale);
}

bool NodeTransformEdit::Transform::operator==(const Transform& other) const
{
    // The comparison is exact, so a quaternion and its negative count as different although they
    // describe the same rotation.
    return position == other.position && orientation == other.orientation && scale == other.scale;
}

NodeTransformEdit::NodeTransformEdit(std::string name, Ogre::SceneNode* node, const Transform& before)
    : label(std::move(name)), node(node), before(before), after(Transform::of(node))
{
}

void NodeTransformEdit::undo() { before.applyTo(node); }

void NodeTransformEdit::redo() { after.applyTo(node); }

std::string NodeTransformEdit::name() const { return label; }

std::size_t NodeTransformEdit::bytes() const { return sizeof(*this) + label.capacity(); }

bool NodeTransformEdit::unchanged() const { return before == after; }
