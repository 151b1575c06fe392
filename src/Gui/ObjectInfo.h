#pragma once

#include "DataConnect.h"
#include "InfoWindow.h"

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
// delete, and the imprint of its top surface into the heightmap.
class ObjectInfo : public InfoWindow, public DataConnect {
public:
    explicit ObjectInfo(MyGUI::Gui* gui);

    void setObject(Ogre::MyMovableObject* o) override;
    void showWindow() override;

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
    // The objects whose shadows the shadow button switches: the object and those on the
    // group's direct child nodes.
    std::vector<Ogre::MovableObject*> shadowObjects();
};

} // namespace Gui
