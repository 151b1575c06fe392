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
    virtual void hideWindow() = 0;
    virtual bool shown() const = 0;
    // Shows the target as the scene has it now (after an undo or redo); a window whose target
    // left the scene is hidden and forgets it.
    virtual void refresh() = 0;
    // Records an edit still in progress (a bar held), before an undo, a redo or closing.
    virtual void finishEdits() = 0;
    // Which of the shown windows was shown last (the greater number); 0 for one never shown.
    unsigned long shownOrder() const { return order; }

protected:
    // Takes a whole group out of the scene: through the history when there is one (the group
    // only leaves the scene, so the delete can be undone), else destroyed at once, an engine
    // error printed on standard output.
    static void removeGroup(Ogre::MySceneNode* joint, EditHistory* history);
    // Called by showWindow: this window is now the last one shown.
    void noteShown();

private:
    unsigned long order = 0;
};

} // namespace Gui
