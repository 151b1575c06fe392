#pragma once

#include "EditAction.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Ogre {
class SceneNode;
}

// A move, rotation or scale of an object group: its joint node's position, orientation and
// scale before and after.
class NodeTransformEdit : public EditAction {
public:
    struct Transform {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        Ogre::Vector3 scale;

        static Transform of(const Ogre::SceneNode* node);
        // Where the user placed the node: of() for most nodes; for a node a wandering figure
        // walks, its home (the initial state), not the spot it has walked to.
        static Transform placed(const Ogre::SceneNode* node);
        void applyTo(Ogre::SceneNode* node) const;
        bool operator==(const Transform& other) const;
    };

    // The node's current transform is the one after the action.
    NodeTransformEdit(std::string name, Ogre::SceneNode* node, const Transform& before);

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

    // True when the action left the node as it was (nothing worth recording).
    bool unchanged() const;

private:
    std::string label;
    Ogre::SceneNode* node;
    Transform before;
    Transform after;
};
