/*
 * Feeds key, mouse and frame events to the started application and checks what they change:
 * panels, camera, selection, a dragged node, statistics, a screenshot and the ground pages. Most
 * events are built by hand and passed straight to the handlers, so a press made this way does not
 * make the key count as held on the keyboard device. Where a held key matters, xdotool sends a
 * real one and captureInput() must follow before the next handler call. The tests steer the
 * handlers through DataConnector, whose freeMode selects the mode and whose mouseHitPos is the
 * reference point of a drag. Frame times are passed in, so seconds of running time need no
 * waiting.
 */
#include "AppFixture.h"

#include "ColourPanel.h"
#include "DataConnector.h"
#include "Interface.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"
#include "SdkCameraMan.h"
#include "Stronicowanie.h"
#include "ViewportCamera.h"

#include <MyGUI.h>

#include <filesystem>
#include <regex>

namespace {

class InputDispatchTest : public StartedApp {
protected:
    bool press(OIS::KeyCode key)
    {
        return app_->keyPressed(OIS::KeyEvent(app_->mKeyboard, key, 0));
    }
    bool release(OIS::KeyCode key)
    {
        return app_->keyReleased(OIS::KeyEvent(app_->mKeyboard, key, 0));
    }
    // A mouse move to (x, y) over the 3D view with a relative move of (dx, dy).
    bool moveMouse(int x, int y, int dx, int dy, bool leftDown = false)
    {
        // The state starts fresh on each call, so nothing carries over from an earlier move except
        // what the application itself remembers. The relative move is given apart from the
        // position and need not agree with it.
        OIS::MouseState state;
        state.width = 1024;
        state.height = 768;
        state.X.abs = x;
        state.Y.abs = y;
        state.X.rel = dx;
        state.Y.rel = dy;
        // Buttons are a bit mask in which bit 0 is the left one.
        state.buttons = leftDown ? 1 : 0;
        return app_->mouseMoved(OIS::MouseEvent(app_->mMouse, state));
    }
    DataConnector* data() { return app_->getDataConnector(); }
};

// One Escape does one thing: with the colour panel open it only hides it and frames go on. The
// second sets mShutDown, and frameRenderingQueued() then returns false, which is how an Ogre frame
// listener ends the render loop.
TEST_F(InputDispatchTest, EscapeClosesTheOpenPanelFirstThenEndsTheNextFrame)
{
    EXPECT_TRUE(app_->frameRenderingQueued(frame(0.016f)));
    app_->inter->clickShowPanelColor(nullptr);
    ASSERT_TRUE(app_->inter->cp->shown());
    press(OIS::KC_ESCAPE);
    EXPECT_FALSE(app_->inter->cp->shown());
    EXPECT_FALSE(app_->mShutDown);
    EXPECT_TRUE(app_->frameRenderingQueued(frame(0.016f)));
    press(OIS::KC_ESCAPE);
    EXPECT_TRUE(app_->mShutDown);
    EXPECT_FALSE(app_->frameRenderingQueued(frame(0.016f)));
}

TEST_F(InputDispatchTest, PolygonModeCyclesAlsoWithThePointerOverTheGui)
{
    // The real pointer over the menu bar: the key is offered to the GUI first.
    pointTo(40, 10);
    Ogre::Camera* camera = app_->mCamera;
    ASSERT_EQ(camera->getPolygonMode(), Ogre::PM_SOLID);
    const Ogre::PolygonMode expected[] = {Ogre::PM_WIREFRAME, Ogre::PM_POINTS, Ogre::PM_SOLID};
    // Three presses from solid go through wireframe and points and back to solid, so the last case
    // also proves that the cycle closes.
    for (Ogre::PolygonMode mode : expected) {
        press(OIS::KC_R);
        release(OIS::KC_R);
        EXPECT_EQ(camera->getPolygonMode(), mode);
    }
}

TEST_F(InputDispatchTest, MovementKeysReachTheCameraOnlyInEditModes)
{
    struct Case { unsigned mode; bool reaches; };
    for (Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, true}}) {
        data()->freeMode = c.mode;
        press(OIS::KC_W);
        EXPECT_EQ(app_->mCameraMan->mGoingForward, c.reaches) << "mode " << c.mode;
        // The release is sent in the same mode as the press, so each case starts with the forward
        // flag cleared.
        release(OIS::KC_W);
        EXPECT_FALSE(app_->mCameraMan->mGoingForward) << "mode " << c.mode;
    }
    // A key held while switching to walk mode stays held for the camera.
    data()->freeMode = 2;
    press(OIS::KC_S);
    data()->freeMode = 1;
    release(OIS::KC_S);
    EXPECT_TRUE(app_->mCameraMan->mGoingBack);
}

TEST_F(InputDispatchTest, DeselectAndHideKeys)
{
    auto* node = new Ogre::MySceneNode(app_->mSceneMgr);
    app_->mSceneMgr->getRootSceneNode()->addChild(node);
    Ogre::Entity* entity = app_->mSceneMgr->createEntity("crate", "crate.mesh");
    node->attachObject(entity);
    // Selecting the entity first gives the C key something to clear; afterwards the entity must
    // still exist, since deselecting is not deleting.
    data()->setMov(Ogre::MyMovableObject::from(entity));
    press(OIS::KC_C);
    EXPECT_EQ(data()->getMov(), nullptr);
    EXPECT_TRUE(app_->mSceneMgr->hasEntity("crate"));

    MyGUI::Widget* pop = app_->mGUI->findWidgetT("pop");
    MyGUI::Widget* tools = app_->mGUI->findWidgetT("w1");
    // The starting visibility is remembered rather than assumed: the first H must flip each
    // widget, the second must restore it.
    const bool popVisible = pop->getVisible();
    const bool toolsVisible = tools->getVisible();
    press(OIS::KC_H);
    EXPECT_NE(pop->getVisible(), popVisible);
    EXPECT_NE(tools->getVisible(), toolsVisible);
    press(OIS::KC_H);
    EXPECT_EQ(pop->getVisible(), popVisible);
    EXPECT_EQ(tools->getVisible(), toolsVisible);
}

TEST_F(InputDispatchTest, PrintScreenWritesATimeStampedJpeg)
{
    // A frame is drawn before the key so that the window holds a picture to save.
    app_->frameRenderingQueued(frame(0.016f));
    Ogre::Root::getSingleton().renderOneFrame();
    press(OIS::KC_SYSRQ);
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_->path())) {
        const std::string name = entry.path().filename().string();
        // Only the prefix and the extension are matched, as the rest of the name varies with the
        // time.
        if (name.rfind("screenshot", 0) == 0 && entry.path().extension() == ".jpg") {
            ++shots;
            EXPECT_GT(entry.file_size(), 1000u) << name;
        }
    }
    EXPECT_EQ(shots, 1);
}

TEST_F(InputDispatchTest, StatisticsAtMostEveryTwoSeconds)
{
    app_->oldTime = 0;
    const std::regex format(R"(FPS: [0-9.e+-]+ Tri: [0-9]+)");
    int updates = 0;
    std::string last;
    // Twelve frames of 0.5 s make 6 s, in which only frames 6 and 12 may bring new text.
    for (int n = 1; n <= 12; ++n) {
        app_->frameRenderingQueued(frame(0.5f));
        if (app_->mLastStatistics != last) {
            last = app_->mLastStatistics;
            ++updates;
            EXPECT_TRUE(std::regex_match(last, format)) << last;
            // Time accumulates to 2.5 s before the first update, and again after each one.
            EXPECT_EQ(n % 6, 0) << "update in frame " << n;
        }
    }
    // An update is noticed only by a change of text, so a second one with equal figures goes
    // uncounted; hence at least one, not exactly two.
    EXPECT_GE(updates, 1);
}

TEST_F(InputDispatchTest, ClassicMouseLookByMode)
{
    // The classic camera of editor.cfg: every motion turns the view in the edit modes.
    app_->mViewport->setStyle(ViewportCamera::CLASSIC);
    struct Case { unsigned mode; bool turns; };
    for (Case c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{4, true}}) {
        data()->freeMode = c.mode;
        // A copy, not a reference, because the camera's own orientation changes with the move.
        const Ogre::Quaternion before = app_->mCamera->getOrientation();
        moveMouse(600, 500, 40, 0);
        const bool turned = !before.equals(app_->mCamera->getOrientation(), Ogre::Degree(0.1f));
        EXPECT_EQ(turned, c.turns) << "mode " << c.mode;
    }
    // Holding Left Ctrl swaps the rule: walk mode looks, edit modes do not.
    xdotool("keydown Control_L");
    captureInput();
    for (Case c : {Case{1, true}, Case{2, false}, Case{4, false}}) {
        data()->freeMode = c.mode;
        const Ogre::Quaternion before = app_->mCamera->getOrientation();
        moveMouse(600, 500, 40, 0);
        const bool turned = !before.equals(app_->mCamera->getOrientation(), Ogre::Degree(0.1f));
        EXPECT_EQ(turned, c.turns) << "mode " << c.mode << " with Left Ctrl";
    }
    // Left Ctrl has to be up, and read as up, before the last part, which expects the rule without
    // it.
    xdotool("keyup Control_L");
    captureInput();

    // A jump from over the tool window into the view turns nothing; the motion after it does.
    data()->freeMode = 3;
    // Places the pointer over the tool window with no motion, so that the next event is the one
    // that enters the view.
    moveMouse(100, 200, 0, 0);
    const Ogre::Quaternion before = app_->mCamera->getOrientation();
    moveMouse(600, 500, 500, 300);
    EXPECT_TRUE(before.equals(app_->mCamera->getOrientation(), Ogre::Degree(0.01f)));
    moveMouse(640, 500, 40, 0);
    EXPECT_FALSE(before.equals(app_->mCamera->getOrientation(), Ogre::Degree(0.1f)));
}

// The drag is measured from mouseHitPos, not from the event's relative move, and shifts the joint
// node above the entity's own node. With x held, 630 - 600 adds 30 to x (100 to 130) and the 20
// pixels of height are ignored.
TEST_F(InputDispatchTest, AxisLockedDragMovesOnlyThatCoordinate)
{
    auto* joint = new Ogre::MySceneNode(app_->mSceneMgr);
    joint->setJoint(true);
    app_->mSceneMgr->getRootSceneNode()->addChild(joint);
    joint->setPosition(100, 50, 200);
    Ogre::SceneNode* child = joint->createChildSceneNode();
    Ogre::Entity* entity = app_->mSceneMgr->createEntity("crate", "crate.mesh");
    child->attachObject(entity);
    data()->freeMode = 4;
    data()->setMov(Ogre::MyMovableObject::from(entity));
    data()->mouseHitPos = Ogre::Vector3(600, 500, 0);
    // Key events also tell the GUI where the real pointer is: keep it over the 3D view.
    pointTo(600, 500);

    xdotool("keydown x");
    captureInput();
    EXPECT_FALSE(moveMouse(630, 480, 30, -20, true));
    EXPECT_TRUE(joint->getPosition().positionEquals(Ogre::Vector3(130, 50, 200)));
    EXPECT_FLOAT_EQ(data()->mouseHitPos.x, 630);
    // This release gets no capture of its own; the one after the press of y reads both.
    xdotool("keyup x");

    xdotool("keydown y");
    captureInput();
    // Only x of the reference moved in the first drag, so y still counts from 500. Screen y grows
    // downwards, so 500 - 460 raises the joint by 40, from 50 to 90, although the relative move
    // says 20.
    EXPECT_FALSE(moveMouse(630, 460, 0, -20, true)); // the mouse goes up 40 pixels from 500
    EXPECT_TRUE(joint->getPosition().positionEquals(Ogre::Vector3(130, 90, 200)));
    EXPECT_FLOAT_EQ(data()->mouseHitPos.y, 460);
    xdotool("keyup y");
    captureInput();

    // A release in object mode stores the drag reference.
    OIS::MouseState state;
    state.X.abs = 700;
    state.Y.abs = 600;
    state.Z.abs = 3;
    app_->mouseReleased(OIS::MouseEvent(app_->mMouse, state), OIS::MB_Middle);
    EXPECT_EQ(data()->mouseHitPos, Ogre::Vector3(700, 600, 3));
}

} // namespace

namespace {

// One frame after the camera's leap must be enough to exchange the pages: (-9, -9) and (-5, -9),
// four pages along, are there, while (0, 0), nine pages off on both axes, is gone.
TEST_F(InputDispatchTest, PagesFollowTheCameraEveryFrame)
{
    Ogre::Stronicowanie* ground = app_->st;
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(data()->ground, ground);
    EXPECT_EQ(app_->mSceneMgr->getSceneNode("Kafle"), app_->bigPlain);
    EXPECT_EQ(ground->lista.size(), 69u) << "the start disc around the player's start";
    EXPECT_TRUE(ground->findPlaneOnList(0, 0));

    data()->freeMode = 2;
    app_->mCamera->setPosition(Ogre::Vector3(-9000, 300, -9000));
    EXPECT_TRUE(app_->frameRenderingQueued(frame(0.016f)));
    EXPECT_TRUE(ground->findPlaneOnList(-9, -9));
    EXPECT_TRUE(ground->findPlaneOnList(-5, -9));
    EXPECT_FALSE(ground->findPlaneOnList(0, 0)) << "pages left behind are destroyed";
    // The scene manager is asked as well, since a page could leave the list and its entity still
    // stay in the scene.
    EXPECT_FALSE(app_->mSceneMgr->hasEntity("GroundEntityx:500y:500"));
    // Draws once with the exchanged pages, so that a failure in rendering them shows up here.
    Ogre::Root::getSingleton().renderOneFrame();
}

} // namespace
