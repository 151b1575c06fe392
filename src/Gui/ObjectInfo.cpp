/*
 * Edits the selected object's group through its joint node: rotation, uniform scale, shadows,
 * deletion, and pressing the object's shape into the ground. Both bars measure from a base, qa for
 * the orientation and objSize for the scale, so each position gives an absolute result and nothing
 * adds up during a drag. Single actions are recorded at once, while a held bar press keeps its
 * start transform until pressEnded turns it into one history entry. After an undo or redo, refresh
 * works backwards from the node to the bar positions and takes a new base when no position fits.
 * Calls that change the selection or the base end the held press first.
 */
#include "ObjectInfo.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "Flags.h"
#include "GroundFollower.h"
#include "HeightsEdit.h"
#include "NodeTransformEdit.h"
#include "ShadowsEdit.h"
#include "MyMovableObject.h"
#include "MyRaycast.h"
#include "MySceneNode.h"
#include "Stronicowanie.h"

#include <OgreStringConverter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Gui {

namespace {

// How far a reading may lie from a bar position and still be shown there.
const Ogre::Real BAR_TOLERANCE = 0.01f;

} // namespace

// The layout with "w3" must be loaded first, as findWidget throws by default for a missing name.
// Delegates and the press callback keep this pointer, so the object has to stay in place while
// they can fire.
ObjectInfo::ObjectInfo(MyGUI::Gui* gui)
    : mGUI(gui), obj(nullptr), qa(Ogre::Quaternion::IDENTITY), objSize(1), press([this] { pressEnded(); })
{
    wi = mGUI->findWidget<MyGUI::Window>("w3");
    w3scr1 = mGUI->findWidget<MyGUI::ScrollBar>("w3/dir");
    w3scr1->eventScrollChangePosition += MyGUI::newDelegate(this, &ObjectInfo::w3ScrollDir);
    w3scr2 = mGUI->findWidget<MyGUI::ScrollBar>("w3/size");
    w3scr2->eventScrollChangePosition += MyGUI::newDelegate(this, &ObjectInfo::w3ScrollSize);
    w3button = mGUI->findWidget<MyGUI::Button>("w3/save");
    w3button->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::w3saveSize);
    w3del = mGUI->findWidget<MyGUI::Button>("w3/delete");
    w3del->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::w3DeleteClick);
    w3test = mGUI->findWidget<MyGUI::Button>("w3/test");
    w3test->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::w3TestClick);
    w3edit = mGUI->findWidget<MyGUI::EditBox>("w3/edit");
    rx = mGUI->findWidget<MyGUI::Button>("w3/x");
    ry = mGUI->findWidget<MyGUI::Button>("w3/y");
    rz = mGUI->findWidget<MyGUI::Button>("w3/z");
    for (MyGUI::Button* axis : {rx, ry, rz})
        axis->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::choseXYZ);
    name = mGUI->findWidget<MyGUI::TextBox>("w3/name");
    pos = mGUI->findWidget<MyGUI::TextBox>("w3/pos");
    shadow = mGUI->findWidget<MyGUI::Button>("w3/shadow");
    shadow->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::w3switchShadow);
}

// Gives null when nothing is selected, so callers that test the result have also tested obj.
Ogre::MySceneNode* ObjectInfo::joint() { return obj ? obj->getJointNode() : nullptr; }

void ObjectInfo::recordTransform(const std::string& action, const std::function<void()>& change)
{
    Ogre::MySceneNode* j = joint();
    EditHistory* history = getDataConnector()->history;
    if (!j || !history) {
        change();
        return;
    }
    // The held press is recorded before the "before" transform is read; otherwise its movement
    // would be part of this step as well.
    press.end();
    const auto before = NodeTransformEdit::Transform::placed(j);
    change();
    std::unique_ptr<NodeTransformEdit> edit(new NodeTransformEdit(action + " " + j->getName(), j, before));
    if (!edit->unchanged())
        history->record(std::move(edit));
}

void ObjectInfo::transformByBar(MyGUI::ScrollBar* bar, const std::string& action, const std::function<void()>& change)
{
    Ogre::MySceneNode* j = joint();
    // When no press of this bar is under way, or there is no history, the change goes through
    // recordTransform instead.
    if (!j || !getDataConnector()->history || !press.follows(bar)) {
        recordTransform(action, change);
        return;
    }
    // Only the first change of a press stores node, transform and action name. Later ones just
    // move the node, so an undo returns to where the press began.
    if (!pressJoint) {
        pressJoint = j;
        pressStart = NodeTransformEdit::Transform::placed(j);
        pressAction = action;
    }
    change();
}

void ObjectInfo::pressEnded()
{
    Ogre::MySceneNode* j = pressJoint;
    // Cleared before the early return, so that the next press always takes a new start transform.
    // The entry uses the stored node, not the current selection.
    pressJoint = nullptr;
    EditHistory* history = getDataConnector()->history;
    if (!j || !history)
        return;
    std::unique_ptr<NodeTransformEdit> edit(new NodeTransformEdit(pressAction + " " + j->getName(), j, pressStart));
    if (!edit->unchanged())
        history->record(std::move(edit));
}

void ObjectInfo::finishEdits() { press.end(); }

std::vector<Ogre::MovableObject*> ObjectInfo::shadowObjects()
{
    // Needs a selected object. The list must cover the same objects that setGroupShadows changes,
    // namely obj and what hangs on the joint's direct children, or an undo would miss some.
    std::vector<Ogre::MovableObject*> objects{obj};
    if (Ogre::MySceneNode* j = joint()) {
        for (Ogre::Node* child : j->getChildren()) {
            if (auto* node = dynamic_cast<Ogre::SceneNode*>(child))
                for (Ogre::MovableObject* attached : node->getAttachedObjects())
                    objects.push_back(attached);
        }
    }
    return objects;
}

void ObjectInfo::setObject(Ogre::MyMovableObject* o)
{
    // Selecting the same object again keeps the bars and their base as they are.
    if (!o || o == obj)
        return;
    Ogre::MySceneNode* j = o->getJointNode();
    if (!j)
        return;
    // Ends the press of the former object before qa, objSize and the bars are set for the new one.
    press.end();
    qa = j->getOrientation();
    w3scr1->setScrollPosition(0);
    name->setCaption("Name: " + o->getName());
    showPosition(j);
    obj = o;
    // The last position stands for the object's present size, from which the bar can only shrink
    // it; a larger size has to be typed.
    w3scr2->setScrollPosition(w3scr2->getScrollRange() - 1);
    // One axis is enough because scaleGroup sets all three alike.
    const float scale = j->getScale().x;
    w3edit->setCaption(Ogre::StringConverter::toString(scale, 6));
    objSize = scale;
    shadow->setStateSelected(o->getCastShadows());
}

void ObjectInfo::showPosition(Ogre::MySceneNode* j)
{
    const Ogre::Vector3& p = j->getPosition();
    pos->setCaption("X: " + Ogre::StringConverter::toString(p.x, 4) + ", Y: " + Ogre::StringConverter::toString(p.y, 4) +
                    ", Z: " + Ogre::StringConverter::toString(p.z, 4));
}

void ObjectInfo::showWindow()
{
    wi->setVisible(true);
    noteShown();
}

void ObjectInfo::hideWindow()
{
    press.end();
    wi->setVisible(false);
}

bool ObjectInfo::shown() const { return wi->getVisible(); }

void ObjectInfo::refresh()
{
    if (!obj || !wi->getVisible())
        return;
    Ogre::MySceneNode* j = joint();
    // The object may have left the scene through an undo or redo, so it is let go before the
    // window hides.
    if (!j || !obj->isInScene()) {
        press.end();
        obj = nullptr;
        wi->setVisible(false);
        return;
    }
    showPosition(j);
    shadow->setStateSelected(obj->getCastShadows());
    showRotation(j);
    showScale(j);
}

void ObjectInfo::showRotation(Ogre::MySceneNode* j)
{
    // rotateGroup turns the base about the chosen local axis: orientation = base * turn.
    const Ogre::Quaternion turn = qa.Inverse() * j->getOrientation();
    const Ogre::Vector3 axis = rx->getStateSelected() ? Ogre::Vector3::UNIT_X
                               : rz->getStateSelected() ? Ogre::Vector3::UNIT_Z
                                                        : Ogre::Vector3::UNIT_Y;
    // The vector part of a rotation quaternion points along its axis. What remains after removing
    // the chosen axis shows a turn about some other one, which the bar cannot express, so the
    // present orientation becomes the base at position 0.
    const Ogre::Vector3 v(turn.x, turn.y, turn.z);
    const Ogre::Real along = v.dotProduct(axis);
    const size_t range = w3scr1->getScrollRange();
    if ((v - axis * along).length() > 1e-4f) {
        qa = j->getOrientation();
        w3scr1->setScrollPosition(0);
        return;
    }
    // A quaternion holds half the angle, hence the factor 2. Adding 720 makes the result positive
    // before fmod: -90 degrees becomes 630 and then 270, which is position 270 on a bar of range
    // 360.
    Ogre::Real degrees = Ogre::Degree(Ogre::Radian(2 * std::atan2(along, turn.w))).valueDegrees();
    degrees = std::fmod(degrees + 720, 360);
    const Ogre::Real steps = degrees / 360 * Ogre::Real(range);
    // Rounding can reach the range itself, one past the last position; the remainder brings it
    // back to 0, which is the same angle.
    const size_t nearest = size_t(std::lround(steps)) % range;
    w3scr1->setScrollPosition(nearest);
}

void ObjectInfo::showScale(Ogre::MySceneNode* j)
{
    // The bar's position p scales to objSize * max(p, 1) / range; its last position stands for
    // the base size itself (as setObject shows it).
    const Ogre::Real scale = j->getScale().x;
    const size_t range = w3scr2->getScrollRange();
    // With objSize 2 and range 100, a scale of 1 gives 50 steps and position 50, while a scale of
    // 3 gives 150, fits no position and becomes the new base. An objSize of 0 would divide by
    // zero, so it gives 0 steps.
    const Ogre::Real steps = objSize > 0 ? scale / objSize * Ogre::Real(range) : 0;
    const long nearest = std::lround(steps);
    // The base size is tested first, since its 100 steps on a bar of range 100 would lie outside
    // the positions. The tolerance is a hundredth of one step.
    if (std::abs(scale - objSize) <= BAR_TOLERANCE * objSize / Ogre::Real(range)) {
        w3scr2->setScrollPosition(range - 1);
    } else if (nearest >= 1 && nearest < long(range) && std::abs(steps - Ogre::Real(nearest)) <= BAR_TOLERANCE) {
        w3scr2->setScrollPosition(size_t(nearest));
    } else {
        objSize = scale;
        w3edit->setCaption(Ogre::StringConverter::toString(scale, 6));
        w3scr2->setScrollPosition(range - 1);
    }
}

void ObjectInfo::rotateGroup(Ogre::Degree angle)
{
    Ogre::MySceneNode* j = joint();
    if (!j)
        return;
    // Starting again from the base makes the angle absolute; without this line each bar event of a
    // drag would add its turn to the one before.
    j->setOrientation(qa);
    if (rx->getStateSelected())
        j->pitch(angle);
    if (ry->getStateSelected())
        j->yaw(angle);
    if (rz->getStateSelected())
        j->roll(angle);
}

void ObjectInfo::w3ScrollDir(MyGUI::ScrollBar* bar, size_t position)
{
    // Position 90 of range 360 gives 0.25 and so 90 degrees. The last position stays one step
    // short of a full turn, which would equal position 0.
    const float f = float(position) / float(bar->getScrollRange());
    transformByBar(bar, "rotate", [&] { rotateGroup(Ogre::Degree(f * 360)); });
}

void ObjectInfo::choseXYZ(MyGUI::Widget* button)
{
    Ogre::MySceneNode* j = joint();
    if (!j)
        return;
    // The press is ended while the node still has the orientation reached by it, before that
    // becomes the new base.
    press.end();
    // The bar measures from the new base: it stands at 0.
    qa = j->getOrientation();
    w3scr1->setScrollPosition(0);
    for (MyGUI::Button* axis : {rx, ry, rz})
        axis->setStateSelected(false);
    button->castType<MyGUI::Button>()->setStateSelected(true);
}

void ObjectInfo::scaleGroup(Ogre::Real s)
{
    if (Ogre::MySceneNode* j = joint())
        j->setScale(s, s, s);
}

void ObjectInfo::w3ScrollSize(MyGUI::ScrollBar* bar, size_t position)
{
    if (!obj)
        return;
    // The bar's first position would scale the group to nothing, and a save would store an
    // object nobody can see or pick again: it gives the smallest step instead.
    const size_t steps = position > 0 ? position : 1;
    // With objSize 2 and range 100, position 25 gives scale 0.5 and position 0 counts as 1, giving
    // 0.02.
    transformByBar(bar, "scale", [&] { scaleGroup(objSize * float(steps) / float(bar->getScrollRange())); });
}

void ObjectInfo::w3saveSize(MyGUI::Widget*)
{
    if (!obj)
        return;
    // A size that is not a number, or not above 0, would scale the group to nothing: ignored.
    const Ogre::Real typed = Ogre::StringConverter::parseReal(w3edit->getOnlyText(), 0);
    // The negated comparison catches NaN too, and isfinite keeps out an infinite size.
    if (!(typed > 0) || !std::isfinite(typed))
        return;
    // The typed size becomes the base before the change runs, because the change reads objSize;
    // the bar moves to its end to match.
    objSize = typed;
    w3scr2->setScrollPosition(w3scr2->getScrollRange() - 1);
    recordTransform("scale", [&] { scaleGroup(objSize); });
}

void ObjectInfo::setGroupShadows(bool cast)
{
    Ogre::MySceneNode* j = joint();
    if (!j)
        return;
    // obj is set here, because joint gives a node only for a selected object.
    obj->setCastShadows(cast);
    for (Ogre::Node* child : j->getChildren()) {
        auto* node = dynamic_cast<Ogre::SceneNode*>(child);
        if (!node)
            continue;
        for (Ogre::MovableObject* attached : node->getAttachedObjects())
            attached->setCastShadows(cast);
    }
}

void ObjectInfo::w3switchShadow(MyGUI::Widget*)
{
    if (!obj)
        return;
    // Ends a held bar press first, so that its entry comes before the shadow entry in the history.
    press.end();
    shadow->setStateSelected(!shadow->getStateSelected());
    // The edit is built before the shadows change and finished afterwards, so the change lies
    // between the two; the button is switched earlier because both the name and the change read
    // it.
    std::unique_ptr<ShadowsEdit> edit(new ShadowsEdit(std::string(shadow->getStateSelected() ? "shadows on " : "shadows off ") +
                                                          obj->getName(), shadowObjects()));
    setGroupShadows(shadow->getStateSelected());
    edit->finish();
    if (EditHistory* history = getDataConnector()->history)
        history->record(std::move(edit));
}

void ObjectInfo::deleteGroup()
{
    if (!obj)
        return;
    press.end();
    // Must be read before obj is cleared, since joint would give null afterwards.
    Ogre::MySceneNode* j = joint();
    // Whatever happens below, the object is gone or broken: nothing may point at it any more.
    obj = nullptr;
    getDataConnector()->setMovNull();
    if (j)
        removeGroup(j, getDataConnector()->history);
}

void ObjectInfo::w3DeleteClick(MyGUI::Widget*)
{
    deleteGroup();
    hideWindow();
}

namespace {

// Runs `write` with `group` held still by the ground follower (when there is one): the imprinted
// object must not climb onto its own imprint, while the others standing there follow it.
void holdingStill(Ogre::SceneNode* group, const std::function<void()>& write)
{
    // The release sits in a destructor so that the group is let go even when the write throws. A
    // null follower makes both hold and release do nothing.
    struct Hold {
        GroundFollower* follower;
        Ogre::SceneNode* group;
        ~Hold()
        {
            if (follower)
                follower->release(group);
        }
    } hold{DataConnectSing::getSingleton()->getDataConnector()->follower, group};
    if (hold.follower)
        hold.follower->hold(group);
    write();
}

} // namespace

void ObjectInfo::imprint()
{
    Ogre::MySceneNode* j = joint();
    // imprintHeld uses the joint and the ground without testing them, so both are tested here.
    if (!j || !getDataConnector()->ground)
        return;
    holdingStill(j, [this] { imprintHeld(); });
}

void ObjectInfo::imprintHeld()
{
    Ogre::MySceneNode* j = joint();
    Ogre::Stronicowanie* ground = getDataConnector()->ground;
    const Ogre::AxisAlignedBox& box = obj->getWorldBoundingBox(false);
    // Leaves before the world is told of a change, so each call of changing is matched by one of
    // changed.
    if (!box.isFinite())
        return;
    const Ogre::Vector3 h = box.getHalfSize();
    const Ogre::Vector3 c = box.getCenter();
    const Ogre::Vector2 low = ground->getPixeltoVertexCoords(c.x - h.x, c.z - h.z);
    const Ogre::Vector2 high = ground->getPixeltoVertexCoords(c.x + h.x, c.z + h.z);
    // One sample is added on each side, because the coordinates lose their fraction in the
    // conversion. w3TestClick builds its edit over the same margin; if one grows, the other has to
    // follow, or an undo would miss written samples.
    const World::Rect under{long(low.x) - 1, long(low.y) - 1, long(high.x) + 1, long(high.y) + 1};
    ground->getWorld()->changing(under, World::HEIGHTS);
    MyRaycast caster;
    caster.setRayMask(Ogre::Flags::MOVING_OBJ);
    // One ray straight down per heightmap sample under the box; where it meets this object, the
    // sample takes the height of the object's surface.
    for (int x = int(-h.x); x < h.x; x += 20) {
        for (int z = int(-h.z); z < h.z; z += 20) {
            const int bx = int(c.x + x);
            const int bz = int(c.z + z);
            const Ogre::Vector2 sample = ground->getPixeltoVertexCoords(Ogre::Real(bx), Ogre::Real(bz));
            const Ogre::Ray down(Ogre::Vector3(Ogre::Real(bx), j->getPosition().y + 100, Ogre::Real(bz)),
                                 Ogre::Vector3::NEGATIVE_UNIT_Y);
            Ogre::Vector3 hit;
            Ogre::Entity* entity = nullptr;
            // Objects are told apart by name, so a hit on an entity with another name leaves the
            // sample as it is.
            if (caster.raycastFromPoint(down, hit, entity) && entity->getName() == obj->getName()) {
                // The heightmap takes a short, and converting a float outside its limits is
                // undefined, so the height is clamped first. The fraction is cut towards zero:
                // 12.7 is stored as 12.
                const Ogre::Real height = std::min(32767.0f, std::max(-32768.0f, hit.y));
                ground->getTerrainPtr()->setPixel(long(sample.x), long(sample.y), short(height));
            }
        }
    }
    ground->getWorld()->changed(under, World::HEIGHTS);
}

void ObjectInfo::w3TestClick(MyGUI::Widget*)
{
    if (!obj)
        return;
    press.end();
    Ogre::Stronicowanie* ground = getDataConnector()->ground;
    EditHistory* history = getDataConnector()->history;
    const Ogre::AxisAlignedBox& box = obj->getWorldBoundingBox(false);
    // Without a history or a finite box there is nothing to record; imprint is still called and
    // makes its own checks.
    if (!ground || !history || !box.isFinite()) {
        imprint();
        return;
    }
    // The samples under the object's box (and one around it) are the only ones it can change.
    const Ogre::Vector2 low = ground->getPixeltoVertexCoords(box.getMinimum().x, box.getMinimum().z);
    const Ogre::Vector2 high = ground->getPixeltoVertexCoords(box.getMaximum().x, box.getMaximum().z);
    // Built before the imprint so that it can hold the heights from before, and finished after it;
    // when finish returns false, no entry is made.
    std::unique_ptr<HeightsEdit> edit(new HeightsEdit("imprint " + obj->getName(), ground->getTerrainPtr(), long(low.x) - 1,
                                                      long(low.y) - 1, long(high.x) + 1, long(high.y) + 1,
                                                      ground->getWorld()));
    // Its undo and redo keep the object still as the imprint did.
    Ogre::SceneNode* group = joint();
    // The node is captured by value because the selection may be different when the undo runs.
    edit->around = [group](const std::function<void()>& write) { holdingStill(group, write); };
    imprint();
    if (edit->finish())
        history->record(std::move(edit));
}

} // namespace Gui
