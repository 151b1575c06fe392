#pragma once

#include "BaseApplication.h"

// The application class the program runs.
class TutorialApplication : public Ogre::BaseApplication {
};
