#pragma once

#include "BarPress.h"
#include "DataConnect.h"
#include "InfoWindow.h"
#include "NodeTransformEdit.h"

#include <MyGUI.h>

#include <functional>
#include <string>
#include <vector>
#include <OgreQuaternion.h>

namespace Ogre {
class MySceneNode;
}

namespace Gui {

// The object window "w3": the selected object's name and position, and the edits of its whole
// group (the joint node): rotation about one local axis from a base orientation, scale, shadows,
// delete, and the imprint of its top surface into the heightmap (the group itself stays where it
// is, while the ground follower lifts the objects standing there). One press of a bar (a drag of
// its thumb, a click on an arrow) is one history step.
class ObjectInfo : public InfoWindow, public DataConnect {
public:
    explicit ObjectInfo(MyGUI::Gui* gui);

    void setObject(Ogre::MyMovableObject* o) override;
    void showWindow() override;
    void hideWindow() override;
    bool shown() const override;
    // Shows the group as the scene has it now (after an undo or redo): position, shadows, and the
    // bars where they can show its rotation and size; hides the window when the object left the
    // scene.
    void refresh() override;
    // Records the step of a bar press still held.
    void finishEdits() override;

    // The edits. Each changes the scene in one step, so it can be recorded and undone.
    // Orientation = base orientation turned by `angle` about the selected local axis.
    void rotateGroup(Ogre::Degree angle);
    void scaleGroup(Ogre::Real s);
    void setGroupShadows(bool cast);
    void deleteGroup();
    void imprint();

    void w3ScrollDir(MyGUI::ScrollBar* bar, size_t position);
    void w3ScrollSize(MyGUI::ScrollBar* bar, size_t position);
    void w3saveSize(MyGUI::Widget* sender);
    void w3DeleteClick(MyGUI::Widget* sender);
    void w3TestClick(MyGUI::Widget* sender);
    void choseXYZ(MyGUI::Widget* button);
    void w3switchShadow(MyGUI::Widget* button);

    MyGUI::Gui* mGUI;
    MyGUI::Window* wi;
    Ogre::MyMovableObject* obj;
    Ogre::Quaternion qa;
    MyGUI::ScrollBar* w3scr1;
    MyGUI::ScrollBar* w3scr2;
    MyGUI::Button* w3button;
    MyGUI::Button* w3del;
    MyGUI::Button* w3test;
    MyGUI::EditBox* w3edit;
    MyGUI::Button* rx;
    MyGUI::Button* ry;
    MyGUI::Button* rz;
    MyGUI::TextBox* name;
    MyGUI::TextBox* pos;
    MyGUI::Button* shadow;
    float objSize;

private:
    // The shown object's group, or null when nothing is shown.
    Ogre::MySceneNode* joint();
    // Runs a change of the group's transform and records it as one undoable step.
    void recordTransform(const std::string& action, const std::function<void()>& change);
    // A change by a bar: during a held press of the bar it joins the press's step, else it is
    // a step of its own.
    void transformByBar(MyGUI::ScrollBar* bar, const std::string& action, const std::function<void()>& change);
    // Records the step of the press that just ended.
    void pressEnded();
    // The imprint's writing, with the group held still.
    void imprintHeld();
    void showPosition(Ogre::MySceneNode* j);
    // The rotation bar at the group's angle from the base about the chosen axis; a group turned
    // otherwise becomes the new base, with the bar at 0.
    void showRotation(Ogre::MySceneNode* j);
    // The size bar at the group's scale; a scale the bar cannot reach from the base size becomes
    // the new base size.
    void showScale(Ogre::MySceneNode* j);
    // The objects whose shadows the shadow button switches: the object and those on the
    // group's direct child nodes.
    std::vector<Ogre::MovableObject*> shadowObjects();

    BarPress press;
    // The group a held bar press changes, where it was before it and the step's action.
    Ogre::MySceneNode* pressJoint = nullptr;
    NodeTransformEdit::Transform pressStart;
    std::string pressAction;
};

} // namespace Gui
