// Tries to grab the pointer and the keyboard on the root window, as another program (a window
// manager's key binding, a screenshot tool) would, and lets both go at once.
// Prints "pointer: <status> keyboard: <status>"; exit status 0 only when both grabs succeeded.
#include <X11/Xlib.h>

#include <cstdio>

namespace {

const char* statusName(int status)
{
    switch (status) {
    case GrabSuccess: return "success";
    case AlreadyGrabbed: return "already-grabbed";
    case GrabInvalidTime: return "invalid-time";
    case GrabNotViewable: return "not-viewable";
    case GrabFrozen: return "frozen";
    default: return "unknown";
    }
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xgrab: cannot open the X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const int pointer = XGrabPointer(display, root, False, ButtonPressMask | PointerMotionMask, GrabModeAsync,
                                     GrabModeAsync, None, None, CurrentTime);
    const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (pointer == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    if (keyboard == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
    std::printf("pointer: %s keyboard: %s\n", statusName(pointer), statusName(keyboard));
    return pointer == GrabSuccess && keyboard == GrabSuccess ? 0 : 1;
}
