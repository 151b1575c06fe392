/*
 * Checks how the main interface links a selection, the caption buttons and a menu item to its
 * windows. selectWindow is asked directly which window fits an object, while the other tests send
 * clicks and then look at what is visible.
 */
#include "WindowsFixture.h"

#include "ColourPanel.h"
#include "Flags.h"
#include "LightInfo.h"
#include "MyMovableObject.h"
#include "ObjectInfo.h"

#include <OgreLight.h>

namespace {

using Ogre::Vector3;

using InterfaceWindowsTest = WindowsFixture;

// The main interface's part: which window suits a selection, the caption buttons, the menu item.
TEST_F(InterfaceWindowsTest, ChoosesTheWindowByTheGroupsKind)
{
    Ogre::MySceneNode* lamp = makeGroup("lamp", "", Vector3::ZERO);
    // The type sits on the group's joint node, so the lamp post, a plain entity on a child node,
    // still leads to the light window.
    lamp->setTyp(Ogre::Flags::OMNI_LIGHT);
    lamp->attachObject(scene_->createLight("lamp_light"));
    Ogre::MySceneNode* post = addChild(lamp, "lamp_post", "lamppost.mesh");
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3::ZERO);
    addChild(crate, "crate_child", "crate.mesh");
    EXPECT_EQ(inter_->selectWindow(Ogre::MyMovableObject::from(entityOf(post))), static_cast<Gui::InfoWindow*>(inter_->lin));
    EXPECT_EQ(inter_->selectWindow(Ogre::MyMovableObject::from(entityOf(crate))), static_cast<Gui::InfoWindow*>(inter_->sob));
    EXPECT_EQ(inter_->selectWindow(Ogre::MyMovableObject::from(scene_->getEntity("crate_child_entity"))),
              static_cast<Gui::InfoWindow*>(inter_->sob));
}

TEST_F(InterfaceWindowsTest, WindowsStartHiddenAndCaptionButtonsHideThem)
{
    for (const char* name : {"w3", "w4", "WindowColorPanel"})
        EXPECT_FALSE(widget(name)->getVisible()) << name;
    for (const char* name : {"w3", "w4"}) {
        auto* w = widget<MyGUI::Window>(name);
        w->setVisible(true);
        renderFrames(1);
        // The close button sits in the caption's right end.
        clickAt(w->getAbsoluteLeft() + w->getWidth() - 15, w->getAbsoluteTop() + 12);
        EXPECT_FALSE(w->getVisible()) << name;
    }
}

TEST_F(InterfaceWindowsTest, AmbientMenuItemOpensThePanelOnTheSceneAmbient)
{
    scene_->setAmbientLight(Ogre::ColourValue(0, 0.5f, 1));
    click(widget("pop/ambient"));
    Gui::ColourPanel* panel = inter_->cp;
    EXPECT_TRUE(panel->wi->getVisible());
    // Opening from the menu also arms the ambient target, so OK would write to the scene.
    EXPECT_TRUE(panel->envAmbient);
    EXPECT_EQ(panel->mEditRed->getOnlyText() + " " + panel->mEditGreen->getOnlyText() + " " + panel->mEditBlue->getOnlyText(),
              "0 127 255");
}

} // namespace
