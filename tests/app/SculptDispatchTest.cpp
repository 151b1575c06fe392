// The sculpting brush in the started editor: a drag with the left button lays strokes along the
// pointer's path and holds the camera, one history entry per drag; the tool list; the footprint
// ring shown by the frame hook only over the ground in the two brush modes.
#include "ViewFixture.h"

#include "BrushTool.h"
#include "EditHistory.h"
#include "Interface.h"
#include "Stronicowanie.h"
#include "ViewportCamera.h"

#include <MyGUI.h>
#include <OgreManualObject.h>

namespace {

using Ogre::Vector3;

class SculptDispatch : public ViewedApp {
protected:
    bool move(int x, int y, int dx, int dy, bool leftDown)
    {
        OIS::MouseEvent e = at(x, y, leftDown);
        const_cast<OIS::MouseState&>(e.state).X.rel = dx;
        const_cast<OIS::MouseState&>(e.state).Y.rel = dy;
        return app_->mouseMoved(e);
    }
    Ogre::ManualObject* ring() { return app_->mSceneMgr->getManualObject("BrushFootprint"); }
};

TEST_F(SculptDispatch, ADragPaintsAlongThePathWithTheCameraStill)
{
    // The classic camera turns on every motion, except during a drag.
    app_->mViewport->setStyle(ViewportCamera::CLASSIC);
    chooseMode("button1");
    data()->painSize = 4;
    data()->painHeight = 30;
    const std::vector<short> before = heights();
    std::vector<Vector3> path;
    for (int x : {400, 520, 630})
        path.push_back(groundUnder(x, 500));
    const Ogre::Quaternion look = app_->mCamera->getDerivedOrientation();

    app_->mousePressed(at(400, 500, true), OIS::MB_Left);
    for (int x = 420; x <= 640; x += 20)
        move(x, 500, 20, 0, true);
    EXPECT_TRUE(app_->mCamera->getDerivedOrientation().equals(look, Ogre::Radian(1e-6f))) << "the camera turned during the drag";
    app_->mouseReleased(at(640, 500), OIS::MB_Left);

    // Both ends and the middle of the path rose; one entry takes it all back.
    const std::vector<short> after = heights();
    for (const Vector3& p : path) {
        const Ogre::Vector2 s = app_->st->getPixeltoVertexCoords(p.x, p.z);
        EXPECT_GT(heightAt(p), before[size_t(s.y) * 1000 + size_t(s.x)]) << p;
    }
    long raised = 0;
    for (size_t i = 0; i < after.size(); ++i)
        raised += after[i] > before[i];
    EXPECT_GT(raised, 100);
    ASSERT_EQ(data()->history->size(), 1u);
    EXPECT_EQ(data()->history->nextUndoName(), "height drag");
    app_->inter->undo();
    EXPECT_TRUE(heights() == before);

    // After the release the mouse turns the camera again.
    move(500, 400, 40, 0, false);
    EXPECT_FALSE(app_->mCamera->getDerivedOrientation().equals(look, Ogre::Radian(1e-4f)));
}

TEST_F(SculptDispatch, TheToolListChoosesWhatAClickDoes)
{
    chooseMode("button1");
    data()->painSize = 3;
    data()->painHeight = 50;
    MyGUI::ListBox* tools = app_->mGUI->findWidget<MyGUI::ListBox>("tb1/tool");
    ASSERT_EQ(tools->getItemCount(), 3u);
    EXPECT_EQ(tools->getIndexSelected(), 0u);
    struct Case { size_t row; const char* name; const char* entry; };
    // A raised bump, then smoothed, then flattened: each click changes the ground there.
    for (const Case& c : {Case{0, "Raise / lower", "height stroke"}, Case{1, "Smooth", "smooth stroke"},
                          Case{2, "Flatten", "flatten stroke"}}) {
        EXPECT_EQ(tools->getItemNameAt(c.row), c.name);
        tools->setIndexSelected(c.row);
        app_->inter->tb1Tool(tools, c.row);
        click(500, 450, OIS::MB_Left);
        EXPECT_EQ(data()->history->nextUndoName(), c.entry) << c.name;
    }
    // Clicking the chosen row again (which clears the list's choice) keeps the tool.
    tools->setIndexSelected(MyGUI::ITEM_NONE);
    app_->inter->tb1Tool(tools, MyGUI::ITEM_NONE);
    EXPECT_EQ(tools->getIndexSelected(), 2u);
}

TEST_F(SculptDispatch, TheRingShowsOnlyOverTheGroundInTheBrushModes)
{
    struct Case { const char* button; int x, y; bool shown; };
    // The pointer over the view's ground, then over the tool window.
    const Case cases[] = {
        {"button1", 600, 450, true}, {"button2", 600, 450, true}, {"button1", 150, 200, false},
        {"button3", 600, 450, false}, {"button4", 600, 450, false},
    };
    for (const Case& c : cases) {
        chooseMode(c.button);
        // The real pointer goes there (turning the camera on its way), then the view is set
        // again and a frame runs.
        pointTo(c.x, c.y);
        lookFrom(Vector3(600, 700, 1500), Vector3(600, 0, 500));
        EXPECT_EQ(ring()->getVisible(), c.shown) << c.button << " at " << c.x << ", " << c.y;
        // Where the ring shows, the position label shows the point the next stroke goes to.
        Vector3 next;
        if (c.shown && app_->mBrush->groundPoint(next)) {
            app_->frameRenderingQueued(frame(0.016f));
            EXPECT_EQ(app_->inter->loc->getCaption().asUTF8(),
                      "X: " + Ogre::StringConverter::toString(next.x) + " \nY: " + Ogre::StringConverter::toString(next.y) +
                          "\nZ: " + Ogre::StringConverter::toString(next.z));
            EXPECT_NE(next, Vector3::ZERO);
        } else {
            EXPECT_FALSE(c.shown) << "no ground point while the ring shows";
        }
    }
}

} // namespace
