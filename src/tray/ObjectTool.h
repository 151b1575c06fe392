#pragma once

#include "MouseActions.h"
#include "NodeTransformEdit.h"

#include <OIS.h>
#include <OgreString.h>

#include <functional>

namespace Ogre {

class SceneNode;
class Stronicowanie;

/** "Edit objects" with the mouse: a left click on the ground moves the 3D pointer there and one
    on an object selects it (its box shown); holding the left button moves the selected group
    over the ground, along x while X is held, up and down while Y is held, and the drag from press
    to release is one history entry; a right click off the ground opens the selection's property
    window, one on the ground drops the selection. Over the ground the group keeps the height
    above the ground it had where it was picked up; a move up or down (Y) changes that height. The pointer is an arrow over the ground and a
    hand over objects and the sky. */
class ObjectTool : public MouseActions {
public:
    ObjectTool(Camera* camera, SceneManager* scene, Stronicowanie* ground, OIS::Keyboard* keyboard);

    // Input of "Edit objects" (the caller calls these only in that mode). A left press with a
    // selection starts its drag. Move: true while a drag holds the left button.
    void mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id);
    bool mouseMoved(const OIS::MouseEvent& arg);
    // The release ends the drag and records it, wherever the button comes up (also over the GUI).
    void endDrag();
    // A click of the mode released over the 3D view (not over the GUI, not the camera's drag).
    void click(const OIS::MouseEvent& arg, OIS::MouseButtonID id);
    bool dragging() const { return mDragNode != nullptr; }
    // The pointer last shown over the 3D view: "arrow" or "hand".
    const String& pointerName() const { return mPointerName; }
    // The selected group moves to the 3D pointer, one history entry ("I").
    void moveToPointer();
    // The selected group's box in the world, or null without a selection in a group.
    const AxisAlignedBox* selectionBox();

    // Opens the property window of a selection in a group (a right click off the ground).
    std::function<void(MyMovableObject*)> onOpenWindow;
    // After a drag or a move to the pointer moved the selection (its window shows the new place).
    std::function<void()> onMoved;

private:
    void showPointer(const String& name);
    // The ground's height at world (x, z) as the finest pages draw it; false off the map.
    bool groundAt(Real x, Real z, Real& y) const;
    // The free drag keeps `node` at its present height above the ground under it.
    void keepClearance(SceneNode* node);

    Stronicowanie* mGround;
    OIS::Keyboard* mKeyboard;
    // The group a drag moves and where it was when the button went down.
    SceneNode* mDragNode;
    NodeTransformEdit::Transform mDragStart;
    // The group whose height above the ground the free drag keeps (null: none known), and that height.
    SceneNode* mClearanceNode;
    Real mClearance;
    // Window position of the last motion or press: the reference of the X and Y drags.
    int mLastX, mLastY;
    String mPointerName;
    AxisAlignedBox mBox;
};

} // namespace Ogre
