#pragma once

namespace Ogre {
class MyMovableObject;
class MySceneNode;
} // namespace Ogre

class EditHistory;

namespace Gui {

// A property window for the selected object: the object window or the light window. The main
// interface picks one by the kind of the selection's group and hands it the selection.
class InfoWindow {
public:
    virtual ~InfoWindow();
    // Shows the object's properties and makes it the target of the window's edits.
    virtual void setObject(Ogre::MyMovableObject* o) = 0;
    virtual void showWindow() = 0;

protected:
    // Takes a whole group out of the scene: through the history when there is one (the group
    // only leaves the scene, so the delete can be undone), else destroyed at once, an engine
    // error printed on standard output.
    static void removeGroup(Ogre::MySceneNode* joint, EditHistory* history);
};

} // namespace Gui
