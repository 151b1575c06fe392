#pragma once

#include <OgrePrerequisites.h>

// Identity of a terrain page: its id ("x:" row "y:" column) and the heightmap sample at its
// low-x, low-z corner.
class StronaData {
public:
    StronaData();

    Ogre::String GetId();
    void SetId(Ogre::String id);
    int GetPositionX();
    void SetPositionX(int x);
    int GetPositionY();
    void SetPositionY(int y);

    Ogre::String id;
    int posX;
    int posY;
};
