#pragma once

#include "Strona.h"

#include <OgreColourValue.h>
#include <OgreCommon.h>

namespace Ogre {
class Camera;
class SceneManager;
class Stronicowanie;
}
class Horizon;

/** How far the view reaches. The far clip distance takes in the whole sky and the ground below
    the camera however high it flies, so no wedge of the sky or the ground is cut away; the
    scene's fog, when it has one, closes before the rim of the page disc, so that the ground
    fades out instead of ending at an edge. The fog's distances are those of the ground that far
    out as seen from the camera's height, so a view from high above is not all fog. With a horizon
    beyond the pages the ground reaches the horizon's view distance: the far clip takes it in and
    the fog ends there instead. The scene keeps its own fog settings
    (they are what is saved); only what is drawn follows the view. */
class ViewReach {
public:
    // Least far clip distance, beyond the pages kept around the viewer.
    static const Ogre::Real LEAST_FAR;

    ViewReach(Ogre::SceneManager* scene, Ogre::Camera* camera, Ogre::Stronicowanie* ground);

    // Reads the fog and sky the scene asks for (once the scene file is loaded).
    void takeScene();
    // The horizon drawn beyond the pages (none: the pages alone); it is drawn with the same fog.
    void setHorizon(Horizon* horizon);
    // Per frame, for a camera `height` above the ground under it.
    void update(Ogre::Real height);

    // The fog drawn now.
    const Strona::Fog& fog() const { return mDrawn; }

private:
    Ogre::SceneManager* mScene;
    Ogre::Camera* mCamera;
    Ogre::Stronicowanie* mGround;
    Horizon* mHorizon = nullptr;
    // The scene's fog as linear start and end (exponential fogs by where they are nearly opaque).
    bool mFogged;
    Ogre::ColourValue mColour;
    Ogre::Real mStart, mEnd;
    // How far the sky's farthest corner lies from the camera.
    Ogre::Real mSkyReach;
    Strona::Fog mDrawn;
};
