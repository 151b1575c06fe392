#pragma once

#include <MyGUI.h>

#include <functional>

namespace Gui {

// Follows one mouse press on a scroll bar (its thumb dragged, an arrow or the track held) so that
// a property window can make all the changes of that press one history step: the window asks at
// each change of a bar whether it comes from a press that is still held, remembers its target's
// state at the first one, and records the step when this object reports that the press ended
// (the pressed part's release, wherever the pointer is then, or the first frame that finds the
// button no longer held, should the release never reach the GUI). Changes without a press (the
// wheel, calls from code) are not followed: each stays a step of its own.
class BarPress {
public:
    // `ended` is called once for each followed press, when it ends.
    explicit BarPress(std::function<void()> ended);
    ~BarPress();

    BarPress(const BarPress&) = delete;
    BarPress& operator=(const BarPress&) = delete;

    // True when a change of `bar` arriving now belongs to a held mouse press on it; the first
    // change of a press starts following it. A press of another bar, or one that ended without a
    // release reaching the bar (the capture dropped), is ended first.
    bool follows(MyGUI::ScrollBar* bar);
    // Ends the followed press now (another edit, an undo, a new selection come first); nothing
    // happens when none is followed.
    void end();
    bool following() const { return pressed != nullptr; }

private:
    void released(MyGUI::Widget* sender, int left, int top, MyGUI::MouseButton id);
    void frameStarted(float seconds);
    // The part of `bar` that holds the mouse now, or null when no press on it is held.
    static MyGUI::Widget* heldPart(MyGUI::ScrollBar* bar);

    std::function<void()> ended;
    MyGUI::Gui* gui;
    MyGUI::ScrollBar* bar = nullptr;
    MyGUI::Widget* pressed = nullptr;
};

} // namespace Gui
