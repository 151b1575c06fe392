/*
 * Checks walk mode in the started editor: where the figure begins, how a left release over the
 * ground sends it off, and how the camera, the position label and the ground pages follow it.
 * Clicks go through the release handler, which sets the player's target; rendered frames then
 * advance the walk and carry the camera along. Where exact positions matter, the tests call the
 * frame hook themselves with a fixed time step, after placing the figure and camera by hand.
 */
#include "AppFixture.h"

#include "DataConnector.h"
#include "Interface.h"
#include "Player.h"
#include "Stronicowanie.h"

#include <MyGUI.h>

#include <chrono>
#include <thread>

namespace {

using Ogre::Vector3;

class WalkModeTest : public StartedApp {
protected:
    DataConnector* data() { return app_->getDataConnector(); }
    bool release(int x, int y, OIS::MouseButtonID id)
    {
        OIS::MouseState state;
        state.width = 1024;
        state.height = 768;
        state.X.abs = x;
        state.Y.abs = y;
        // The pointer comes to the place first, as it does under a real mouse.
        MyGUI::InputManager::getInstance().injectMouseMove(x, y, 0);
        return app_->mouseReleased(OIS::MouseEvent(app_->mMouse, state), id);
    }
    Vector3 groundUnder(int x, int y)
    {
        OIS::MouseState state;
        state.width = 1024;
        state.height = 768;
        state.X.abs = x;
        state.Y.abs = y;
        Vector3 hit;
        // An expectation and not an assert, because a GoogleTest assert can only stand in a
        // function that returns nothing.
        EXPECT_TRUE(app_->getMouseHitPointGround(OIS::MouseEvent(app_->mMouse, state), hit));
        return hit;
    }
    // Renders frames for about `ms` milliseconds of real time.
    void renderFor(int ms)
    {
        // Real time is used because renderOneFrame measures the time between frames itself; the
        // steady clock is not moved by changes to the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Ogre::Root::getSingleton().renderOneFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

TEST_F(WalkModeTest, PlayerStartsOnTheMapWithTheCameraBehindIt)
{
    Ogre::Player* player = app_->player;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(app_->inter->player, player);
    EXPECT_EQ(player->getPlayerNode()->getParent(), app_->bigPlain);
    // It stands on the ground at (100, 350), found here by a ray from high above.
    Vector3 ground;
    // The ray starts far above the terrain, so the first ground it meets is the surface and the
    // result does not depend on the player's own placement.
    ASSERT_TRUE(app_->st->raycastFromPoint(Vector3(100, 5000, 350), Vector3::NEGATIVE_UNIT_Y, ground));
    const Vector3 start = player->getPlayerPosition();
    EXPECT_TRUE(start.positionEquals(ground, 0.01f)) << start << " on " << ground;
    EXPECT_GT(start.y, 10) << "the default world's ground there is not at height 0";
    EXPECT_TRUE(app_->mCamera->getPosition().positionEquals(start + Ogre::Player::CAMERA_OFFSET, 1e-3f));
    EXPECT_TRUE(app_->mCamera->getDirection().directionEquals(Vector3(-1200, -700, 0).normalisedCopy(),
                                                              Ogre::Degree(0.01f)));
    EXPECT_EQ(app_->st->lista.size(), 69u);
    EXPECT_TRUE(app_->st->findPlaneOnList(0, 0));
}

TEST_F(WalkModeTest, LeftReleaseOverTheGroundSendsThePlayerAndRenderingWalksIt)
{
    Ogre::Player* player = app_->player;
    // The test depends on walk mode, which is mode 1, being active from the start.
    ASSERT_EQ(data()->freeMode, 1u);
    // Scene queries see the pages once a frame has placed them.
    Ogre::Root::getSingleton().renderOneFrame();
    // The middle of the 3D view, right of the tool window: the ground some way ahead of the figure.
    const Vector3 target = groundUnder(700, 420);

    release(700, 420, OIS::MB_Right);
    release(700, 420, OIS::MB_Middle);
    EXPECT_FALSE(player->movePlayer()) << "only the left button sends the player";
    // Over the menu bar the GUI takes the release.
    release(60, 10, OIS::MB_Left);
    EXPECT_FALSE(player->movePlayer());

    release(700, 420, OIS::MB_Left);
    ASSERT_TRUE(player->movePlayer());
    // Exact equality holds because the same pixel is picked twice with no frame between, so the
    // camera has not moved.
    EXPECT_EQ(player->cel, target);

    const Vector3 start = player->getPlayerPosition();
    renderFor(600);
    const Vector3 now = player->getPlayerPosition();
    EXPECT_GT(now.distance(start), 50) << "rendering did not advance the walk";
    // Nearer the target, horizontally, and the camera along with it.
    Vector3 before = target - start, after = target - now;
    // Height is left out, as the ground rises and falls along the way and could hide the progress.
    before.y = after.y = 0;
    EXPECT_LT(after.length(), before.length());
    EXPECT_TRUE(app_->mCamera->getPosition().positionEquals(now + Vector3(1200, 700, 0), 1e-2f));

    // The frame hook shows the player's place in the label.
    app_->frameRenderingQueued(frame(0.016f));
    // Read after the hook, so that the label and this position belong to the same moment.
    const Vector3 shown = player->getPlayerPosition();
    EXPECT_EQ(app_->inter->loc->getCaption(), "X: " + Ogre::StringConverter::toString(shown.x) + " \nY: " +
                                                  Ogre::StringConverter::toString(shown.y) + "\nZ: " +
                                                  Ogre::StringConverter::toString(shown.z));
}

TEST_F(WalkModeTest, PagesFollowThePlayerInWalkModeAndTheCameraElsewhere)
{
    Ogre::Player* player = app_->player;
    Ogre::Stronicowanie* ground = app_->st;
    // The figure and the camera are put 18000 apart, so the pages around one cannot include those
    // around the other.
    player->getPlayerNode()->setPosition(Vector3(-9000, 0, 9000));
    app_->mCamera->setPosition(Vector3(9000, 300, 9000));

    EXPECT_TRUE(app_->frameRenderingQueued(frame(0.016f)));
    // Position (-9000, 9000) lies at page (-9, 9), and the camera's (9000, 9000) at page (9, 9).
    EXPECT_TRUE(ground->findPlaneOnList(-9, 9));
    EXPECT_FALSE(ground->findPlaneOnList(9, 9));
    EXPECT_EQ(app_->inter->loc->getCaption(), "X: -9000 \nY: 0\nZ: 9000");

    // Outside walk mode the camera becomes the centre: its page must appear and the one at the
    // figure must be dropped.
    data()->freeMode = 3;
    EXPECT_TRUE(app_->frameRenderingQueued(frame(0.016f)));
    EXPECT_TRUE(ground->findPlaneOnList(9, 9));
    EXPECT_FALSE(ground->findPlaneOnList(-9, 9));
}

TEST_F(WalkModeTest, WalkMenuPutsTheCameraBehindThePlayer)
{
    Ogre::Player* player = app_->player;
    // Another mode is chosen first, so that the later check for mode 1 does not just see the value
    // from start-up.
    app_->inter->clickMenu(app_->mGUI->findWidget<MyGUI::Button>("button1"));
    player->getPlayerNode()->setPosition(Vector3(-400, 25, 80));
    app_->mCamera->setPosition(Vector3(5, 5, 5));
    app_->inter->clickMenu(app_->mGUI->findWidget<MyGUI::Button>("button4"));
    EXPECT_EQ(data()->freeMode, 1u);
    // The figure's (-400, 25, 80) plus the offset (1200, 700, 0) is (800, 725, 80). No frame is
    // rendered in between, so the menu click itself has to move the camera.
    EXPECT_TRUE(app_->mCamera->getPosition().positionEquals(Vector3(800, 725, 80), 1e-3f));
    EXPECT_TRUE(app_->mCamera->getDirection().directionEquals(Vector3(-1200, -700, 0).normalisedCopy(),
                                                              Ogre::Degree(0.01f)));
}

} // namespace
