#include "ViewportCamera.h"

#include "SdkCameraMan.h"

#include <OgreCamera.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The camera is used without a scene node, through its own position and orientation calls.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using Ogre::Real;
using Ogre::Vector3;

const Real ViewportCamera::CLEARANCE = 40;
const Real ViewportCamera::MAP_MARGIN = 2000;
const int ViewportCamera::CLICK_SLOP = 4;

namespace {

const Real LOOK_DEGREES_PER_PIXEL = 0.15f;
// Each wheel notch leaves this share of the distance to the point under the pointer.
const Real WHEEL_KEEP = 0.85f;
const int WHEEL_NOTCH = 120;
// The wheel never brings the camera nearer than this to the point it moves towards.
const Real NEAREST = 60;
// The steepest the view may look up or down (its direction's height), short of vertical,
// where the fixed yaw axis would leave the camera without a right-hand side.
const Real STEEPEST = 0.998f;
// The lowest ceiling, for small maps.
const Real LOWEST_CEILING = 5000;

} // namespace

ViewportCamera::ViewportCamera(Ogre::Camera* camera, OgreBites::SdkCameraMan* keys)
    : mCamera(camera), mKeys(keys), mStyle(VIEWPORT), mWalking(true), mMinX(-10000), mMaxX(10000), mMinZ(-10000),
      mMaxZ(10000), mLooking(false), mPanning(false), mLookTravel(0), mPanDepth(1000), mFromGui(false)
{
}

void ViewportCamera::setWalking(bool walking)
{
    if (walking == mWalking)
        return;
    mWalking = walking;
    mLooking = mPanning = false;
}

void ViewportCamera::setMap(Real minX, Real maxX, Real minZ, Real maxZ, GroundHeight height, GroundUnder under)
{
    mMinX = minX;
    mMaxX = maxX;
    mMinZ = minZ;
    mMaxZ = maxZ;
    mHeight = std::move(height);
    mUnder = std::move(under);
}

bool ViewportCamera::mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    if (mWalking || mStyle != VIEWPORT)
        return false;
    if (id == OIS::MB_Right) {
        mLooking = true;
        mLookTravel = 0;
        return true;
    }
    if (id == OIS::MB_Middle) {
        // The pan holds the ground point under the pointer under it.
        mPanning = true;
        Vector3 hit;
        const Real depth = mUnder && mUnder(arg.state.X.abs, arg.state.Y.abs, hit)
                               ? (hit - mCamera->getPosition()).dotProduct(mCamera->getDirection())
                               : 0;
        mPanDepth = depth > NEAREST ? depth : 1000;
        return true;
    }
    return false;
}

bool ViewportCamera::mouseMoved(const OIS::MouseEvent& arg, bool stillKeys, bool editing)
{
    const OIS::MouseState& ms = arg.state;
    const bool fromGui = mFromGui;
    mFromGui = false;
    if (mWalking) {
        if (stillKeys && (ms.X.rel || ms.Y.rel)) {
            turn(ms.X.rel, ms.Y.rel);
            return true;
        }
        return false;
    }
    bool moved = false;
    if (mStyle == VIEWPORT) {
        if (mLooking) {
            mLookTravel += std::abs(ms.X.rel) + std::abs(ms.Y.rel);
            turn(ms.X.rel, ms.Y.rel);
            moved = ms.X.rel || ms.Y.rel;
        } else if (mPanning) {
            pan(ms.X.rel, ms.Y.rel);
            moved = ms.X.rel || ms.Y.rel;
        }
    } else if (!stillKeys && !editing && !fromGui && (ms.X.rel || ms.Y.rel)) {
        turn(ms.X.rel, ms.Y.rel);
        moved = true;
    }
    if (ms.Z.rel != 0 && !editing) {
        zoom(ms);
        moved = true;
    }
    if (moved)
        keepInBounds();
    return moved;
}

bool ViewportCamera::mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    if (id == OIS::MB_Right && mLooking) {
        mLooking = false;
        return mLookTravel > CLICK_SLOP;
    }
    if (id == OIS::MB_Middle && mPanning) {
        mPanning = false;
        return true;
    }
    return false;
}

bool ViewportCamera::keyPressed(OIS::KeyCode key, const Ogre::AxisAlignedBox* selection)
{
    if (mWalking)
        return false;
    if (key == OIS::KC_F) {
        if (selection)
            frame(*selection);
        return true;
    }
    if (key == OIS::KC_HOME) {
        home();
        return true;
    }
    return false;
}

void ViewportCamera::turn(int dx, int dy)
{
    mCamera->yaw(Ogre::Degree(-dx * LOOK_DEGREES_PER_PIXEL));
    const Ogre::Quaternion before = mCamera->getOrientation();
    mCamera->pitch(Ogre::Degree(-dy * LOOK_DEGREES_PER_PIXEL));
    // Past vertical the view would turn over: the pitch stops short of it.
    if (std::abs(mCamera->getDirection().y) > STEEPEST)
        mCamera->setOrientation(before);
}

Real ViewportCamera::unitsPerPixel(Real depth) const
{
    const Ogre::Viewport* vp = mCamera->getViewport();
    const int height = vp ? vp->getActualHeight() : 768;
    return 2 * depth * std::tan(mCamera->getFOVy().valueRadians() / 2) / Real(std::max(height, 1));
}

void ViewportCamera::pan(int dx, int dy)
{
    const Real u = unitsPerPixel(mPanDepth);
    mCamera->move(mCamera->getRight() * (-dx * u) + mCamera->getUp() * (dy * u));
}

void ViewportCamera::zoom(const OIS::MouseState& ms)
{
    const Real notches = Real(ms.Z.rel) / WHEEL_NOTCH;
    const Vector3 eye = mCamera->getPosition();
    Vector3 target;
    if (!mUnder || !mUnder(ms.X.abs, ms.Y.abs, target)) {
        // Over the sky: along the view, by a share of the height above the ground.
        Real ground = 0;
        if (!mHeight || !mHeight(eye.x, eye.z, ground))
            ground = 0;
        const Real step = std::max<Real>(eye.y - ground, 200) * (1 - WHEEL_KEEP);
        mCamera->move(mCamera->getDirection() * (step * notches));
        return;
    }
    const Vector3 toward = target - eye;
    const Real distance = toward.length();
    const Real wanted = std::max(distance * std::pow(WHEEL_KEEP, notches), std::min(distance, NEAREST));
    mCamera->setPosition(target - toward * (wanted / distance));
}

void ViewportCamera::frame(const Ogre::AxisAlignedBox& box)
{
    if (box.isNull() || box.isInfinite())
        return;
    const Vector3 centre = box.getCenter();
    const Real radius = std::max<Real>(box.getHalfSize().length(), 1);
    const Real fovY = mCamera->getFOVy().valueRadians();
    const Real fovX = 2 * std::atan(std::tan(fovY / 2) * mCamera->getAspectRatio());
    const Real distance = std::max(radius / std::sin(std::min(fovX, fovY) / 2), 2 * NEAREST);

    Vector3 direction = mCamera->getDirection();
    // Framed from level or from below, the object is seen from somewhat above instead.
    if (direction.y > -0.3f) {
        direction.y = 0;
        if (direction.squaredLength() < 1e-6f)
            direction = Vector3::NEGATIVE_UNIT_Z;
        direction.normalise();
        direction = (direction - Vector3(0, 0.6f, 0)).normalisedCopy();
    }
    mCamera->setPosition(centre - direction * distance);
    mCamera->setDirection(direction);
    keepInBounds();
    mCamera->lookAt(centre);
}

Vector3 ViewportCamera::homePosition() const
{
    const Real halfX = (mMaxX - mMinX) / 2, halfZ = (mMaxZ - mMinZ) / 2;
    const Real centreX = (mMinX + mMaxX) / 2, centreZ = (mMinZ + mMaxZ) / 2;
    const Real tanHalf = std::tan(mCamera->getFOVy().valueRadians() / 2);
    const Real aspect = std::max<Real>(mCamera->getAspectRatio(), 0.1f);
    Real ground = 0;
    if (!mHeight || !mHeight(centreX, centreZ, ground))
        ground = 0;
    const Real height = std::max(halfZ, halfX / aspect) * 1.1f / tanHalf;
    // Just off vertical, so that the camera keeps north at the top of the view.
    return Vector3(centreX, ground + height, centreZ + height * 0.02f);
}

void ViewportCamera::home()
{
    const Vector3 eye = homePosition();
    mCamera->setPosition(eye);
    mCamera->lookAt(Vector3(eye.x, eye.y - (eye.z - (mMinZ + mMaxZ) / 2) / 0.02f, (mMinZ + mMaxZ) / 2));
    if (mKeys)
        mKeys->mVelocity = Vector3::ZERO;
}

Real ViewportCamera::ceiling() const { return std::max(homePosition().y + 1, LOWEST_CEILING); }

void ViewportCamera::keepInBounds()
{
    Vector3 eye = mCamera->getPosition();
    const Vector3 before = eye;
    eye.x = Ogre::Math::Clamp(eye.x, mMinX - MAP_MARGIN, mMaxX + MAP_MARGIN);
    eye.z = Ogre::Math::Clamp(eye.z, mMinZ - MAP_MARGIN, mMaxZ + MAP_MARGIN);
    // Beyond the edge the camera keeps above the nearest ground of the map.
    Real ground = 0;
    if (mHeight && mHeight(Ogre::Math::Clamp(eye.x, mMinX, mMaxX), Ogre::Math::Clamp(eye.z, mMinZ, mMaxZ), ground))
        eye.y = std::max(eye.y, ground + CLEARANCE);
    eye.y = std::min(eye.y, ceiling());
    if (eye != before) {
        mCamera->setPosition(eye);
        // Flying into the ground or a wall of the bounds stops the motion across it, not along it.
        if (mKeys) {
            Vector3& v = mKeys->mVelocity;
            if (eye.x != before.x)
                v.x = 0;
            if (eye.z != before.z)
                v.z = 0;
            if (eye.y != before.y)
                v.y = 0;
        }
    }
}
