#pragma once

#include "DataConnect.h"

#include <OIS.h>
#include <OgreRay.h>
#include <OgreVector.h>

namespace Ogre {

class Camera;
class SceneManager;
class MyMovableObject;

// Mouse-to-world questions of the input handlers. Holds the camera and scene manager that the
// application shares with it. Every answer is polygon-exact and casts afresh.
class MouseActions : public DataConnect {
public:
    MouseActions();

    // The camera's ray through the mouse position; (0, 0) is the window's top-left corner.
    Ray getFromCameraRay(OIS::MouseEvent arg);
    // Nearest point on the ground under the mouse; objects standing on it do not hide it.
    // On false hp is untouched.
    bool getMouseHitPointGround(OIS::MouseEvent arg, Vector3& hp);
    // True when the nearest thing under the mouse is ground (query flags exactly GROUND_OBJ).
    // hp is the nearest hit of any kind; untouched when nothing was hit.
    bool mouseOverGround(OIS::MouseEvent arg, Vector3& hp);
    // The nearest object under the mouse that is not ground. Throws std::runtime_error
    // "Thers no object to return" when there is none.
    MyMovableObject* getObjectHitObject(OIS::MouseEvent arg, Vector3& hp);

    Camera* mCamera;
    SceneManager* mSceneMgr;
};

} // namespace Ogre
