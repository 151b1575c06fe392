#pragma once

#include "EditAction.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>

namespace Ogre {
class Light;
}

// A change of a light's properties in the light window or the colour panel: colours,
// attenuation and shadows before and after.
class LightEdit : public EditAction {
public:
    struct State {
        Ogre::ColourValue diffuse;
        Ogre::ColourValue specular;
        Ogre::Real range, constant, linear, quadratic;
        bool castShadows;

        static State of(const Ogre::Light* light);
        void applyTo(Ogre::Light* light) const;
        bool operator==(const State& other) const;
    };

    // The light's current state is the one after the action.
    LightEdit(std::string name, Ogre::Light* light, const State& before);

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;
    bool unchanged() const;

private:
    std::string label;
    Ogre::Light* light;
    State before;
    State after;
};
