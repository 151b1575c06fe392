#pragma once

#include "EditAction.h"

#include <OgreColourValue.h>

namespace Ogre {
class SceneManager;
}

// A change of the scene's ambient light.
class AmbientEdit : public EditAction {
public:
    // The scene's current ambient light is the one after the action.
    AmbientEdit(Ogre::SceneManager* scene, const Ogre::ColourValue& before);

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

private:
    Ogre::SceneManager* scene;
    Ogre::ColourValue before;
    Ogre::ColourValue after;
};
