#pragma once

#include <OgreCamera.h>
#include <OgreFrameListener.h>
#include <OgreSceneNode.h>
#include <OISKeyboard.h>
#include <OISMouse.h>

namespace OgreBites {

enum CameraStyle {
    CS_FREELOOK = 0,
    CS_ORBIT = 1,
    CS_MANUAL = 2
};

// Moves a camera from keyboard and mouse input: free-look (fly with keys, look with the
// mouse), orbit around a target node with zoom, or manual (does nothing). Works on a camera
// that is not attached to a scene node.
class SdkCameraMan {
public:
    explicit SdkCameraMan(Ogre::Camera* cam);
    virtual ~SdkCameraMan();

    virtual void setCamera(Ogre::Camera* cam);
    virtual Ogre::Camera* getCamera();
    // Orbit target; null turns the camera's auto-tracking off.
    virtual void setTarget(Ogre::SceneNode* target);
    virtual Ogre::SceneNode* getTarget();
    // Places the camera relative to the target: yaw, pitch up, distance back.
    virtual void setYawPitchDist(Ogre::Radian yaw, Ogre::Radian pitch, Ogre::Real dist);
    virtual void setTopSpeed(Ogre::Real topSpeed);
    virtual Ogre::Real getTopSpeed();
    virtual void setStyle(CameraStyle style);
    virtual CameraStyle getStyle();
    // Free-look only: releases all movement keys and stops at once.
    virtual void manualStop();

    virtual bool frameRenderingQueued(const Ogre::FrameEvent& evt);
    virtual void injectKeyDown(const OIS::KeyEvent& evt);
    virtual void injectKeyUp(const OIS::KeyEvent& evt);
    virtual void injectMouseMove(const OIS::MouseEvent& evt);
    virtual void injectMouseDown(const OIS::MouseEvent& evt, OIS::MouseButtonID id);
    virtual void injectMouseUp(const OIS::MouseEvent& evt, OIS::MouseButtonID id);

    Ogre::Camera* mCamera;
    CameraStyle mStyle;
    Ogre::SceneNode* mTarget;
    bool mOrbiting;
    bool mZooming;
    Ogre::Real mTopSpeed;
    Ogre::Vector3 mVelocity;
    bool mGoingForward;
    bool mGoingBack;
    bool mGoingLeft;
    bool mGoingRight;
    bool mGoingUp;
    bool mGoingDown;
    bool mFastMove;

private:
    // Sets or clears the movement flag of a key (free-look only).
    void setKeyFlag(OIS::KeyCode key, bool down);
};

} // namespace OgreBites
