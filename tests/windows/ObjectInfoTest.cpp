/*
 * Tests the object window, which edits the group around a picked object: rotation and size bars, a
 * typed size, a shadow switch and delete. setObject takes the group's current orientation and
 * scale as the base, and both bars work from that base, not from their last position. Delete has
 * two forms: without an edit history the group is destroyed, with one it is taken out of the scene
 * and can come back.
 */
#include "WindowsFixture.h"

#include "EditHistory.h"
#include "MyMovableObject.h"
#include "ObjectInfo.h"

namespace {

using Ogre::Degree;
using Ogre::Quaternion;
using Ogre::Vector3;

class ObjectInfoTest : public WindowsFixture {
protected:
    Gui::ObjectInfo* window() { return inter_->sob; }
    Ogre::MyMovableObject* shown(Ogre::SceneNode* node) { return Ogre::MyMovableObject::from(entityOf(node)); }
    void expectOrientation(const Quaternion& actual, const Quaternion& expected, const std::string& what)
    {
        // Half a degree of tolerance absorbs float error, and equals treats q and -q as the same
        // rotation, which a comparison by components would not.
        EXPECT_TRUE(actual.equals(expected, Ogre::Radian(Degree(0.5f)))) << what << ": " << actual << " != " << expected;
    }
};

TEST_F(ObjectInfoTest, ShowsNameAndPositionOnceAndIgnoresTheSameObjectAgain)
{
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3(100, 0, 350));
    window()->setObject(shown(crate));
    EXPECT_EQ(window()->name->getCaption(), "Name: crate_entity");
    EXPECT_EQ(window()->pos->getCaption(), "X: 100, Y: 0, Z: 350");
    EXPECT_EQ(window()->w3scr2->getScrollPosition(), window()->w3scr2->getScrollRange() - 1);
    EXPECT_EQ(window()->w3edit->getOnlyText(), "1");

    crate->setPosition(1, 2, 3);
    // The node moved in between, but selecting the object already shown is skipped, so the caption
    // keeps the old position. That also keeps the base of the bars from being reset.
    window()->setObject(shown(crate));
    EXPECT_EQ(window()->pos->getCaption(), "X: 100, Y: 0, Z: 350");

    // An object outside any group is not shown.
    Ogre::SceneNode* loose = scene_->getRootSceneNode()->createChildSceneNode();
    loose->attachObject(scene_->createEntity("loose", "rock.mesh"));
    // Refused without clearing: the crate selected before stays the window's object.
    window()->setObject(shown(loose));
    EXPECT_EQ(window()->obj, shown(crate));
}

TEST_F(ObjectInfoTest, RotationIsAbsoluteFromTheBaseAndAnAxisChangeKeepsIt)
{
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3::ZERO);
    // A tilted base tells the two orders of multiplication apart; with no base rotation, turning
    // about the object's own axis and the parent's would look the same.
    const Quaternion base(Degree(30), Vector3::UNIT_Z);
    crate->setOrientation(base);
    window()->setObject(shown(crate));
    window()->showWindow();
    MyGUI::ScrollBar* dir = window()->w3scr1;
    ASSERT_EQ(dir->getScrollRange(), 360u);
    ASSERT_TRUE(window()->ry->getStateSelected());

    dir->eventScrollChangePosition(dir, 90);
    const Quaternion yawed = base * Quaternion(Degree(90), Vector3::UNIT_Y);
    expectOrientation(crate->getOrientation(), yawed, "yaw 90");
    dir->eventScrollChangePosition(dir, 45);
    // Going 90, 45, 0 must end exactly at the base. If the steps added up, the crate would end
    // turned by 135 degrees.
    dir->eventScrollChangePosition(dir, 0);
    expectOrientation(crate->getOrientation(), base, "back to 0");

    dir->eventScrollChangePosition(dir, 90);
    click(window()->rx);
    EXPECT_TRUE(window()->rx->getStateSelected());
    EXPECT_FALSE(window()->ry->getStateSelected());
    // Changing the axis takes the present orientation as the new base. With the old base, the next
    // move of the bar would throw away the 90 degree yaw.
    expectOrientation(window()->qa, yawed, "new base");
    dir->eventScrollChangePosition(dir, 180);
    expectOrientation(crate->getOrientation(), yawed * Quaternion(Degree(180), Vector3::UNIT_X), "pitch 180");
}

TEST_F(ObjectInfoTest, SizeBarAndTypedSizeScaleTheGroup)
{
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3::ZERO);
    crate->setScale(2, 2, 2);
    window()->setObject(shown(crate));
    window()->showWindow();
    EXPECT_EQ(window()->objSize, 2);
    EXPECT_EQ(window()->w3edit->getOnlyText(), "2");
    MyGUI::ScrollBar* size = window()->w3scr2;
    ASSERT_EQ(size->getScrollRange(), 100u);

    struct Case { size_t position; float scale; };
    // The first position gives the smallest step, never nothing.
    for (const Case& c : {Case{50, 1}, Case{99, 1.98f}, Case{0, 0.02f}}) {
        size->eventScrollChangePosition(size, c.position);
        EXPECT_EQ(crate->getScale(), Vector3(c.scale)) << c.position;
    }

    // Typed sizes: a number above 0 is the new base size; anything else changes nothing.
    struct Typed { const char* text; float scale; };
    // The refused texts keep the 0.02 left by the bar. "letters" reads as 0 and so falls under the
    // same rule as "0".
    for (const Typed& t : {Typed{"letters", 0.02f}, Typed{"0", 0.02f}, Typed{"-4", 0.02f}, Typed{"3", 3}}) {
        type(window()->w3edit, t.text);
        click(window()->w3button);
        EXPECT_EQ(crate->getScale(), Vector3(t.scale)) << t.text;
    }
    EXPECT_EQ(window()->objSize, 3);
    // The bar returns to its end while the scale stays exactly 3; applying position 99 here would
    // give 2.97.
    EXPECT_EQ(size->getScrollPosition(), 99u);
    size->eventScrollChangePosition(size, 50);
    EXPECT_EQ(crate->getScale(), Vector3(1.5f));
}

TEST_F(ObjectInfoTest, ShadowsSwitchTheObjectAndItsDirectChildren)
{
    Ogre::MySceneNode* group = makeGroup("group", "crate.mesh", Vector3::ZERO);
    Ogre::MySceneNode* child = addChild(group, "child", "crate.mesh");
    Ogre::MySceneNode* grandchild = addChild(child, "grandchild", "crate.mesh");
    for (Ogre::SceneNode* n : {static_cast<Ogre::SceneNode*>(group), static_cast<Ogre::SceneNode*>(child), static_cast<Ogre::SceneNode*>(grandchild)})
        entityOf(n)->setCastShadows(true);
    window()->setObject(shown(group));
    window()->showWindow();
    EXPECT_TRUE(window()->shadow->getStateSelected());

    click(window()->shadow);
    EXPECT_FALSE(window()->shadow->getStateSelected());
    EXPECT_FALSE(entityOf(group)->getCastShadows());
    EXPECT_FALSE(entityOf(child)->getCastShadows());
    // The switch reaches one level down, so the grandchild keeps its own setting.
    EXPECT_TRUE(entityOf(grandchild)->getCastShadows());
    click(window()->shadow);
    EXPECT_TRUE(entityOf(group)->getCastShadows());
    EXPECT_TRUE(entityOf(child)->getCastShadows());
}

TEST_F(ObjectInfoTest, DeleteRemovesTheWholeGroupHidesTheWindowAndClearsTheSelection)
{
    Ogre::MySceneNode* group = makeGroup("group", "crate.mesh", Vector3::ZERO);
    Ogre::MySceneNode* child = addChild(group, "child", "crate.mesh");
    addChild(child, "grandchild", "");
    makeGroup("other", "rock.mesh", Vector3(500, 0, 0));
    // The child is picked, not the group's top node, to show that delete climbs to the whole
    // group.
    Ogre::MyMovableObject* picked = shown(child);
    data()->setMov(picked);
    window()->setObject(picked);
    window()->showWindow();
    ASSERT_TRUE(window()->wi->getVisible());
    ASSERT_EQ(window()->obj, picked);

    click(window()->w3del);
    EXPECT_FALSE(window()->wi->getVisible());
    EXPECT_EQ(window()->obj, nullptr);
    EXPECT_EQ(data()->getMov(), nullptr);
    // Looked up by name because the pointers to the group and its entity are dangling once it is
    // destroyed.
    EXPECT_FALSE(scene_->hasEntity("group_entity"));
    EXPECT_EQ(scene_->getRootSceneNode()->numChildren(), 2u); // the camera's node and "other"
    EXPECT_TRUE(scene_->hasEntity("other_entity"));
    // The child's entity is only detached (it hung on a destroyed child node).
    ASSERT_TRUE(scene_->hasEntity("child_entity"));
    EXPECT_FALSE(scene_->getEntity("child_entity")->isAttached());

    // Nothing shown: the edits do nothing.
    window()->w3scr1->eventScrollChangePosition(window()->w3scr1, 10);
    window()->w3scr2->eventScrollChangePosition(window()->w3scr2, 10);
    // Shown again without an object so that the clicks below can reach the buttons; the shadow box
    // must not even change its own tick.
    window()->showWindow();
    const bool shadowState = window()->shadow->getStateSelected();
    click(window()->shadow);
    EXPECT_EQ(window()->shadow->getStateSelected(), shadowState);
    click(window()->w3test);
    click(window()->w3del);
    EXPECT_EQ(window()->obj, nullptr);
}

TEST_F(ObjectInfoTest, DeleteWithAnEditHistoryCanBeUndone)
{
    EditHistory history;
    // With a history set, delete goes through it as a command that can be undone. The group node
    // stays alive, so its pointer may still be used below.
    data()->history = &history;
    Ogre::MySceneNode* group = makeGroup("group", "crate.mesh", Vector3(5, 6, 7));
    addChild(group, "child", "crate.mesh");
    window()->setObject(shown(group));
    window()->showWindow();
    click(window()->w3del);
    EXPECT_FALSE(window()->wi->getVisible());
    EXPECT_EQ(window()->obj, nullptr);
    // Out of the scene but kept for undo.
    EXPECT_EQ(group->getParent(), nullptr);
    EXPECT_FALSE(entityOf(group)->isInScene());
    ASSERT_EQ(history.nextUndoName(), "delete group");

    ASSERT_TRUE(history.undo());
    // Undo hangs the same node back under its old parent at its old place, and redo takes it out
    // again.
    EXPECT_EQ(group->getParent(), scene_->getRootSceneNode());
    EXPECT_EQ(group->getPosition(), Vector3(5, 6, 7));
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(group->getParent(), nullptr);
    // The history is a local of this test, so the shared record has to drop its pointer before the
    // test returns.
    data()->history = nullptr;
}

} // namespace
