// The edit modes' camera in the started editor, driven by the input handlers: the right button
// looks, the middle one pans, the wheel moves towards the ground under the pointer, F frames the
// selection, Home shows the map; without a button the mouse only points; the camera keeps above
// the ground and near the map.
#include "ViewFixture.h"

#include "MyMovableObject.h"
#include "SdkCameraMan.h"
#include "Stronicowanie.h"
#include "ViewportCamera.h"

#include <MyGUI.h>
#include <OgreEntity.h>

namespace {

using Ogre::Vector3;

// Feeds mouse and key events straight to the editor's handlers and reads the result from the Ogre
// camera. Every test starts from the same view, so the pixel positions in the tests meet the same
// ground.
class ViewportCameraTest : public ViewedApp {
protected:
    void SetUp() override
    {
        ViewedApp::SetUp();
        // A failed assert in the base SetUp only leaves that function; without this check the
        // lines below would run on an editor that did not start.
        if (HasFatalFailure())
            return;
        chooseMode("button1");
        // The view runs along negative Z and down by about 35 degrees: 700 of drop over 1000 of
        // distance.
        lookFrom(Vector3(600, 700, 1500), Vector3(600, 0, 500));
    }
    bool move(int x, int y, int dx, int dy, int wheel = 0, bool leftDown = false)
    {
        OIS::MouseEvent e = at(x, y, leftDown);
        // The event exposes its state as const, so the cast is needed to add the relative motion.
        // The absolute position stays as at() set it; the two are independent here, and a test has
        // to keep them consistent itself.
        auto& state = const_cast<OIS::MouseState&>(e.state);
        state.X.rel = dx;
        state.Y.rel = dy;
        state.Z.rel = wheel;
        return app_->mouseMoved(e);
    }
    bool key(OIS::KeyCode k) { return app_->keyPressed(OIS::KeyEvent(app_->mKeyboard, k, 0)); }
    // Window position of a world point in the 1024 x 768 view.
    Ogre::Vector2 onScreen(const Vector3& p)
    {
        // Multiplying a Vector3 by a projection matrix also divides by w in Ogre, so the result is
        // already in the range -1 to 1 for points in view.
        const Vector3 ndc = app_->mCamera->getProjectionMatrix() * (app_->mCamera->getViewMatrix() * p);
        // The middle (0, 0) becomes (512, 384). Y is turned over because it grows upwards in the
        // projection and downwards in the window.
        return Ogre::Vector2((ndc.x + 1) * 512, (1 - ndc.y) * 384);
    }
    Ogre::Quaternion orientation() { return app_->mCamera->getOrientation(); }
};

TEST_F(ViewportCameraTest, WithoutAButtonTheMouseOnlyPoints)
{
    for (const char* mode : {"button1", "button2", "button3"}) {
        SCOPED_TRACE(mode);
        chooseMode(mode);
        const Ogre::Quaternion before = orientation();
        const Vector3 eye = app_->mCamera->getPosition();
        move(600, 500, 40, 0);
        move(640, 520, 40, 20);
        // With the right button held, the same 40 pixels turn the view 6 degrees, so this
        // tolerance cannot hide a turn.
        EXPECT_TRUE(orientation().equals(before, Ogre::Degree(0.01f)));
        EXPECT_EQ(app_->mCamera->getPosition(), eye);
    }
    // Neither does an object drag turn it with the classic camera, which turns on every motion.
    app_->mViewport->setStyle(ViewportCamera::CLASSIC);
    chooseMode("button3");
    const Ogre::Quaternion before = orientation();
    // The left button is held here, which makes the motion an object drag; the next move has no
    // button and must turn the classic camera.
    move(600, 500, 40, 0, 0, true);
    EXPECT_TRUE(orientation().equals(before, Ogre::Degree(0.01f)));
    move(640, 500, 40, 0);
    EXPECT_FALSE(orientation().equals(before, Ogre::Degree(0.01f))) << "the classic camera turns without a button";
}

TEST_F(ViewportCameraTest, TheRightButtonLooksAndItsDragIsNoClick)
{
    chooseMode("button3");
    Ogre::Entity* crate = crateAt(groundUnder(512, 384));
    // The crate is selected and lies under the press, so a look mistaken for a click would have
    // something to act on.
    data()->setMov(Ogre::MyMovableObject::from(crate));
    const Ogre::Quaternion before = orientation();
    const Vector3 eye = app_->mCamera->getPosition();
    app_->mousePressed(at(512, 384), OIS::MB_Right);
    move(552, 384, 40, 0);
    move(552, 364, 0, -20);
    EXPECT_FALSE(orientation().equals(before, Ogre::Degree(1)));
    EXPECT_EQ(app_->mCamera->getPosition(), eye) << "looking turns the view where it stands";
    // 40 pixels to the right turn it 6 degrees to the right; the view stays upright.
    const Vector3 dirBefore = before * Vector3::NEGATIVE_UNIT_Z, dirAfter = app_->mCamera->getDirection();
    // The angle is zero along negative Z and grows to the left, so a turn to the right makes the
    // difference positive: 40 pixels at 0.15 degrees each are 6. The vertical part of the drag
    // does not enter, as only x and z are used.
    EXPECT_NEAR(Ogre::Math::ATan2(-dirBefore.x, -dirBefore.z).valueDegrees() -
                    Ogre::Math::ATan2(-dirAfter.x, -dirAfter.z).valueDegrees(),
                6, 0.1);
    // A level right vector means the view has no roll.
    EXPECT_NEAR(app_->mCamera->getRight().y, 0, 1e-4);
    // Released over the crate, the look does not open the crate's window.
    app_->mouseReleased(at(552, 364), OIS::MB_Right);
    EXPECT_FALSE(app_->mGUI->findWidget<MyGUI::Window>("w3")->getVisible());
    EXPECT_FALSE(app_->mViewport->looking());
}

TEST_F(ViewportCameraTest, TheMiddleButtonPansWithTheGroundUnderThePointer)
{
    // Taken before the press, since the same pixel shows other ground once the camera has moved.
    const Vector3 held = groundUnder(500, 400);
    const Ogre::Quaternion before = orientation();
    app_->mousePressed(at(500, 400), OIS::MB_Middle);
    move(530, 415, 30, 15);
    move(560, 430, 30, 15);
    app_->mouseReleased(at(560, 430), OIS::MB_Middle);
    EXPECT_TRUE(orientation().equals(before, Ogre::Degree(0.01f)));
    const Ogre::Vector2 now = onScreen(held);
    // Two moves of (30, 15) carry the pointer from (500, 400) to (560, 430), and the held point
    // must have gone with it.
    EXPECT_NEAR(now.x, 560, 1.5);
    EXPECT_NEAR(now.y, 430, 1.5);
}

TEST_F(ViewportCameraTest, TheWheelMovesTowardsTheGroundUnderThePointer)
{
    const Vector3 target = groundUnder(700, 500);
    const float start = target.distance(app_->mCamera->getPosition());
    move(700, 500, 0, 0, 120);
    // A wheel step of 120 leaves 0.85 of the distance: 1000 becomes 850.
    EXPECT_NEAR(target.distance(app_->mCamera->getPosition()), start * 0.85f, 1);
    // The point stays under the pointer; the view keeps its direction.
    const Ogre::Vector2 now = onScreen(target);
    EXPECT_NEAR(now.x, 700, 1);
    EXPECT_NEAR(now.y, 500, 1);
    move(700, 500, 0, 0, -240);
    // Two steps back divide by 0.85 twice, which undoes the first step and adds one more: 850
    // becomes about 1176, or 1000 / 0.85.
    EXPECT_NEAR(target.distance(app_->mCamera->getPosition()), start / 0.85f, 1);
}

TEST_F(ViewportCameraTest, FFramesTheSelectionAndHomeShowsTheMap)
{
    chooseMode("button3");
    // Placed well off the middle, so that framing it needs a real camera move.
    Ogre::Entity* crate = crateAt(groundUnder(150, 650));
    data()->setMov(Ogre::MyMovableObject::from(crate));
    // No frame has been rendered since the crate was made, so its node is updated by hand;
    // otherwise the box could be taken from an old transform.
    crate->getParentSceneNode()->_update(true, false);
    const Ogre::AxisAlignedBox box = crate->getWorldBoundingBox(true);
    key(OIS::KC_F);
    const Ogre::Vector2 middle = onScreen(box.getCenter());
    EXPECT_NEAR(middle.x, 512, 2);
    EXPECT_NEAR(middle.y, 384, 2);
    // It fills the middle: its box spans a good part of the view's height.
    float top = 768, bottom = 0;
    for (const Vector3& corner : box.getAllCorners()) {
        // Window Y grows downwards, so the top is the smallest value. Starting from the opposite
        // edges lets the first corner set both.
        top = std::min(top, onScreen(corner).y);
        bottom = std::max(bottom, onScreen(corner).y);
    }
    // The box has to span between about 230 and 768 pixels of the height.
    EXPECT_GT(bottom - top, 768 * 0.3f);
    EXPECT_LT(bottom - top, 768 * 1.0f);

    key(OIS::KC_HOME);
    // The frame hook also applies the camera's limits, so the view is checked after them.
    app_->frameRenderingQueued(frame(0.016f));
    // Within about 8 degrees of straight down.
    EXPECT_LT(app_->mCamera->getDirection().y, -0.99f) << "from above";
    Ogre::Real minX, maxX, minZ, maxZ;
    app_->st->mapExtent(minX, maxX, minZ, maxZ);
    for (const Vector3& corner : {Vector3(minX, 0, minZ), Vector3(maxX, 0, minZ), Vector3(minX, 0, maxZ), Vector3(maxX, 0, maxZ)}) {
        const Ogre::Vector2 p = onScreen(corner);
        EXPECT_TRUE(p.x >= 0 && p.x <= 1024 && p.y >= 0 && p.y <= 768) << corner << " at " << p;
    }
    // A far clip distance of 0 means an infinite one in Ogre, so it is replaced by a large number
    // before comparing.
    EXPECT_GE(app_->mCamera->getFarClipDistance() == 0 ? 1e9f : app_->mCamera->getFarClipDistance(),
              app_->mCamera->getPosition().y) << "the far clip reaches the ground below";
}

TEST_F(ViewportCameraTest, TheCameraStaysAboveTheGroundAndNearTheMap)
{
    Ogre::Real minX, maxX, minZ, maxZ;
    app_->st->mapExtent(minX, maxX, minZ, maxZ);
    struct Case { const char* what; Vector3 eye; };
    const Case cases[] = {{"under the ground", {600, -500, 500}},
                          {"just above it", {600, 1, 500}},
                          {"far beyond the east edge", {maxX + 50000, 300, 0}},
                          {"far beyond the north-west corner", {minX - 50000, 300, minZ - 50000}},
                          {"far above", {0, 1e7f, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app_->mCamera->setPosition(c.eye);
        app_->frameRenderingQueued(frame(0.016f));
        const Vector3 eye = app_->mCamera->getPosition();
        EXPECT_LE(eye.x, maxX + ViewportCamera::MAP_MARGIN);
        EXPECT_GE(eye.x, minX - ViewportCamera::MAP_MARGIN);
        EXPECT_GE(eye.z, minZ - ViewportCamera::MAP_MARGIN);
        EXPECT_LE(eye.y, app_->mViewport->ceiling());
        Ogre::Real ground;
        // The clearance can only be checked where the map has ground; beyond its edges the other
        // limits still hold.
        if (app_->st->groundHeight(eye.x, eye.z, ground)) {
            EXPECT_GE(eye.y, ground + ViewportCamera::CLEARANCE - 0.01f);
        }
    }

    // Page Down flies straight down, and stops above the ground.
    lookFrom(Vector3(600, 400, 1500), Vector3(600, 0, 500));
    const Vector3 start = app_->mCamera->getPosition();
    app_->mCameraMan->injectKeyDown(OIS::KeyEvent(app_->mKeyboard, OIS::KC_PGDOWN, 0));
    // 300 frames of 0.016 seconds are 4.8 seconds of flight, given to the hook without waiting.
    for (int i = 0; i < 300; ++i)
        app_->frameRenderingQueued(frame(0.016f));
    app_->mCameraMan->injectKeyUp(OIS::KeyEvent(app_->mKeyboard, OIS::KC_PGDOWN, 0));
    const Vector3 eye = app_->mCamera->getPosition();
    // The view is tilted, so a descent along the camera's own axes would shift x or z.
    EXPECT_FLOAT_EQ(eye.x, start.x);
    EXPECT_FLOAT_EQ(eye.z, start.z);
    Ogre::Real ground = 0;
    ASSERT_TRUE(app_->st->groundHeight(eye.x, eye.z, ground));
    EXPECT_NEAR(eye.y, ground + ViewportCamera::CLEARANCE, 0.01);
}

} // namespace
