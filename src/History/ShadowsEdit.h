#pragma once

#include "EditAction.h"

#include <utility>
#include <vector>

namespace Ogre {
class MovableObject;
}

// Shadows switched on or off for a group's objects: each object's setting before and after.
class ShadowsEdit : public EditAction {
public:
    // Remembers the objects' current settings as the ones before the action.
    ShadowsEdit(std::string name, std::vector<Ogre::MovableObject*> objects);
    // Takes the objects' current settings as the ones after the action.
    void finish();

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

private:
    std::string label;
    std::vector<Ogre::MovableObject*> objects;
    std::vector<bool> before;
    std::vector<bool> after;
};
