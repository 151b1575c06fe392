#pragma once

#include <MyGUI.h>

namespace Ogre {
class Stronicowanie;
}

namespace Gui {

// The "Ground detail" combo box of the Terrain sheet: "Full" (the default) draws the pages near
// the viewer on every heightmap sample, "Coarse" every page on the 17 x 17 grid. A choice
// rebuilds the listed pages at once.
class GroundDetailChoice {
public:
    GroundDetailChoice(MyGUI::Gui* gui, Ogre::Stronicowanie* pages);

    void choose(MyGUI::ComboBox* sender, size_t index);

private:
    Ogre::Stronicowanie* pages;
};

} // namespace Gui
