/*
 * Loads the loading picture's layout, switches picture and mouse pointer in opposite directions,
 * and reports each start-up step as caption and log line.
 */
#include "LoadScreen.h"

#include <MyGUI.h>
#include <OgreLogManager.h>
#include <OgreRoot.h>

namespace Ogre {

LoadScreen::LoadScreen(MyGUI::Gui* gui)
{
    MyGUI::LayoutManager::getInstance().loadLayout("loading.layout");
    image = gui->findWidget<MyGUI::ImageBox>("loading");
    text = gui->findWidget<MyGUI::TextBox>("loading/text");
}

void LoadScreen::say(const std::string& step, Root* root)
{
    text->setCaption(step);
    if (LogManager::getSingletonPtr())
        LogManager::getSingleton().logMessage("Start-up: " + step);
    // A frame is drawn by hand so that the new caption appears before the next step runs; without
    // a root or with the picture hidden, only caption and log change.
    if (root && image->getVisible())
        root->renderOneFrame();
}

std::string LoadScreen::said() const { return text->getCaption().asUTF8(); }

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
