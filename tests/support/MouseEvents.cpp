/*
 * Builds each mouse event over a stored state; the list never moves its elements as it grows, so
 * earlier events stay valid.
 */
#include "MouseEvents.h"

namespace testsupport {

OIS::MouseEvent MouseEvents::at(int x, int y, bool leftDown, OIS::Object* device)
{
    states_.emplace_back();
    OIS::MouseState& state = states_.back();
    state.width = width_;
    state.height = height_;
    state.X.abs = x;
    state.Y.abs = y;
    state.buttons = leftDown ? 1 : 0;
    return OIS::MouseEvent(device, state);
}

} // namespace testsupport
