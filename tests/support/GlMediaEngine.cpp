/*
 * Starts the GL fixture, then registers all media locations before the groups are initialised.
 */
#include "GlMediaEngine.h"

namespace testsupport {

void GlMediaEngine::SetUp()
{
    GlEngine::SetUp();
    if (HasFatalFailure())
        return;
    addProjectMedia();
    addMedia();
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
}

} // namespace testsupport
