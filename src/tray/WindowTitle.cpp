/*
 * Builds the caption and writes it as properties of the engine's window, over an X connection
 * opened here and kept until destruction.
 */
#include "WindowTitle.h"

#include <OgreRenderWindow.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

const char* const WindowTitle::PROGRAM = "World Editor";

WindowTitle::WindowTitle(Ogre::RenderWindow* window) : window(window) {}

WindowTitle::~WindowTitle()
{
    if (display)
        XCloseDisplay(static_cast<Display*>(display));
}

std::string WindowTitle::text(const std::string& world, bool unsaved)
{
    return (unsaved ? "*" : "") + world + " - " + PROGRAM;
}

void WindowTitle::show(const std::string& world, bool unsaved)
{
    const std::string title = text(world, unsaved);
    if (title == current || !window)
        return;
    unsigned long id = 0;
    window->getCustomAttribute("WINDOW", &id);
    if (!id)
        return;
    if (!display)
        display = XOpenDisplay(nullptr);
    if (!display)
        return;
    Display* x = static_cast<Display*>(display);
    XStoreName(x, Window(id), title.c_str());
    // Desktops show the UTF-8 name when there is one.
    const Atom name = XInternAtom(x, "_NET_WM_NAME", False), utf8 = XInternAtom(x, "UTF8_STRING", False);
    // Format 8 makes the length a count of bytes, not characters: "é" counts as 2.
    XChangeProperty(x, Window(id), name, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    int(title.size()));
    // Xlib queues requests, and nothing else here would push them out promptly.
    XFlush(x);
    // Set last, so after an early return for want of a window id or display the next call tries
    // again.
    current = title;
}
