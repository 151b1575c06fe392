/*
 * Shows the light of the selected group in its window and turns bar, button and edit box input
 * into changes of that light. Accept, save and the shadow button pass their change to recordLight,
 * which compares the light before and after and gives the history an entry only when something
 * differs. A held press of the range bar instead keeps the state from its first change until
 * pressEnded makes one entry of the whole movement. Switching, hiding or deleting ends the held
 * press first, so that its step is stored while its light is still known.
 */
#include "LightInfo.h"

#include "ColourPanel.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "LightEdit.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"

#include <OgreLight.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

namespace Gui {

namespace {

// The largest range the bar can be given (a typed range beyond it still reaches the light).
const double LARGEST_BAR_RANGE = 1e9;

} // namespace

// The layout with "w4" must be loaded before this runs, because findWidget throws by default when
// a name is missing. The delegates and the press callback hold this pointer, so the object must
// not move or die while they can still fire.
LightInfo::LightInfo(MyGUI::Gui* gui, ColourPanel* panel)
    : mGUI(gui), obj(nullptr), light(nullptr), cp(panel), press([this] { pressEnded(); })
{
    wi = mGUI->findWidget<MyGUI::Window>("w4");
    mGUI->findWidget<MyGUI::Button>("w4/diffuse")->eventMouseButtonClick += MyGUI::newDelegate(this, &LightInfo::hitDiffuse);
    mGUI->findWidget<MyGUI::Button>("w4/specular")->eventMouseButtonClick += MyGUI::newDelegate(this, &LightInfo::hitSpecular);
    mGUI->findWidget<MyGUI::Button>("w4/delete")->eventMouseButtonClick += MyGUI::newDelegate(this, &LightInfo::hitDelete);
    mGUI->findWidget<MyGUI::Button>("w4/accept")->eventMouseButtonClick += MyGUI::newDelegate(this, &LightInfo::hitAccept);
    mGUI->findWidget<MyGUI::Button>("w4/close")->eventMouseButtonClick += MyGUI::newDelegate(this, &LightInfo::hitClose);
    mGUI->findWidget<MyGUI::Button>("w4/save")->eventMouseButtonClick += MyGUI::newDelegate(this, &LightInfo::hitSave);
    scroll = mGUI->findWidget<MyGUI::ScrollBar>("w4/scroll");
    scroll->eventScrollChangePosition += MyGUI::newDelegate(this, &LightInfo::scrollBar);
    range = mGUI->findWidget<MyGUI::TextBox>("w4/pos");
    cast = mGUI->findWidget<MyGUI::Button>("w4/cast");
    cast->eventMouseButtonClick += MyGUI::newDelegate(this, &LightInfo::hitSwitchCast);
    edit = mGUI->findWidget<MyGUI::EditBox>("w4/edit");
    lin = mGUI->findWidget<MyGUI::EditBox>("w4/lin");
    qu = mGUI->findWidget<MyGUI::EditBox>("w4/qu");
}

void LightInfo::setObject(Ogre::MyMovableObject* o)
{
    if (!o)
        return;
    // A held press belongs to the light selected so far, so it is closed before obj and light
    // change.
    press.end();
    obj = o;
    Ogre::MySceneNode* j = o->getJointNode();
    if (!j)
        return;
    for (Ogre::MovableObject* attached : j->getAttachedObjects()) {
        if (attached->getMovableType() != "Light")
            continue;
        light = static_cast<Ogre::Light*>(attached);
        cast->setStateSelected(light->getCastShadows());
        showFactors();
        // With recording off, scrollBar skips its press branch and recordLight runs the change
        // without making an entry.
        recording = false;
        scrollBar(scroll, size_t(std::max(0.0f, light->getAttenuationRange())));
        recording = true;
    }
}

void LightInfo::showWindow()
{
    wi->setVisible(true);
    noteShown();
}

void LightInfo::hideWindow()
{
    press.end();
    wi->setVisible(false);
}

bool LightInfo::shown() const { return wi->getVisible(); }

void LightInfo::refresh()
{
    if (!light || !wi->getVisible())
        return;
    // An undo or redo can take the light out of the scene. The pointers here and in the colour
    // panel are then dropped before the window hides.
    if (!light->isInScene()) {
        press.end();
        cp->forgetLight(light);
        light = nullptr;
        obj = nullptr;
        wi->setVisible(false);
        return;
    }
    cast->setStateSelected(light->getCastShadows());
    showFactors();
    showRange(size_t(std::max(0.0f, light->getAttenuationRange())));
}

void LightInfo::finishEdits() { press.end(); }

void LightInfo::showRange(size_t position)
{
    range->setCaption(std::to_string(position));
    // The bar's last position is its range minus 1, so a larger light range is shown at the end
    // while the caption keeps the true number: 500 on a bar of range 300 gives caption 500 and
    // position 299.
    scroll->setScrollPosition(std::min(position, scroll->getScrollRange() - 1));
}

std::string LightInfo::realTostring(Ogre::Real value, int precision)
{
    // Fixed notation keeps small factors readable and lets the boxes be parsed back: for range
    // 10000 the quadratic factor 7.5e-7 becomes "0.000000750" with 9 digits.
    std::ostringstream out;
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(precision);
    out << value;
    return out.str();
}

void LightInfo::showFactors()
{
    lin->setCaption(realTostring(light->getAttenuationLinear(), 9));
    qu->setCaption(realTostring(light->getAttenuationQuadric(), 9));
}

void LightInfo::setAttenuation(Ogre::Real r, Ogre::Real linear, Ogre::Real quadratic)
{
    if (light)
        light->setAttenuation(r, 1.0f, linear, quadratic);
}

void LightInfo::recordLight(const std::string& action, const std::function<void()>& change)
{
    EditHistory* history = getDataConnector()->history;
    if (!light || !history || !recording) {
        change();
        return;
    }
    // Closing a held press first puts its entry ahead of this one and keeps its change out of the
    // state taken as "before".
    press.end();
    const LightEdit::State before = LightEdit::State::of(light);
    change();
    std::unique_ptr<LightEdit> entry(new LightEdit(action + " " + light->getName(), light, before));
    if (!entry->unchanged())
        history->record(std::move(entry));
}

void LightInfo::pressEnded()
{
    // The pointer is taken and cleared at once, so the next press starts with a fresh state and a
    // second call without a new press does nothing.
    Ogre::Light* l = pressLight;
    pressLight = nullptr;
    EditHistory* history = getDataConnector()->history;
    if (!l || !history)
        return;
    std::unique_ptr<LightEdit> entry(new LightEdit("light range " + l->getName(), l, pressStart));
    if (!entry->unchanged())
        history->record(std::move(entry));
}

// For range 100 the factors are 4.5 / 100 = 0.045 linear and 75 / 10000 = 0.0075 quadratic.
void LightInfo::setLightRange(Ogre::Real r)
{
    // Range 0 lights nothing; its factors would be infinite and a save would store them.
    if (r <= 0)
        setAttenuation(0, 0, 0);
    else
        setAttenuation(r, 4.5f / r, 75.0f / (r * r));
}

void LightInfo::scrollBar(MyGUI::ScrollBar* bar, size_t position)
{
    if (!light)
        return;
    // Only a user's press with a history present is gathered into one step; other calls go through
    // recordLight, which makes a step of their own or just applies the change.
    if (recording && getDataConnector()->history && press.follows(bar)) {
        // One step for the whole press: the light as it was at its first change.
        if (!pressLight) {
            pressLight = light;
            pressStart = LightEdit::State::of(light);
        }
        setLightRange(Ogre::Real(position));
    } else {
        recordLight("light range", [&] { setLightRange(Ogre::Real(position)); });
    }
    range->setCaption(std::to_string(position));
    showFactors();
    bar->setScrollPosition(position);
}

void LightInfo::hitAccept(MyGUI::Widget*)
{
    if (!light)
        return;
    const Ogre::Real r = Ogre::StringConverter::parseReal(edit->getOnlyText(), 0);
    // The negated comparison also rejects NaN, and text that is no number parses to 0 and is
    // ignored too.
    if (!(r > 0) || !std::isfinite(r))
        return;
    recordLight("light attenuation", [&] {
        setAttenuation(r, Ogre::StringConverter::parseReal(lin->getOnlyText(), 0),
                       Ogre::StringConverter::parseReal(qu->getOnlyText(), 0));
    });
    // Position 0 fits whatever range follows. The new bar range is kept from 1 to
    // LARGEST_BAR_RANGE: a typed 0.5 gives 1, and 2.5e9 gives 1e9.
    scroll->setScrollPosition(0);
    scroll->setScrollRange(size_t(std::max(1.0, std::min(LARGEST_BAR_RANGE, double(r)))));
}

void LightInfo::hitSave(MyGUI::Widget*)
{
    if (!light)
        return;
    // The range comes from the bar here, not from the edit box; a factor that does not parse
    // becomes 0.
    recordLight("light attenuation", [&] {
        setAttenuation(Ogre::Real(scroll->getScrollPosition()), Ogre::StringConverter::parseReal(lin->getOnlyText(), 0),
                       Ogre::StringConverter::parseReal(qu->getOnlyText(), 0));
    });
}

void LightInfo::setLightShadows(bool castShadows)
{
    if (light)
        light->setCastShadows(castShadows);
}

void LightInfo::hitSwitchCast(MyGUI::Widget*)
{
    if (!light)
        return;
    // The button is switched before the change runs, because the change reads the wanted state
    // from it.
    cast->setStateSelected(!cast->getStateSelected());
    recordLight("light shadows", [&] { setLightShadows(cast->getStateSelected()); });
}

void LightInfo::hitDiffuse(MyGUI::Widget*)
{
    if (!light)
        return;
    cp->setDiffuseColour(light);
    cp->show();
}

void LightInfo::hitSpecular(MyGUI::Widget*)
{
    if (!light)
        return;
    cp->setSpecularColour(light);
    cp->show();
}

void LightInfo::deleteGroup()
{
    if (!obj)
        return;
    // The press is ended and the joint node read while light and obj are still set; once they are
    // cleared, neither could be reached from here.
    press.end();
    Ogre::MySceneNode* j = obj->getJointNode();
    // The light dies with its group: neither this window nor the colour panel may keep it.
    cp->forgetLight(light);
    light = nullptr;
    obj = nullptr;
    getDataConnector()->setMovNull();
    if (j)
        removeGroup(j, getDataConnector()->history);
}

void LightInfo::hitDelete(MyGUI::Widget*)
{
    deleteGroup();
    hideWindow();
}

void LightInfo::hitClose(MyGUI::Widget*)
{
    press.end();
    wi->setVisibleSmooth(false);
}

} // namespace Gui
