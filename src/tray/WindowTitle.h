#pragma once

#include <string>

namespace Ogre {
class RenderWindow;
}

/** The editor window's title: the world's name and the program's, with a '*' in front while the
    world has unsaved edits ("*valley - World Editor"). Set on the X window itself (its name and
    the desktop's UTF-8 name), which the engine names only once when it opens it. */
class WindowTitle {
public:
    static const char* const PROGRAM;

    explicit WindowTitle(Ogre::RenderWindow* window);
    ~WindowTitle();
    WindowTitle(const WindowTitle&) = delete;
    WindowTitle& operator=(const WindowTitle&) = delete;

    // The title for `world` and whether it has unsaved edits.
    static std::string text(const std::string& world, bool unsaved);
    // Shows that title; nothing is sent when it is the one shown.
    void show(const std::string& world, bool unsaved);
    // The title last shown (empty before the first).
    const std::string& shown() const { return current; }

private:
    Ogre::RenderWindow* window;
    // The X display connection the title is sent through (opened on first use).
    void* display = nullptr;
    std::string current;
};
