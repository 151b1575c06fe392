#include "BarPress.h"

namespace Gui {

BarPress::BarPress(std::function<void()> ended) : ended(std::move(ended)), gui(MyGUI::Gui::getInstancePtr())
{
    if (gui)
        gui->eventFrameStart += MyGUI::newDelegate(this, &BarPress::frameStarted);
}

BarPress::~BarPress()
{
    // Nothing is recorded any more; neither the release nor a frame may reach a destroyed object.
    if (pressed)
        pressed->eventMouseButtonReleased -= MyGUI::newDelegate(this, &BarPress::released);
    if (gui && MyGUI::Gui::getInstancePtr() == gui)
        gui->eventFrameStart -= MyGUI::newDelegate(this, &BarPress::frameStarted);
}

MyGUI::Widget* BarPress::heldPart(MyGUI::ScrollBar* bar)
{
    // While a button is held, MyGUI keeps the mouse focus on the widget it went down on: one of
    // the bar's parts (thumb, arrows, track) or the bar itself.
    MyGUI::InputManager* input = MyGUI::InputManager::getInstancePtr();
    if (!input || !input->isCaptureMouse())
        return nullptr;
    MyGUI::Widget* focus = input->getMouseFocusWidget();
    for (MyGUI::Widget* w = focus; w; w = w->getParent()) {
        if (w == bar)
            return focus;
    }
    return nullptr;
}

bool BarPress::follows(MyGUI::ScrollBar* changed)
{
    MyGUI::Widget* part = heldPart(changed);
    if (pressed && (changed != bar || part != pressed))
        end();
    if (pressed)
        return true;
    if (!part)
        return false;
    bar = changed;
    pressed = part;
    pressed->eventMouseButtonReleased += MyGUI::newDelegate(this, &BarPress::released);
    return true;
}

void BarPress::released(MyGUI::Widget*, int, int, MyGUI::MouseButton) { end(); }

void BarPress::frameStarted(float)
{
    if (pressed && heldPart(bar) != pressed)
        end();
}

void BarPress::end()
{
    if (!pressed)
        return;
    pressed->eventMouseButtonReleased -= MyGUI::newDelegate(this, &BarPress::released);
    pressed = nullptr;
    bar = nullptr;
    if (ended)
        ended();
}

} // namespace Gui
