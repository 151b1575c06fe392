/*
 * Numbers property windows in the order they were shown, and deletes a group either as an undoable
 * history entry or directly.
 */
#include "InfoWindow.h"

#include "EditHistory.h"
#include "GroupPresenceEdit.h"
#include "MySceneNode.h"

#include <OgreException.h>

#include <iostream>
#include <memory>

namespace Gui {

InfoWindow::~InfoWindow() = default;

void InfoWindow::noteShown()
{
    // One counter shared by the windows; incrementing first gives 1 to the first one shown.
    static unsigned long shownCount = 0;
    order = ++shownCount;
}

void InfoWindow::removeGroup(Ogre::MySceneNode* joint, EditHistory* history)
{
    if (history) {
        // The history destroys the group when its entry goes.
        history->record(std::unique_ptr<EditAction>(GroupPresenceEdit::remove("delete " + joint->getName(), joint)));
        // Undo needs the group intact.
        return;
    }
    try {
        joint->destroyAllAttachedMovableObjects();
        joint->destroyAllNodes();
    } catch (const Ogre::Exception& e) {
        std::cout << e.getFullDescription() << std::endl;
    }
}

} // namespace Gui
