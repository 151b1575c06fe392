/*
 * Loads the loading picture from its layout once, then swaps it with the mouse pointer: show()
 * hides the pointer and hide() brings it back.
 */
#include "LoadScreen.h"

#include <MyGUI.h>

namespace Ogre {

LoadScreen::LoadScreen(MyGUI::Gui* gui)
{
    MyGUI::LayoutManager::getInstance().loadLayout("loading.layout");
    image = gui->findWidget<MyGUI::ImageBox>("loading");
}

void LoadScreen::show()
{
    MyGUI::PointerManager::getInstance().setVisible(false);
    image->setVisible(true);
}

void LoadScreen::hide()
{
    MyGUI::PointerManager::getInstance().setVisible(true);
    image->setVisible(false);
}

} // namespace Ogre
