#pragma once

#include <OIS.h>

struct _XDisplay;
union _XEvent;

// The editor's mouse on an X11 desktop: an OIS mouse that leaves the pointer to the user. It never
// grabs or warps the pointer; positions are the X events' own window coordinates (clipped to the
// state's width and height), so the drawn pointer and every click are where the system pointer is,
// whatever happened while it was outside the window. Relative motion, which turns the camera, is
// counted only between motions inside the window: leaving stops it, and the first motion after
// coming back is measured from where the pointer entered. The system pointer is hidden over the
// window, where the GUI draws its own.
class DesktopMouse : public OIS::Mouse {
public:
    // Vendor name under which DesktopMouseFactory offers this mouse.
    static const char* const VENDOR;

    DesktopMouse(OIS::InputManager* creator, bool buffered, unsigned long window);
    ~DesktopMouse() override;

    DesktopMouse(const DesktopMouse&) = delete;
    DesktopMouse& operator=(const DesktopMouse&) = delete;

    void setBuffered(bool buffered) override;
    // Reads the X events queued since the last capture; in buffered mode calls the listener for
    // each: one mouseMoved for the motion before each button event and one for the rest.
    void capture() override;
    OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }
    // Opens the mouse's own X connection, selects the window's pointer events, reads where the
    // pointer is and hides the system pointer over the window.
    void _initialize() override;

    // Whether the pointer was inside the window at the last event read.
    bool pointerInside() const { return mInside; }

private:
    void handle(const _XEvent& event, bool& moved);
    void moveTo(int x, int y);
    void setPosition(int x, int y);
    void fireMoved();
    void fireButton(unsigned int xButton, bool pressed);

    _XDisplay* mDisplay;
    unsigned long mWindow;
    unsigned long mBlankCursor;
    bool mInside;
    // Window coordinates of the last event, unclipped: relative motion is measured from here.
    int mLastX;
    int mLastY;
};
