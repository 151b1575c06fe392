#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreVector.h>
#include <OIS.h>

#include <functional>

namespace Ogre {
class Camera;
}

namespace OgreBites {
class SdkCameraMan;
}

/** The camera of the edit modes, as level editors work it: the right button looks, the middle
    button pans in the view's plane, the wheel moves towards the ground point under the pointer,
    F frames a box, Home shows the whole map from above; keys fly it (through the key camera).
    The classic style turns the view on every motion of the mouse instead, unless Left Ctrl, X or
    Y is held. Whatever moves it, the camera stays a little above the ground and over the map or
    its near surroundings. In walk mode the camera follows the figure and turns only while Left
    Ctrl, X or Y is held. */
class ViewportCamera {
public:
    enum Style { VIEWPORT, CLASSIC };

    // The ground's height at world (x, z) (at least as high as any triangle there); false off the map.
    using GroundHeight = std::function<bool(Ogre::Real x, Ogre::Real z, Ogre::Real& y)>;
    // The ground point under a window position; false over the sky.
    using GroundUnder = std::function<bool(int x, int y, Ogre::Vector3& hit)>;

    // Height kept above the ground under the camera: more than the near clip distance, so the
    // ground in front is never cut open.
    static const Ogre::Real CLEARANCE;
    // How far beyond the map's edges the camera may go.
    static const Ogre::Real MAP_MARGIN;
    // Motion of the pointer, in pixels, past which a right press is a look and not a click.
    static const int CLICK_SLOP;

    ViewportCamera(Ogre::Camera* camera, OgreBites::SdkCameraMan* keys);

    void setStyle(Style style) { mStyle = style; }
    Style getStyle() const { return mStyle; }
    void setWalking(bool walking);
    // The map's extent in world x and z, and how to find its ground.
    void setMap(Ogre::Real minX, Ogre::Real maxX, Ogre::Real minZ, Ogre::Real maxZ, GroundHeight height,
                GroundUnder under);

    // Mouse input outside the GUI. Pressed: true when the button is the camera's (right or
    // middle in the viewport style). Moved: `stillKeys` is Left Ctrl, X or Y held; `editing` a
    // left-button edit in progress (a stroke, an object drag), which the view never follows;
    // true when the camera moved. Released: true when the button's press was the camera's drag,
    // so that the release is no click.
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id);
    bool mouseMoved(const OIS::MouseEvent& arg, bool stillKeys, bool editing);
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id);
    // The pointer moved over the GUI: the next motion over the view, which measures from there,
    // turns no classic camera (a jump from the menu bar would swing it straight down).
    void pointerOverGui() { mFromGui = true; }
    // Keys of the edit modes: F frames `selection` (when not null), Home shows the map; true
    // when the key was one of them.
    bool keyPressed(OIS::KeyCode key, const Ogre::AxisAlignedBox* selection);

    // The box fills the middle of the view, seen along the current direction (from above when
    // that would put the camera into the ground).
    void frame(const Ogre::AxisAlignedBox& box);
    // The whole map from above.
    void home();
    // Puts the camera back above the ground and over the map, after anything moved it.
    void keepInBounds();
    // The highest the camera goes: where `home` puts it.
    Ogre::Real ceiling() const;

    bool looking() const { return mLooking; }
    bool panning() const { return mPanning; }

private:
    void turn(int dx, int dy);
    void pan(int dx, int dy);
    void zoom(const OIS::MouseState& ms);
    // World units the view moves per pixel at `depth` along the view direction.
    Ogre::Real unitsPerPixel(Ogre::Real depth) const;
    Ogre::Vector3 homePosition() const;

    Ogre::Camera* mCamera;
    OgreBites::SdkCameraMan* mKeys;
    Style mStyle;
    bool mWalking;
    Ogre::Real mMinX, mMaxX, mMinZ, mMaxZ;
    GroundHeight mHeight;
    GroundUnder mUnder;
    bool mLooking;
    bool mPanning;
    // Pixels moved since the right button went down.
    int mLookTravel;
    // Distance along the view of the ground the pan holds under the pointer.
    Ogre::Real mPanDepth;
    bool mFromGui;
};
