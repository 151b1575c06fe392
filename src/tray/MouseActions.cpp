/*
 * Answers what lies under the mouse by turning the window position into a camera ray and casting
 * it with a fresh MyRaycast. The ground query masks the cast itself, while the other two take the
 * nearest hit and then look at its query flags. mCamera must be set before any of them is called.
 */
#include "MouseActions.h"

#include "Flags.h"
#include "MyMovableObject.h"
#include "MyRaycast.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <stdexcept>

namespace Ogre {

namespace {

// The three nearest bounding-box hits are refined to triangles.
const int PICK_MAX_HITS = 2;

} // namespace

MouseActions::MouseActions() : mCamera(nullptr), mSceneMgr(nullptr) {}

Ray MouseActions::getFromCameraRay(OIS::MouseEvent arg)
{
    RenderWindow* window = Root::getSingleton().getAutoCreatedWindow();
    // Scaled to 0..1 as the camera expects: x = 400 in a window 800 wide gives 0.5. Casting first
    // avoids integer division.
    const Real x = Real(arg.state.X.abs) / Real(window->getWidth());
    const Real y = Real(arg.state.Y.abs) / Real(window->getHeight());
    return mCamera->getCameraToViewportRay(x, y);
}

bool MouseActions::getMouseHitPointGround(OIS::MouseEvent arg, Vector3& hp)
{
    MyRaycast caster(PICK_MAX_HITS);
    caster.setRayMask(Flags::GROUND_OBJ);
    return caster.raycastFromPoint(getFromCameraRay(arg), hp);
}

bool MouseActions::mouseOverGround(OIS::MouseEvent arg, Vector3& hp)
{
    MyRaycast caster(PICK_MAX_HITS);
    Entity* entity = nullptr;
    if (!caster.raycastFromPoint(getFromCameraRay(arg), hp, entity))
        return false;
    return entity->getQueryFlags() == Flags::GROUND_OBJ;
}

MyMovableObject* MouseActions::getObjectHitObject(OIS::MouseEvent arg, Vector3& hp)
{
    MyRaycast caster(PICK_MAX_HITS);
    Entity* entity = nullptr;
    // The entity is read just after a successful cast, since it stays null otherwise.
    if (caster.raycastFromPoint(getFromCameraRay(arg), hp, entity) &&
        entity->getQueryFlags() != Flags::GROUND_OBJ)
        return MyMovableObject::from(entity);
    throw std::runtime_error("Thers no object to return");
}

} // namespace Ogre
