// The started editor flying fast (Left Shift and W held) in "Edit heights": its frames page
// around the camera with the page builder's thread, no cell of the disc is ever without a page or
// its stand-in, the ground under the pointer is the exact ground in every frame, and once the
// camera stops every page of the disc gets its exact mesh.
#include "ViewFixture.h"

#include "DiscHoles.h"

#include "SdkCameraMan.h"
#include "Stronicowanie.h"

#include <OgreEntity.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Ogre::Vector3;

class FastFlightTest : public ViewedApp {
protected:
    // Cells of the disc around the camera on the map without a page in the scene.
    std::vector<std::pair<int, int>> holes() { return testsupport::discHoles(*app_->st, app_->mCamera->getPosition()); }
    void hold(OIS::KeyCode k, bool down)
    {
        const OIS::KeyEvent e(app_->mKeyboard, k, 0);
        if (down)
            app_->mCameraMan->injectKeyDown(e);
        else
            app_->mCameraMan->injectKeyUp(e);
    }
};

TEST_F(FastFlightTest, PagesArriveAsTheCameraFliesAndThePointerMeetsTheExactGround)
{
    ASSERT_TRUE(app_->st->backgroundBuilds());
    chooseMode("button1");
    lookFrom(Vector3(0, 900, 8000), Vector3(0, 500, 0));
    hold(OIS::KC_LSHIFT, true);
    hold(OIS::KC_W, true);
    int framesWithStandIns = 0;
    const float start = app_->mCamera->getPosition().z;
    for (int frame = 0; frame < 100; ++frame) {
        app_->frameRenderingQueued(this->frame(0.05f));
        framesWithStandIns += app_->st->pagesWaiting() > 0;
        const std::vector<std::pair<int, int>> missing = holes();
        ASSERT_TRUE(missing.empty()) << "frame " << frame << ": no page at " << missing[0].first << ","
                                     << missing[0].second;
        if (frame % 10 == 5) {
            // The ground under the pointer, then again once every page is exact: the same point.
            const Vector3 picked = groundUnder(512, 700);
            app_->st->finishBuilds();
            EXPECT_EQ(groundUnder(512, 700), picked) << "frame " << frame;
        }
        // Drawn now and then without the frame hook, whose real time since the last frame
        // would carry the camera farther on a busy machine (to the map's edge, off the ground).
        if (frame % 4 == 0)
            app_->mWindow->update();
    }
    hold(OIS::KC_W, false);
    hold(OIS::KC_LSHIFT, false);
    EXPECT_LT(app_->mCamera->getPosition().z, start - 10000) << "the camera flew fast";
    EXPECT_GT(framesWithStandIns, 0);

    // Standing still, the frames take the rest.
    for (int frame = 0; frame < 20000 && app_->st->pagesWaiting() > 0; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app_->frameRenderingQueued(this->frame(0.016f));
    }
    ASSERT_EQ(app_->st->pagesWaiting(), 0u);
    EXPECT_TRUE(holes().empty());
    for (Strona* page : app_->st->lista) {
        if (app_->st->getDistanceToPlayerPos(page->xLocalPos, page->yLocalPos) >= app_->st->radius)
            continue;
        SCOPED_TRACE(page->ob->id);
        EXPECT_FALSE(page->waiting);
        EXPECT_EQ(page->level, app_->st->levelFor(page->xLocalPos, page->yLocalPos));
        EXPECT_TRUE(page->across == app_->st->neighbourLevels(page->xLocalPos, page->yLocalPos));
    }
    Ogre::Root::getSingleton().renderOneFrame();
}

} // namespace
