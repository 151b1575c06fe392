// The scatter brush in the started editor: with the Scatter sheet's check box on, clicks and
// drags of "Edit objects" plant instances instead of picking, the camera stays still during a
// drag, each is one history entry, and the ring shows only while scattering.
#include "ViewFixture.h"

#include "EditHistory.h"
#include "Interface.h"
#include "MyMovableObject.h"
#include "ScatterBrush.h"
#include "ScatterPanel.h"
#include "Stronicowanie.h"
#include "ViewportCamera.h"
#include "World.h"

#include <MyGUI.h>
#include <OgreManualObject.h>

namespace {

using Ogre::Vector3;

class ScatterDispatch : public ViewedApp {
protected:
    void scatterOn(bool on)
    {
        if (app_->inter->scatter->isOn() == on)
            return;
        auto* box = app_->mGUI->findWidget<MyGUI::Button>("tb4/on");
        box->eventMouseButtonClick(box);
        ASSERT_EQ(app_->inter->scatter->isOn(), on);
    }
    std::size_t planted() { return app_->mWorld->instances().size(); }
    Ogre::ManualObject* ring() { return app_->mSceneMgr->getManualObject("ScatterFootprint"); }
};

TEST_F(ScatterDispatch, ClicksAndDragsPlantInsteadOfPickingWithTheCameraStill)
{
    app_->mViewport->setStyle(ViewportCamera::CLASSIC);
    chooseMode("button3");
    data()->painSize = 15;
    crateAt(groundUnder(512, 384));
    scatterOn(true);
    ASSERT_EQ(app_->mScatter->getSettings().templates, std::vector<std::string>{"Tree"})
        << "scatter.cfg's first template, chosen on the sheet";
    ASSERT_EQ(planted(), 0u);

    // A click on the crate plants around it and selects nothing.
    click(512, 384, OIS::MB_Left);
    EXPECT_EQ(data()->getMov(), nullptr);
    const std::size_t once = planted();
    EXPECT_GT(once, 10u);
    ASSERT_EQ(data()->history->size(), 1u);
    EXPECT_EQ(data()->history->nextUndoName(), "scatter");

    // A drag: the camera holds still, one entry for all its dabs.
    const Ogre::Quaternion look = app_->mCamera->getDerivedOrientation();
    app_->mousePressed(at(300, 500, true), OIS::MB_Left);
    for (int x = 320; x <= 700; x += 20) {
        OIS::MouseEvent e = at(x, 500, true);
        const_cast<OIS::MouseState&>(e.state).X.rel = 20;
        app_->mouseMoved(e);
    }
    EXPECT_TRUE(app_->mCamera->getDerivedOrientation().equals(look, Ogre::Radian(1e-6f))) << "the camera turned";
    app_->mouseReleased(at(700, 500), OIS::MB_Left);
    EXPECT_GT(planted(), once);
    EXPECT_EQ(data()->history->size(), 2u);
    app_->inter->undo();
    EXPECT_EQ(planted(), once);

    // Scatter off: clicks of "Edit objects" pick again.
    scatterOn(false);
    click(512, 384, OIS::MB_Left);
    EXPECT_NE(data()->getMov(), nullptr);
    EXPECT_EQ(planted(), once);
}

TEST_F(ScatterDispatch, TheRingShowsOnlyWhileScattering)
{
    struct Case { const char* button; bool on; int x, y; bool shown; };
    const Case cases[] = {
        {"button3", true, 600, 450, true}, {"button3", false, 600, 450, false}, {"button3", true, 150, 200, false},
        {"button1", true, 600, 450, false}, {"button4", true, 600, 450, false},
    };
    for (const Case& c : cases) {
        chooseMode(c.button);
        scatterOn(c.on);
        pointTo(c.x, c.y);
        lookFrom(Vector3(600, 700, 1500), Vector3(600, 0, 500));
        EXPECT_EQ(ring()->getVisible(), c.shown) << c.button << (c.on ? " scattering" : "") << " at " << c.x << ", " << c.y;
    }
}

} // namespace
