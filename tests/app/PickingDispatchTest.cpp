// Mouse releases, moves and KC_I acting on the ground and objects through the real application:
// brush strokes in the two painting modes, the 3D pointer, selection, hover pointer and dragging.
#include "ViewFixture.h"
#include "TerrainGl.h"

#include "DataConnector.h"
#include "Flags.h"
#include "GroundSurface.h"
#include "InfoWindow.h"
#include "Interface.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"
#include "ObjectTool.h"
#include "Stronicowanie.h"
#include "ViewportCamera.h"

#include <MyGUI.h>
#include <OgreMeshManager.h>

#include <list>
#include <vector>

namespace {

using Ogre::Vector3;

class PickingDispatchTest : public ViewedApp {};

TEST_F(PickingDispatchTest, HeightStrokeOnReleaseOverTheGround)
{
    chooseMode("button1");
    ASSERT_EQ(data()->freeMode, 3u);
    data()->painSize = 10;
    data()->painHeight = 100;

    // The left button strokes; the right and middle ones are the viewport camera's, and stroke
    // only with the classic camera.
    struct Case { ViewportCamera::Style style; OIS::MouseButtonID button; bool strokes; };
    const Case cases[] = {{ViewportCamera::VIEWPORT, OIS::MB_Left, true},
                          {ViewportCamera::VIEWPORT, OIS::MB_Right, false},
                          {ViewportCamera::VIEWPORT, OIS::MB_Middle, false},
                          {ViewportCamera::CLASSIC, OIS::MB_Right, true},
                          {ViewportCamera::CLASSIC, OIS::MB_Middle, true}};
    int stroke = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button) + (c.style == ViewportCamera::CLASSIC ? ", classic" : ""));
        app_->mViewport->setStyle(c.style);
        const int x = 400 + 110 * stroke++;
        const Vector3 hit = groundUnder(x, 450);
        const short before = heightAt(hit);
        if (c.button != OIS::MB_Left)
            app_->mousePressed(at(x, 450), c.button);
        EXPECT_TRUE(click(x, 450, c.button));
        if (!c.strokes) {
            EXPECT_EQ(heightAt(hit), before);
            continue;
        }
        EXPECT_EQ(heightAt(hit), std::max<int>(-32768, std::min<int>(32767, before + 100)));

        // The page shows it: the same mouse position now meets the ground nearer the camera.
        Ogre::Root::getSingleton().renderOneFrame();
        const Vector3 after = groundUnder(x, 450);
        EXPECT_LT(after.distance(app_->mCamera->getDerivedPosition()), hit.distance(app_->mCamera->getDerivedPosition()));
    }

    // Over the sky nothing is painted.
    lookFrom(Vector3(600, 700, 1500), Vector3(600, 2000, 500));
    const std::vector<short> before = heights();
    click(600, 300, OIS::MB_Left);
    EXPECT_TRUE(before == heights());
}

TEST_F(PickingDispatchTest, PaintStrokeTurnsTheCentreToTheChosenLayer)
{
    chooseMode("button2");
    ASSERT_EQ(data()->freeMode, 2u);
    ASSERT_EQ(app_->st->getSelectedLayer(), 1);
    data()->painSize = 6;
    data()->painHeight = 150;
    const std::vector<short> heightsBefore = heights();

    const Vector3 hit = groundUnder(600, 450);
    const Ogre::Vector2 s = app_->st->getPixeltoVertexCoords(hit.x, hit.z);
    Ogre::Image& map = app_->st->getLayersTexturesPtr()->map;
    const Ogre::ColourValue before = map.getColourAt(size_t(s.x), size_t(s.y), 0);
    click(600, 450, OIS::MB_Left);
    const Ogre::ColourValue after = map.getColourAt(size_t(s.x), size_t(s.y), 0);
    // Past full strength: the centre holds the chosen layer alone.
    EXPECT_EQ(after.r, 1.0f);
    EXPECT_EQ(after.g, 0.0f);
    EXPECT_EQ(after.b, 0.0f);
    EXPECT_EQ(after.a, before.a);
    EXPECT_TRUE(heightsBefore == heights());
}

TEST_F(PickingDispatchTest, ObjectModeClicksMoveThePointerAndSelect)
{
    chooseMode("button3");
    ASSERT_EQ(data()->freeMode, 4u);
    Ogre::Entity* crate = crateAt(groundUnder(512, 384));
    Ogre::SceneNode* pointer = app_->st->get3dPointer();
    ASSERT_NE(pointer, nullptr);

    // Left release on bare ground: the 3D pointer goes there; nothing is selected.
    const Vector3 ground = groundUnder(700, 600);
    click(700, 600, OIS::MB_Left);
    EXPECT_TRUE(pointer->getPosition().positionEquals(ground, 0.01f)) << pointer->getPosition();
    EXPECT_EQ(data()->getMov(), nullptr);

    // Left release on the crate selects it and shows its joint node's box.
    click(512, 384, OIS::MB_Left);
    ASSERT_EQ(data()->getMov(), Ogre::MyMovableObject::from(crate));
    Ogre::MySceneNode* joint = data()->getMov()->getJointNode();
    ASSERT_NE(joint, nullptr);
    EXPECT_TRUE(joint->getShowBoundingBox());
    EXPECT_TRUE(pointer->getPosition().positionEquals(ground, 0.01f)) << "the pointer stays";

    // KC_I puts the crate's own node at the 3D pointer.
    app_->keyPressed(OIS::KeyEvent(app_->mKeyboard, OIS::KC_I, 0));
    EXPECT_TRUE(crate->getParentSceneNode()->getPosition().positionEquals(ground, 0.01f));

    // Left release on the sky: the selection stays with its box hidden, and the miss is logged.
    terraintest::LogCapture log;
    lookFrom(Vector3(600, 700, 1500), Vector3(600, 2000, 500));
    click(512, 300, OIS::MB_Left);
    EXPECT_EQ(data()->getMov(), Ogre::MyMovableObject::from(crate));
    EXPECT_FALSE(joint->getShowBoundingBox());
    EXPECT_TRUE(log.contains("Thers no object to return"));
}

TEST_F(PickingDispatchTest, HoverPointerAndDragOverTheGround)
{
    chooseMode("button3");
    Ogre::Entity* crate = crateAt(groundUnder(512, 384));
    // Hand over the crate, arrow over the ground.
    EXPECT_TRUE(app_->mouseMoved(at(512, 384)));
    EXPECT_EQ(app_->mObjects->pointerName(), "hand");
    EXPECT_TRUE(app_->mouseMoved(at(700, 600)));
    EXPECT_EQ(app_->mObjects->pointerName(), "arrow");
    lookFrom(Vector3(600, 700, 1500), Vector3(600, 2000, 500));
    EXPECT_TRUE(app_->mouseMoved(at(512, 384)));
    EXPECT_EQ(app_->mObjects->pointerName(), "hand") << "over the sky";
    lookFrom(Vector3(600, 700, 1500), Vector3(600, 0, 500));

    // Dragging the selection without an axis key follows the ground point under the pointer at
    // the height above the ground it had.
    data()->setMov(Ogre::MyMovableObject::from(crate));
    Ogre::MySceneNode* joint = data()->getMov()->getJointNode();
    joint->setPosition(joint->getPosition() + Vector3(0, 25, 0));
    const GroundSurface surface(app_->st->getTerrainPtr());
    float groundBefore = 0, groundAfter = 0;
    ASSERT_TRUE(surface.heightAt(joint->getPosition().x, joint->getPosition().z, groundBefore));
    const float above = joint->getPosition().y - groundBefore;
    const Vector3 ground = groundUnder(800, 650);
    EXPECT_FALSE(app_->mouseMoved(at(800, 650, true)));
    EXPECT_FLOAT_EQ(joint->getPosition().x, ground.x);
    EXPECT_FLOAT_EQ(joint->getPosition().z, ground.z);
    ASSERT_TRUE(surface.heightAt(ground.x, ground.z, groundAfter));
    EXPECT_NEAR(joint->getPosition().y, groundAfter + above, 1e-3f);
}

} // namespace

namespace {

using ObjectWindowFollowTest = ViewedApp;

TEST_F(ObjectWindowFollowTest, AnOpenObjectWindowShowsWhereADragLeftItsGroup)
{
    chooseMode("button3");
    Ogre::Entity* crate = crateAt(groundUnder(512, 384));
    data()->setMov(Ogre::MyMovableObject::from(crate));
    ::Gui::InfoWindow* window = app_->inter->selectWindow(data()->getMov());
    window->setObject(data()->getMov());
    window->showWindow();
    MyGUI::TextBox* position = app_->mGUI->findWidget<MyGUI::TextBox>("w3/pos");
    const std::string before = position->getCaption().asUTF8();

    app_->mousePressed(at(512, 384, true), OIS::MB_Left);
    app_->mouseMoved(at(700, 500, true));
    app_->mouseReleased(at(700, 500), OIS::MB_Left);
    const Ogre::Vector3 now = data()->getMov()->getJointNode()->getPosition();
    EXPECT_NE(position->getCaption().asUTF8(), before);
    EXPECT_NE(position->getCaption().asUTF8().find("X: " + Ogre::StringConverter::toString(now.x, 4)), std::string::npos)
        << position->getCaption().asUTF8();
}

} // namespace
