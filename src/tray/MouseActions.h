#pragma once

#include "DataConnect.h"

namespace Ogre {

class Camera;
class SceneManager;

// Mouse-to-world questions of the input handlers. Holds the camera and scene manager that the
// application shares with it.
class MouseActions : public DataConnect {
public:
    MouseActions();

    Camera* mCamera;
    SceneManager* mSceneMgr;
};

} // namespace Ogre
