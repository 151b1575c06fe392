#pragma once

#include "EditAction.h"

namespace Ogre {
class SceneNode;
}

// Inserting or deleting an object group. A deleted group is only taken out of the scene graph
// (its nodes, entities, lights, names and listeners stay as they were), so undo hangs it back
// where it was. A group that is out of the scene when its entry is dropped from the history is
// destroyed for good then.
class GroupPresenceEdit : public EditAction {
public:
    // A group that was just inserted under parent.
    static GroupPresenceEdit* inserted(std::string name, Ogre::SceneNode* group);
    // Takes the group out of the scene and returns the entry that brings it back.
    static GroupPresenceEdit* remove(std::string name, Ogre::SceneNode* group);
    ~GroupPresenceEdit() override;

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

    bool inScene() const;
    // Destroys the group's nodes and every object attached anywhere in it.
    static void destroyGroup(Ogre::SceneNode* group);

private:
    GroupPresenceEdit(std::string name, Ogre::SceneNode* group, Ogre::SceneNode* parent, bool insert);
    void attach();
    void detach();

    std::string label;
    Ogre::SceneNode* group;
    Ogre::SceneNode* parent;
    bool insert;
    bool attached;
};
