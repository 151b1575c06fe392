#pragma once

#include "DataConnect.h"
#include "InfoWindow.h"

#include <MyGUI.h>

#include <functional>
#include <string>
#include <OgrePrerequisites.h>

#include <string>

namespace Ogre {
class Light;
class MySceneNode;
}

namespace Gui {

class ColourPanel;

// The light window "w4": the light on the selected group's joint node: its colours (through the
// colour panel), range and attenuation, shadows; and the delete of the whole light group.
class LightInfo : public InfoWindow, public DataConnect {
public:
    LightInfo(MyGUI::Gui* gui, ColourPanel* panel);

    void setObject(Ogre::MyMovableObject* o) override;
    void showWindow() override;

    // The edits. Each changes the scene in one step, so it can be recorded and undone.
    // The standard attenuation for range R: constant 1, linear 4.5 / R, quadratic 75 / R^2.
    void setLightRange(Ogre::Real range);
    // Range with constant 1 and the given linear and quadratic factors.
    void setAttenuation(Ogre::Real range, Ogre::Real linear, Ogre::Real quadratic);
    void setLightShadows(bool cast);
    void deleteGroup();

    // `value` in fixed notation with `precision` digits after the point.
    std::string realTostring(Ogre::Real value, int precision);

    void hitDiffuse(MyGUI::Widget* sender);
    void hitSpecular(MyGUI::Widget* sender);
    void hitDelete(MyGUI::Widget* sender);
    void hitAccept(MyGUI::Widget* sender);
    void hitClose(MyGUI::Widget* sender);
    void hitSave(MyGUI::Widget* sender);
    void scrollBar(MyGUI::ScrollBar* bar, size_t position);
    void hitSwitchCast(MyGUI::Widget* sender);

    MyGUI::Gui* mGUI;
    MyGUI::Window* wi;
    Ogre::MyMovableObject* obj;
    Ogre::Light* light;
    ColourPanel* cp;
    MyGUI::ScrollBar* scroll;
    MyGUI::TextBox* range;
    MyGUI::EditBox* edit;
    MyGUI::Button* cast;
    MyGUI::EditBox* lin;
    MyGUI::EditBox* qu;

private:
    void showFactors();
    // Runs a change of the light and records it as one undoable step.
    void recordLight(const std::string& action, const std::function<void()>& change);
    // False while selecting a light re-applies its standard attenuation: that is no user edit.
    bool recording = true;
};

} // namespace Gui
