#pragma once

#include <OISMouse.h>

#include <list>

namespace testsupport {

// OIS mouse events at positions of a window of a given size. An event refers to its state, which
// must outlive it: every state is kept as long as this object.
class MouseEvents {
public:
    MouseEvents(int width, int height) : width_(width), height_(height) {}
    // `device` is the event's source, as OIS names it.
    OIS::MouseEvent at(int x, int y, bool leftDown = false, OIS::Object* device = nullptr);

private:
    int width_;
    int height_;
    std::list<OIS::MouseState> states_;
};

} // namespace testsupport
