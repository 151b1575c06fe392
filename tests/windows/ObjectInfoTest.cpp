/*
 * Drives the object window's rotation bar, size bar, shadow switch and delete button, and checks
 * the scene nodes they act on. A test builds a group, passes the entity of one of its nodes to
 * setObject and then works the widgets; edits apply to the group's node, not to the entity alone.
 * Both bars measure from a base taken at selection, so a position stands for a fixed result and
 * not for a further change. The last tests put a local EditHistory in the shared data, where
 * deletions and bar presses become steps that can be undone.
 */
#include "WindowsFixture.h"

#include "EditHistory.h"
#include "MyMovableObject.h"
#include "ObjectInfo.h"

namespace {

using Ogre::Degree;
using Ogre::Quaternion;
using Ogre::Vector3;

// Adds shorthands to the fixture and two orientation checks of different strictness: a loose one
// for angles computed in the test, a tight one for states that undo or redo must bring back.
class ObjectInfoTest : public WindowsFixture {
protected:
    Gui::ObjectInfo* window() { return inter_->sob; }
    Ogre::MyMovableObject* shown(Ogre::SceneNode* node) { return Ogre::MyMovableObject::from(entityOf(node)); }
    void expectOrientation(const Quaternion& actual, const Quaternion& expected, const std::string& what)
    {
        // Quaternion::equals compares by angle, so q and -q, which are the same rotation, count as
        // equal. Half a degree is half of what one position of the rotation bar stands for.
        EXPECT_TRUE(actual.equals(expected, Ogre::Radian(Degree(0.5f)))) << what << ": " << actual << " != " << expected;
    }
    // Equal but for the rounding of the engine's normalising each orientation it is given.
    void expectSameOrientation(const Quaternion& actual, const Quaternion& expected, const std::string& what)
    {
        // 0.001 radians is about 0.06 degrees, far tighter than the half degree above.
        EXPECT_TRUE(actual.equals(expected, Ogre::Radian(1e-3f))) << what << ": " << actual << " != " << expected;
    }
};

TEST_F(ObjectInfoTest, ShowsNameAndPositionOnceAndIgnoresTheSameObjectAgain)
{
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3(100, 0, 350));
    window()->setObject(shown(crate));
    EXPECT_EQ(window()->name->getCaption(), "Name: crate_entity");
    EXPECT_EQ(window()->pos->getCaption(), "X: 100, Y: 0, Z: 350");
    // The bar starts at its last position, 99 of a range of 100, which stands for the size the
    // object has when selected.
    EXPECT_EQ(window()->w3scr2->getScrollPosition(), window()->w3scr2->getScrollRange() - 1);
    EXPECT_EQ(window()->w3edit->getOnlyText(), "1");

    // The node is moved behind the window's back; the old caption below shows that selecting the
    // same object again refreshes nothing.
    crate->setPosition(1, 2, 3);
    window()->setObject(shown(crate));
    EXPECT_EQ(window()->pos->getCaption(), "X: 100, Y: 0, Z: 350");

    // An object outside any group is not shown.
    Ogre::SceneNode* loose = scene_->getRootSceneNode()->createChildSceneNode();
    // This entity hangs on a plain node straight under the root, not on a group made by the
    // fixture, so the window must keep the crate.
    loose->attachObject(scene_->createEntity("loose", "rock.mesh"));
    window()->setObject(shown(loose));
    EXPECT_EQ(window()->obj, shown(crate));
}

// The group's orientation is base * rotation(bar position in degrees, chosen axis). The base goes
// on the left, so the turn is about the object's own axis. Choosing another axis makes the current
// orientation the new base and sets the bar to 0, so nothing jumps.
TEST_F(ObjectInfoTest, RotationIsAbsoluteFromTheBaseAndAnAxisChangeKeepsIt)
{
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3::ZERO);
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
    // Were the positions added up, 90, 45 and 0 would leave the crate at 135 degrees; measured
    // from the base, position 0 brings the base back exactly.
    dir->eventScrollChangePosition(dir, 0);
    expectOrientation(crate->getOrientation(), base, "back to 0");

    // Calling the event does not move the bar, so it is set to 90 first; otherwise the check for 0
    // after the axis change would prove nothing.
    dir->setScrollPosition(90);
    dir->eventScrollChangePosition(dir, 90);
    click(window()->rx);
    EXPECT_EQ(dir->getScrollPosition(), 0u) << "the bar measures from the new base";
    EXPECT_TRUE(window()->rx->getStateSelected());
    EXPECT_FALSE(window()->ry->getStateSelected());
    expectOrientation(window()->qa, yawed, "new base");
    dir->eventScrollChangePosition(dir, 180);
    expectOrientation(crate->getOrientation(), yawed * Quaternion(Degree(180), Vector3::UNIT_X), "pitch 180");
}

// The scale is base size * position / 100, with position 0 counted as 1. With base 2, position 50
// gives 1, 99 gives 1.98 and 0 gives 2 * 1 / 100 = 0.02.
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
    for (const Typed& t : {Typed{"letters", 0.02f}, Typed{"0", 0.02f}, Typed{"-4", 0.02f}, Typed{"3", 3}}) {
        type(window()->w3edit, t.text);
        click(window()->w3button);
        EXPECT_EQ(crate->getScale(), Vector3(t.scale)) << t.text;
    }
    EXPECT_EQ(window()->objSize, 3);
    // A typed size applies in full, 3 and not 3 * 99 / 100, although the bar returns to 99. From
    // then on the bar measures from the new base, so 50 gives 1.5.
    EXPECT_EQ(size->getScrollPosition(), 99u);
    size->eventScrollChangePosition(size, 50);
    EXPECT_EQ(crate->getScale(), Vector3(1.5f));
}

// The switch reaches exactly one level down: the group's own entity and its child's change, the
// grandchild's keeps its shadows.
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
    EXPECT_TRUE(entityOf(grandchild)->getCastShadows());
    click(window()->shadow);
    EXPECT_TRUE(entityOf(group)->getCastShadows());
    EXPECT_TRUE(entityOf(child)->getCastShadows());
}

// The child is the one selected, yet the whole group goes, from its top node down. This test sets
// no history, so the nodes are destroyed at once and not kept for undo.
TEST_F(ObjectInfoTest, DeleteRemovesTheWholeGroupHidesTheWindowAndClearsTheSelection)
{
    Ogre::MySceneNode* group = makeGroup("group", "crate.mesh", Vector3::ZERO);
    Ogre::MySceneNode* child = addChild(group, "child", "crate.mesh");
    addChild(child, "grandchild", "");
    makeGroup("other", "rock.mesh", Vector3(500, 0, 0));
    Ogre::MyMovableObject* picked = shown(child);
    data()->setMov(picked);
    window()->setObject(picked);
    window()->showWindow();
    ASSERT_TRUE(window()->wi->getVisible());
    ASSERT_EQ(window()->obj, picked);

    click(window()->w3del);
    EXPECT_FALSE(window()->wi->getVisible());
    EXPECT_EQ(window()->obj, nullptr);
    // The selection in the shared data points at the picked entity too, so it must be cleared
    // together with the window's own pointer.
    EXPECT_EQ(data()->getMov(), nullptr);
    EXPECT_FALSE(scene_->hasEntity("group_entity"));
    EXPECT_EQ(scene_->getRootSceneNode()->numChildren(), 2u); // the camera's node and "other"
    EXPECT_TRUE(scene_->hasEntity("other_entity"));
    // The child's entity is only detached (it hung on a destroyed child node).
    ASSERT_TRUE(scene_->hasEntity("child_entity"));
    EXPECT_FALSE(scene_->getEntity("child_entity")->isAttached());

    // Nothing shown: the edits do nothing.
    window()->w3scr1->eventScrollChangePosition(window()->w3scr1, 10);
    window()->w3scr2->eventScrollChangePosition(window()->w3scr2, 10);
    // The window is shown again so that the clicks below can land on its widgets while no object
    // is selected.
    window()->showWindow();
    const bool shadowState = window()->shadow->getStateSelected();
    click(window()->shadow);
    EXPECT_EQ(window()->shadow->getStateSelected(), shadowState);
    click(window()->w3test);
    click(window()->w3del);
    EXPECT_EQ(window()->obj, nullptr);
}

// With a history the group is detached instead of destroyed. The group pointer therefore stays
// valid after the click, and undo hangs the same node back under the root at its old position.
TEST_F(ObjectInfoTest, DeleteWithAnEditHistoryCanBeUndone)
{
    EditHistory history;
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
    EXPECT_EQ(group->getParent(), scene_->getRootSceneNode());
    EXPECT_EQ(group->getPosition(), Vector3(5, 6, 7));
    // Redo detaches the group again, so the node still exists for the check that follows.
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(group->getParent(), nullptr);
    data()->history = nullptr;
}

// One press of either bar is one step of the history: a drag of the thumb over several positions,
// each click of an arrow. Undo puts the group back exactly as it was before the press.
TEST_F(ObjectInfoTest, EachPressOfABarIsOneHistoryStep)
{
    EditHistory history;
    data()->history = &history;
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3(40, 5, -20));
    // A turned and scaled start makes undo restore real values; a reset to the identity
    // orientation and scale 1 would fail.
    crate->setOrientation(Quaternion(Degree(30), Vector3::UNIT_Z));
    crate->setScale(2, 2, 2);
    window()->setObject(shown(crate));
    window()->showWindow();
    renderFrames(1);

    struct Case { const char* bar; const char* step; int dx; };
    // The size bar starts at its right end, the rotation bar at its left.
    for (const Case& c : {Case{"w3/size", "scale crate", -25}, Case{"w3/dir", "rotate crate", 25}}) {
        SCOPED_TRACE(c.bar);
        auto* bar = widget<MyGUI::ScrollBar>(c.bar);
        const Quaternion orientation = crate->getOrientation();
        const Vector3 scale = crate->getScale();
        const size_t position = bar->getScrollPosition();
        const size_t steps = history.size();

        const MyGUI::IntPoint thumb = thumbOf(bar);
        std::vector<MyGUI::IntPoint> path;
        // Four moves of 25 pixels cover 100 pixels along the bar, and the last one also drops 40
        // pixels below it while the button is still held.
        for (int i = 1; i <= 4; ++i)
            path.emplace_back(thumb.left + c.dx * i, thumb.top + (i == 4 ? 40 : 0));
        drag(thumb, path);
        EXPECT_NE(bar->getScrollPosition(), position);
        // Without a real change the undo checks below would pass for nothing.
        EXPECT_FALSE(crate->getOrientation() == orientation && crate->getScale() == scale) << "the drag changed nothing";
        ASSERT_EQ(history.size(), steps + 1);
        EXPECT_EQ(history.nextUndoName(), c.step);
        const Quaternion draggedOrientation = crate->getOrientation();
        const Vector3 draggedScale = crate->getScale();

        ASSERT_TRUE(history.undo());
        // Orientation is compared with a tolerance and scale exactly, since a scale passes through
        // the node without being normalised.
        expectSameOrientation(crate->getOrientation(), orientation, "undone");
        EXPECT_EQ(crate->getScale(), scale);
        ASSERT_TRUE(history.redo());
        expectSameOrientation(crate->getOrientation(), draggedOrientation, "redone");
        EXPECT_EQ(crate->getScale(), draggedScale);

        // Each arrow click is a step of its own (the one towards the bar's free end).
        const MyGUI::IntCoord box = bar->getAbsoluteCoord();
        const MyGUI::IntPoint arrow = c.dx < 0 ? MyGUI::IntPoint(box.left + 8, box.top + box.height / 2)
                                               : MyGUI::IntPoint(box.right() - 8, box.top + box.height / 2);
        clickAt(arrow.left, arrow.top);
        clickAt(arrow.left, arrow.top);
        // One drag and two arrow clicks make three steps: the first case takes the history from 0
        // to 3, the second from 3 to 6.
        EXPECT_EQ(history.size(), steps + 3);
        EXPECT_EQ(history.nextUndoName(), c.step);
        ASSERT_TRUE(history.undo());
        ASSERT_TRUE(history.undo());
        // Two undos must stop at the state the drag left, not the one before it, which shows that
        // the arrow clicks did not merge with the drag or with each other.
        expectSameOrientation(crate->getOrientation(), draggedOrientation, "arrow clicks undone");
        EXPECT_EQ(crate->getScale(), draggedScale);
        // Both clicks are redone so that the next bar starts with nothing left undone in the
        // history.
        ASSERT_TRUE(history.redo());
        ASSERT_TRUE(history.redo());
    }
    // A change that comes without a press (the wheel, code) is a step at once.
    const size_t steps = history.size();
    window()->w3scr2->eventScrollChangePosition(window()->w3scr2, 10);
    // No frame is drawn between the change and this check, so the step must be recorded inside the
    // handler call itself.
    EXPECT_EQ(history.size(), steps + 1);
    // The history dies with this test, so the shared data must let go of it first.
    data()->history = nullptr;
}

} // namespace
