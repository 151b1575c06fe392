#include "MouseActions.h"

namespace Ogre {

MouseActions::MouseActions() : mCamera(nullptr), mSceneMgr(nullptr) {}

} // namespace Ogre
