#include "AppFixture.h"

#include "DesktopMouse.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <X11/Xlib.h>

#include <thread>
#include <vector>

namespace {

// Records what the mouse reports, in place of the application's handlers.
class RecordingListener : public OIS::MouseListener {
public:
    struct Move { int x, y, dx, dy; };
    bool mouseMoved(const OIS::MouseEvent& e) override
    {
        moves.push_back({e.state.X.abs, e.state.Y.abs, e.state.X.rel, e.state.Y.rel});
        return true;
    }
    bool mousePressed(const OIS::MouseEvent& e, OIS::MouseButtonID) override
    {
        presses.push_back({e.state.X.abs, e.state.Y.abs, 0, 0});
        return true;
    }
    bool mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID) override { return true; }
    int turnX() const { int sum = 0; for (const Move& m : moves) sum += m.dx; return sum; }
    int turnY() const { int sum = 0; for (const Move& m : moves) sum += m.dy; return sum; }
    std::vector<Move> moves;
    std::vector<Move> presses;
};

class DesktopInputTest : public StartedApp {
protected:
    unsigned long window() const
    {
        unsigned long id = 0;
        app_->mWindow->getCustomAttribute("WINDOW", &id);
        return id;
    }
    // The pointer placed anywhere on the screen, as a tool or a tablet puts it.
    void screenPoint(int x, int y) { xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)); }
    void windowPoint(int x, int y)
    {
        xdotool("mousemove --window " + std::to_string(window()) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    const OIS::MouseState& mouse() const { return app_->mMouse->getMouseState(); }
};

TEST_F(DesktopInputTest, AnotherProgramCanGrabThePointerAndTheKeyboard)
{
    xdotool("windowfocus --sync " + std::to_string(window()));
    windowPoint(500, 400);
    captureInput();
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window root = DefaultRootWindow(other);
    EXPECT_EQ(XGrabPointer(other, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    EXPECT_EQ(XGrabKeyboard(other, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XUngrabPointer(other, CurrentTime);
    XUngrabKeyboard(other, CurrentTime);
    XCloseDisplay(other);

    // With the focus on its window the keyboard still reaches the editor.
    xdotool("keydown x");
    captureInput();
    EXPECT_TRUE(app_->mKeyboard->isKeyDown(OIS::KC_X));
    xdotool("keyup x");
    captureInput();
    EXPECT_FALSE(app_->mKeyboard->isKeyDown(OIS::KC_X));
}

TEST_F(DesktopInputTest, ThePointerIsWhereTheSystemPointerIsAfterLeavingAndJumping)
{
    RecordingListener recorder;
    app_->mMouse->setEventCallback(&recorder);
    struct Step { bool outsideFirst; int x, y; };
    // Inside moves, a jump from the screen's far corner, a return at the opposite edge.
    const Step steps[] = {{false, 500, 400}, {false, 510, 405}, {true, 40, 700}, {true, 1000, 20}, {false, 3, 3}};
    for (const Step& s : steps) {
        if (s.outsideFirst) {
            screenPoint(1270, 1015);
            captureInput();
        }
        windowPoint(s.x, s.y);
        captureInput();
        EXPECT_EQ(mouse().X.abs, s.x) << s.x << "," << s.y;
        EXPECT_EQ(mouse().Y.abs, s.y) << s.x << "," << s.y;
    }
    // A click lands where the pointer is.
    windowPoint(600, 300);
    xdotool("click 3");
    captureInput();
    ASSERT_EQ(recorder.presses.size(), 1u);
    EXPECT_EQ(recorder.presses[0].x, 600);
    EXPECT_EQ(recorder.presses[0].y, 300);
    app_->mMouse->setEventCallback(app_.get());
}

TEST_F(DesktopInputTest, TurningStopsOutsideAndResumesWithoutAJump)
{
    RecordingListener recorder;
    windowPoint(500, 400);
    captureInput();
    app_->mMouse->setEventCallback(&recorder);

    windowPoint(530, 390);
    captureInput();
    EXPECT_EQ(recorder.turnX(), 30);
    EXPECT_EQ(recorder.turnY(), -10);

    // Out of the window and back in at another place: the re-entry itself turns nothing...
    recorder.moves.clear();
    screenPoint(1270, 1015);
    captureInput();
    screenPoint(1200, 900);
    captureInput();
    windowPoint(100, 100);
    captureInput();
    EXPECT_EQ(recorder.turnX(), 0);
    EXPECT_EQ(recorder.turnY(), 0);
    // ...and the first motion after it turns by that motion only.
    windowPoint(105, 103);
    captureInput();
    EXPECT_EQ(recorder.turnX(), 5);
    EXPECT_EQ(recorder.turnY(), 3);
    app_->mMouse->setEventCallback(app_.get());
}

TEST_F(DesktopInputTest, AResizedWindowKeepsThePointerAndPickingRight)
{
    // Resized from outside, as a window manager does it.
    xdotool("windowsize --sync " + std::to_string(window()) + " 800 600");
    for (int i = 0; i < 50 && app_->mWindow->getWidth() != 800; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        OgreBites::WindowEventUtilities::messagePump();
    }
    app_->mRoot->renderOneFrame();
    ASSERT_EQ(app_->mWindow->getWidth(), 800u);
    ASSERT_EQ(app_->mWindow->getHeight(), 600u);
    EXPECT_EQ(mouse().width, 800);
    EXPECT_EQ(mouse().height, 600);
    EXPECT_FLOAT_EQ(app_->mCamera->getAspectRatio(), 800.0f / 600.0f);

    // The bottom-right corner of the smaller window is a pixel inside it, and the ray under a
    // point goes through the same place of the view as at the old size.
    windowPoint(799, 599);
    captureInput();
    EXPECT_EQ(mouse().X.abs, 799);
    EXPECT_EQ(mouse().Y.abs, 599);
    // Picking: the ground point under the pointer is drawn at the pointer's pixel.
    windowPoint(420, 400);
    captureInput();
    Ogre::Vector3 hit;
    ASSERT_TRUE(app_->getMouseHitPointGround(OIS::MouseEvent(app_->mMouse, mouse()), hit));
    const Ogre::Vector3 clip = app_->mCamera->getProjectionMatrix() * (app_->mCamera->getViewMatrix() * hit);
    EXPECT_NEAR((clip.x + 1) / 2 * 800, 420, 1.0);
    EXPECT_NEAR((1 - clip.y) / 2 * 600, 400, 1.0);
}

} // namespace
