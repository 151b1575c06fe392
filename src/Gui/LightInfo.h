#pragma once

#include "BarPress.h"
#include "DataConnect.h"
#include "InfoWindow.h"
#include "LightEdit.h"

#include <MyGUI.h>

#include <functional>
#include <string>
#include <OgrePrerequisites.h>

namespace Ogre {
class Light;
class MySceneNode;
}

namespace Gui {

class ColourPanel;

// The light window "w4": the light on the selected group's joint node: its colours (through the
// colour panel), range and attenuation, shadows; and the delete of the whole light group. One
// press of the range bar (a drag of its thumb, a click on an arrow) is one history step.
class LightInfo : public InfoWindow, public DataConnect {
public:
    LightInfo(MyGUI::Gui* gui, ColourPanel* panel);

    void setObject(Ogre::MyMovableObject* o) override;
    void showWindow() override;
    void hideWindow() override;
    bool shown() const override;
    // Shows the light as the scene has it now (after an undo or redo): range, factors and
    // shadows, without changing it; hides the window when the light left the scene.
    void refresh() override;
    // Records the step of a bar press still held.
    void finishEdits() override;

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
    void showRange(size_t position);
    // Runs a change of the light and records it as one undoable step.
    void recordLight(const std::string& action, const std::function<void()>& change);
    // Records the step of the range bar's press that just ended.
    void pressEnded();
    // False while selecting a light re-applies its standard attenuation: that is no user edit.
    bool recording = true;

    BarPress press;
    // The light a held press of the range bar changes and its state before the press.
    Ogre::Light* pressLight = nullptr;
    LightEdit::State pressStart;
};

} // namespace Gui
