/*
 * Turns keyboard and mouse events into camera motion, with the current style deciding which inputs
 * count. In free-look, key events only set flags, which frameRenderingQueued turns into a velocity
 * and a move once per frame, while mouse motion turns the view at once. In orbit, the button
 * events choose between orbiting and zooming, and mouse motion then moves the camera around the
 * target directly, without waiting for a frame. The camera and the target are held as plain
 * pointers and are not deleted here.
 */
#include "SdkCameraMan.h"

#include <OgreSceneManager.h>

#include <algorithm>
#include <limits>

// The camera is used without a scene node, through its own (deprecated, still working)
// position and orientation calls.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace OgreBites {

namespace {

// With Left Shift down the default top speed of 150 becomes 3000; the acceleration grows by the
// same factor, so top speed is reached just as quickly.
const Ogre::Real kFastFactor = 20;
const Ogre::Real kAcceleration = 10; // times the top speed, per second
const Ogre::Real kLookDegreesPerPixel = 0.15f;
const Ogre::Real kOrbitDegreesPerPixel = 0.25f;
const Ogre::Real kZoomPerPixel = 0.004f;
const Ogre::Real kWheelZoomPerStep = 0.0008f;

} // namespace

SdkCameraMan::SdkCameraMan(Ogre::Camera* cam)
    : mCamera(nullptr), mStyle(CS_MANUAL), mTarget(nullptr), mOrbiting(false),
      mZooming(false), mTopSpeed(150), mVelocity(Ogre::Vector3::ZERO), mGoingForward(false),
      mGoingBack(false), mGoingLeft(false), mGoingRight(false), mGoingUp(false),
      mGoingDown(false), mFastMove(false)
{
    setCamera(cam);
    // Entering free-look from another style turns auto-tracking off and fixes the yaw axis.
    setStyle(CS_FREELOOK);
}

SdkCameraMan::~SdkCameraMan() = default;

void SdkCameraMan::setCamera(Ogre::Camera* cam) { mCamera = cam; }

Ogre::Camera* SdkCameraMan::getCamera() { return mCamera; }

void SdkCameraMan::setTarget(Ogre::SceneNode* target)
{
    if (target == mTarget)
        return;
    mTarget = target;
    if (!target) {
        mCamera->setAutoTracking(false);
        return;
    }
    // Reads mTarget, so the assignment above has to come first.
    setYawPitchDist(Ogre::Degree(0), Ogre::Degree(15), 150);
    mCamera->setAutoTracking(true, mTarget);
}

Ogre::SceneNode* SdkCameraMan::getTarget() { return mTarget; }

// Starts at the target with the target's orientation, turns there, then backs off along the
// camera's own z axis. The pitch is negated so that a positive value looks down from above: 15
// degrees at 150 units from an unrotated target ends about 39 units up and 145 back. Does nothing
// without a target.
void SdkCameraMan::setYawPitchDist(Ogre::Radian yaw, Ogre::Radian pitch, Ogre::Real dist)
{
    if (!mTarget)
        return;
    mCamera->setPosition(mTarget->_getDerivedPosition());
    mCamera->setOrientation(mTarget->_getDerivedOrientation());
    mCamera->yaw(yaw);
    mCamera->pitch(-pitch);
    mCamera->moveRelative(Ogre::Vector3(0, 0, dist));
}

void SdkCameraMan::setTopSpeed(Ogre::Real topSpeed) { mTopSpeed = topSpeed; }

Ogre::Real SdkCameraMan::getTopSpeed() { return mTopSpeed; }

void SdkCameraMan::setStyle(CameraStyle style)
{
    if (mStyle != CS_ORBIT && style == CS_ORBIT) {
        setTarget(mTarget ? mTarget : mCamera->getSceneManager()->getRootSceneNode());
        mCamera->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
        manualStop();
        // Places the camera even when setTarget returned early because the target had not changed.
        setYawPitchDist(Ogre::Degree(0), Ogre::Degree(15), 150);
    } else if (mStyle != CS_FREELOOK && style == CS_FREELOOK) {
        mCamera->setAutoTracking(false);
        mCamera->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    } else if (mStyle != CS_MANUAL && style == CS_MANUAL) {
        mCamera->setAutoTracking(false);
        manualStop();
    }
    // Assigned last, because manualStop acts only while mStyle is still free-look; set earlier,
    // held keys and velocity would survive the switch.
    mStyle = style;
}

CameraStyle SdkCameraMan::getStyle() { return mStyle; }

void SdkCameraMan::manualStop()
{
    if (mStyle != CS_FREELOOK)
        return;
    // mFastMove is not cleared here.
    mGoingForward = mGoingBack = mGoingLeft = mGoingRight = mGoingUp = mGoingDown = false;
    mVelocity = Ogre::Vector3::ZERO;
}

bool SdkCameraMan::frameRenderingQueued(const Ogre::FrameEvent& evt)
{
    if (mStyle != CS_FREELOOK)
        return true;
    const Ogre::Real dt = evt.timeSinceLastFrame;

    Ogre::Vector3 accel = Ogre::Vector3::ZERO;
    const Ogre::Vector3 forward = mCamera->getDerivedDirection();
    const Ogre::Vector3 right = mCamera->getDerivedRight();
    if (mGoingForward) accel += forward;
    if (mGoingBack) accel -= forward;
    if (mGoingRight) accel += right;
    if (mGoingLeft) accel -= right;
    // Page Up / Page Down move straight up and down, whichever way the camera looks.
    if (mGoingUp) accel += Ogre::Vector3::UNIT_Y;
    if (mGoingDown) accel -= Ogre::Vector3::UNIT_Y;

    const Ogre::Real topSpeed = mFastMove ? mTopSpeed * kFastFactor : mTopSpeed;
    // Opposite keys cancel to zero and so count as no key at all: the camera slows down.
    if (accel.squaredLength() != 0) {
        // Without this, two keys together would accelerate about 1.4 times as hard as one.
        accel.normalise();
        mVelocity += accel * topSpeed * dt * kAcceleration;
    } else {
        // Decay by (1 - 10 dt); a frame of a tenth of a second or longer stops the camera
        // instead of reversing or amplifying its motion.
        mVelocity -= mVelocity * std::min<Ogre::Real>(dt * kAcceleration, 1);
    }

    const Ogre::Real epsilon = std::numeric_limits<Ogre::Real>::epsilon();
    // The cap also applies while slowing down, so letting go of Left Shift at 3000 drops the speed
    // to 150 in the same frame. Below the tiny lower bound the velocity snaps to exactly zero,
    // which ends the decay.
    if (mVelocity.squaredLength() > topSpeed * topSpeed) {
        mVelocity.normalise();
        mVelocity *= topSpeed;
    } else if (mVelocity.squaredLength() < epsilon * epsilon) {
        mVelocity = Ogre::Vector3::ZERO;
    }

    if (mVelocity != Ogre::Vector3::ZERO)
        mCamera->move(mVelocity * dt);
    return true;
}

void SdkCameraMan::setKeyFlag(OIS::KeyCode key, bool down)
{
    if (mStyle != CS_FREELOOK)
        return;
    switch (key) {
    case OIS::KC_W:
    case OIS::KC_UP: mGoingForward = down; break;
    case OIS::KC_S:
    case OIS::KC_DOWN: mGoingBack = down; break;
    case OIS::KC_A:
    case OIS::KC_LEFT: mGoingLeft = down; break;
    case OIS::KC_D:
    case OIS::KC_RIGHT: mGoingRight = down; break;
    case OIS::KC_PGUP: mGoingUp = down; break;
    case OIS::KC_PGDOWN: mGoingDown = down; break;
    case OIS::KC_LSHIFT: mFastMove = down; break;
    default: break;
    }
}

void SdkCameraMan::injectKeyDown(const OIS::KeyEvent& evt) { setKeyFlag(evt.key, true); }

void SdkCameraMan::injectKeyUp(const OIS::KeyEvent& evt) { setKeyFlag(evt.key, false); }

void SdkCameraMan::injectMouseMove(const OIS::MouseEvent& evt)
{
    const OIS::MouseState& ms = evt.state;
    if (mStyle == CS_FREELOOK) {
        // A positive yaw turns left, hence the minus: 20 pixels to the right turn the view 3
        // degrees right.
        mCamera->yaw(Ogre::Degree(-ms.X.rel * kLookDegreesPerPixel));
        mCamera->pitch(Ogre::Degree(-ms.Y.rel * kLookDegreesPerPixel));
        return;
    }
    if (mStyle != CS_ORBIT || !mTarget)
        return;

    const Ogre::Vector3 targetPos = mTarget->_getDerivedPosition();
    // Measured before the camera is moved onto the target, so that the orbit can back off by the
    // same distance.
    const Ogre::Real dist = (mCamera->getPosition() - targetPos).length();
    if (mOrbiting) {
        mCamera->setPosition(targetPos);
        mCamera->yaw(Ogre::Degree(-ms.X.rel * kOrbitDegreesPerPixel));
        mCamera->pitch(Ogre::Degree(-ms.Y.rel * kOrbitDegreesPerPixel));
        mCamera->moveRelative(Ogre::Vector3(0, 0, dist));
    } else if (mZooming) {
        // Farther cameras zoom faster.
        mCamera->moveRelative(Ogre::Vector3(0, 0, ms.Y.rel * kZoomPerPixel * dist));
    } else if (ms.Z.rel != 0) {
        // Wheel up moves nearer: a step of 120 covers 9.6 % of the distance. The wheel is ignored
        // while either drag is on.
        mCamera->moveRelative(Ogre::Vector3(0, 0, -ms.Z.rel * kWheelZoomPerStep * dist));
    }
}

// With both buttons down both flags are set, and injectMouseMove lets orbiting win.
void SdkCameraMan::injectMouseDown(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    if (mStyle != CS_ORBIT)
        return;
    if (id == OIS::MB_Left)
        mOrbiting = true;
    else if (id == OIS::MB_Right)
        mZooming = true;
}

void SdkCameraMan::injectMouseUp(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    if (mStyle != CS_ORBIT)
        return;
    if (id == OIS::MB_Left)
        mOrbiting = false;
    else if (id == OIS::MB_Right)
        mZooming = false;
}

} // namespace OgreBites
