/*
 * Turns the X11 pointer events of one window into OIS mouse state and listener calls. _initialize
 * has to run first: it opens the connection that capture reads from, and capture returns at once
 * without it. Each capture zeroes the relative axes, drains the event queue through handle, and
 * reports pending motion just before a button change or once at the end. mState holds the clipped
 * position and the sums of motion, while mLastX and mLastY keep the raw position the next step is
 * measured from.
 */
#include "DesktopMouse.h"

#include <X11/Xlib.h>

#include <algorithm>

const char* const DesktopMouse::VENDOR = "X11 desktop pointer";

namespace {

const long POINTER_EVENTS = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

// One wheel notch, as the input library reports it.
const int WHEEL_STEP = 120;

// Set while the window's pointer events are selected: only one client may select button presses.
bool gSelectFailed = false;
// Stands in for Xlib's default handler, which would end the process on a refused request.
int noteSelectError(Display*, XErrorEvent*)
{
    gSelectFailed = true;
    return 0;
}

} // namespace

DesktopMouse::DesktopMouse(OIS::InputManager* creator, bool buffered, unsigned long window)
    : OIS::Mouse(VENDOR, buffered, 0, creator), mDisplay(nullptr), mWindow(window), mBlankCursor(0),
      mInside(false), mLastX(0), mLastY(0)
{
}

DesktopMouse::~DesktopMouse()
{
    if (!mDisplay)
        return;
    XUndefineCursor(mDisplay, mWindow);
    // Still 0 when _initialize threw after opening the connection.
    if (mBlankCursor)
        XFreeCursor(mDisplay, mBlankCursor);
    XCloseDisplay(mDisplay);
}

void DesktopMouse::setBuffered(bool buffered) { mBuffered = buffered; }

void DesktopMouse::_initialize()
{
    if (mDisplay)
        return;
    mState.clear();
    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay)
        OIS_EXCEPT(OIS::E_General, "DesktopMouse: cannot open the X display");

    gSelectFailed = false;
    // The first sync delivers errors of earlier requests to the previous handler. The second,
    // after XSelectInput, waits until the server has answered, so a refusal arrives while
    // noteSelectError is still installed.
    XSync(mDisplay, False);
    XErrorHandler previous = XSetErrorHandler(noteSelectError);
    XSelectInput(mDisplay, mWindow, POINTER_EVENTS);
    XSync(mDisplay, False);
    XSetErrorHandler(previous);
    if (gSelectFailed)
        OIS_EXCEPT(OIS::E_General, "DesktopMouse: another client already takes the window's mouse buttons");

    // Start where the pointer is, inside the window or not.
    Window root, child;
    int rootX, rootY, x = 0, y = 0;
    unsigned int buttons = 0;
    // False means the pointer is on another screen; mInside then stays false.
    if (XQueryPointer(mDisplay, mWindow, &root, &child, &rootX, &rootY, &x, &y, &buttons)) {
        XWindowAttributes attributes;
        XGetWindowAttributes(mDisplay, mWindow, &attributes);
        mInside = x >= 0 && y >= 0 && x < attributes.width && y < attributes.height;
        // Positions are clipped to the state's size: the window's, until the application sets it.
        mState.width = attributes.width;
        mState.height = attributes.height;
    }
    // Comes after the size is set, because the clipping uses it, and adds no relative motion.
    setPosition(x, y);

    // An all-transparent cursor: over the window only the GUI's pointer shows.
    static char noBits[1] = {0};
    // The same empty bitmap serves as shape and mask, so no pixel is drawn and the colour has no
    // effect.
    Pixmap empty = XCreateBitmapFromData(mDisplay, mWindow, noBits, 1, 1);
    XColor black{};
    mBlankCursor = XCreatePixmapCursor(mDisplay, empty, empty, &black, &black, 0, 0);
    XFreePixmap(mDisplay, empty);
    XDefineCursor(mDisplay, mWindow, mBlankCursor);
    XFlush(mDisplay);
}

void DesktopMouse::setPosition(int x, int y)
{
    mLastX = x;
    mLastY = y;
    // A width of 800 allows 0 to 799, so -5 becomes 0 and 900 becomes 799. The inner max keeps the
    // upper bound from falling below 0, which std::clamp does not permit.
    mState.X.abs = std::clamp(x, 0, std::max(0, mState.width - 1));
    mState.Y.abs = std::clamp(y, 0, std::max(0, mState.height - 1));
}

// Steps add up until they are zeroed: from 100 to 110 and then 115 gives a relative X of 15.
// Outside the window only the position follows.
void DesktopMouse::moveTo(int x, int y)
{
    if (mInside) {
        mState.X.rel += x - mLastX;
        mState.Y.rel += y - mLastY;
    }
    setPosition(x, y);
}

void DesktopMouse::fireMoved()
{
    if (mBuffered && mListener)
        mListener->mouseMoved(OIS::MouseEvent(this, mState));
    // The listener has had this motion, so a second call in the same capture must not repeat it.
    // Unbuffered, the sums stay for the caller to read after capture.
    if (mBuffered)
        mState.X.rel = mState.Y.rel = mState.Z.rel = 0;
}

void DesktopMouse::fireButton(unsigned int xButton, bool pressed)
{
    OIS::MouseButtonID id;
    switch (xButton) {
    case Button1: id = OIS::MB_Left; break;
    case Button2: id = OIS::MB_Middle; break;
    case Button3: id = OIS::MB_Right; break;
    default:
        // X buttons 6 to 10 map to MB_Button3 to MB_Button7, so 8 becomes MB_Button5.
        if (xButton < 6 || xButton > 10)
            return;
        id = OIS::MouseButtonID(OIS::MB_Button3 + int(xButton - 6));
        break;
    }
    // The bit changes before the listener is called, so the event's state already includes this
    // press or release.
    if (pressed)
        mState.buttons |= 1 << id;
    else
        mState.buttons &= ~(1 << id);
    if (mBuffered && mListener) {
        if (pressed)
            mListener->mousePressed(OIS::MouseEvent(this, mState), id);
        else
            mListener->mouseReleased(OIS::MouseEvent(this, mState), id);
    }
}

// On entry and return, moved tells whether motion is waiting to be reported.
void DesktopMouse::handle(const XEvent& event, bool& moved)
{
    switch (event.type) {
    case MotionNotify:
        moveTo(event.xmotion.x, event.xmotion.y);
        moved = true;
        break;
    case EnterNotify:
        mInside = true;
        setPosition(event.xcrossing.x, event.xcrossing.y);
        moved = true;
        break;
    case LeaveNotify:
        // Into a child window the pointer is still over ours.
        if (event.xcrossing.detail == NotifyInferior)
            break;
        mInside = false;
        setPosition(event.xcrossing.x, event.xcrossing.y);
        moved = true;
        break;
    case ButtonPress:
    case ButtonRelease: {
        const bool pressed = event.type == ButtonPress;
        if (event.xbutton.x != mLastX || event.xbutton.y != mLastY) {
            moveTo(event.xbutton.x, event.xbutton.y);
            moved = true;
        }
        if (event.xbutton.button == Button4 || event.xbutton.button == Button5) {
            // A notch arrives as a press and a release; counting the press alone makes it 120, not
            // 240. It is reported as motion, never as a button.
            if (pressed) {
                const int step = event.xbutton.button == Button4 ? WHEEL_STEP : -WHEEL_STEP;
                mState.Z.rel += step;
                mState.Z.abs += step;
                moved = true;
            }
            break;
        }
        // A button event sees the pointer where the button went down or up.
        if (moved) {
            fireMoved();
            moved = false;
        }
        fireButton(event.xbutton.button, pressed);
        break;
    }
    default:
        break;
    }
}

void DesktopMouse::capture()
{
    if (!mDisplay)
        return;
    mState.X.rel = mState.Y.rel = mState.Z.rel = 0;
    bool moved = false;
    // XNextEvent blocks on an empty queue, so XPending is asked first.
    while (XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        handle(event, moved);
    }
    if (moved)
        fireMoved();
}
