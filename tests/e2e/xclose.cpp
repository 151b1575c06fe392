// Asks an X window to close the way a window manager's close button does (WM_DELETE_WINDOW).
// Usage: xclose WINDOW_ID
//        xclose --intern    creates the WM_DELETE_WINDOW atom, as a running window manager has
//                           done on a desktop; the engine only looks the atom up when it starts,
//                           so on a bare X server the close request needs it to exist beforehand.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: xclose WINDOW_ID | --intern\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xclose: cannot open the X display\n");
        return 1;
    }
    if (std::string(argv[1]) == "--intern") {
        XInternAtom(display, "WM_DELETE_WINDOW", False);
        XCloseDisplay(display);
        return 0;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
}
