/*
 * Centres a dialog by the view's size at the time of the call, shows it and raises it within its
 * layer.
 */
#include "WindowPlacing.h"

#include <MyGUI.h>

namespace Gui {

void WindowPlacing::showCentred(MyGUI::Window* window)
{
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    window->setPosition((view.width - window->getWidth()) / 2, (view.height - window->getHeight()) / 2);
    window->setVisible(true);
    MyGUI::LayerManager::getInstance().upLayerItem(window);
}

} // namespace Gui
