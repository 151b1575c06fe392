#include "ViewReach.h"

#include "Horizon.h"
#include "Stronicowanie.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cmath>

using Ogre::Real;

const Real ViewReach::LEAST_FAR = 12000;

namespace {

// An exponential fog lets 2 % through at e^-x = 0.02.
const Real NEARLY_OPAQUE = std::log(50.0f);
// The drawn fog starts at this share of its end, or where the scene starts it if nearer.
const Real START_SHARE = 0.6f;

} // namespace

ViewReach::ViewReach(Ogre::SceneManager* scene, Ogre::Camera* camera, Ogre::Stronicowanie* ground)
    : mScene(scene), mCamera(camera), mGround(ground), mFogged(false), mStart(0), mEnd(0), mSkyReach(0)
{
}

void ViewReach::takeScene()
{
    mColour = mScene->getFogColour();
    const Real density = mScene->getFogDensity();
    switch (mScene->getFogMode()) {
    case Ogre::FOG_LINEAR:
        mFogged = mScene->getFogEnd() > 0;
        mStart = mScene->getFogStart();
        mEnd = std::max(mScene->getFogEnd(), mStart);
        break;
    case Ogre::FOG_EXP:
        mFogged = density > 0;
        mStart = 0;
        mEnd = mFogged ? NEARLY_OPAQUE / density : 0;
        break;
    case Ogre::FOG_EXP2:
        mFogged = density > 0;
        mStart = 0;
        mEnd = mFogged ? std::sqrt(NEARLY_OPAQUE) / density : 0;
        break;
    default:
        mFogged = false;
        break;
    }
    // A sky box or dome is a cube of planes `distance` away (the dome's bowed outwards): its
    // corners lie at about twice that.
    mSkyReach = 0;
    if (mScene->isSkyBoxEnabled())
        mSkyReach = std::max(mSkyReach, mScene->getSkyBoxGenParameters().skyBoxDistance * 2);
    if (mScene->isSkyDomeEnabled())
        mSkyReach = std::max(mSkyReach, mScene->getSkyDomeGenParameters().skyDomeDistance * 2.5f);
    if (mScene->isSkyPlaneEnabled())
        mSkyReach = std::max(mSkyReach, mScene->getSkyPlaneGenParameters().skyPlaneScale * 2);
}

void ViewReach::setHorizon(Horizon* horizon)
{
    mHorizon = horizon;
    if (mHorizon)
        mHorizon->setFog(mDrawn);
}

void ViewReach::update(Real height)
{
    height = std::max<Real>(height, 0);
    const Real reach = mHorizon ? std::max(mGround->discReach(), mHorizon->viewDistance()) : mGround->discReach();
    // The ground straight below a high camera, and the pages around it, stay in front of the far plane.
    mCamera->setFarClipDistance(std::max({LEAST_FAR, mSkyReach, height * 1.5f + 2 * reach}));

    Strona::Fog fog;
    if (mFogged) {
        // The ground ends at the horizon's rim, where the fog closes; without a horizon at the
        // disc's rim, or nearer where the scene's fog ends nearer.
        const Real end = mHorizon ? reach : std::min(mEnd, reach);
        fog.on = true;
        fog.colour = mColour;
        // Lifted to the distance of the ground that far out, seen from the camera's height.
        const Real start = std::min(mStart, end * START_SHARE);
        fog.start = std::sqrt(start * start + height * height);
        fog.end = std::sqrt(end * end + height * height);
        // Small moves of the camera leave the fog as it is: the pages' materials change less often.
        if (mDrawn.on && std::abs(mDrawn.end - fog.end) < 1 && std::abs(mDrawn.start - fog.start) < 1)
            fog = mDrawn;
    }
    if (fog == mDrawn && (fog.on || mScene->getFogMode() == Ogre::FOG_NONE))
        return;
    mDrawn = fog;
    if (fog.on)
        mScene->setFog(Ogre::FOG_LINEAR, fog.colour, 0, fog.start, fog.end);
    else
        mScene->setFog(Ogre::FOG_NONE);
    mGround->setFog(fog);
    if (mHorizon)
        mHorizon->setFog(fog);
    // Where nothing is drawn (below the sky, beyond the pages) the view shows the fog's colour.
    if (Ogre::Viewport* vp = mCamera->getViewport())
        vp->setBackgroundColour(fog.on ? fog.colour : Ogre::ColourValue::Black);
}
