/*
 * Selects objects with the mouse, moves them, and records finished moves in the edit history. In a
 * drag, mousePressed remembers the joint node and its starting transform, mouseMoved repositions
 * the node while the left button is held, and endDrag makes one history entry of the difference.
 * The selection lives in the shared DataConnector, whose mouseHitPos is also the reference point
 * for axis drags. moveToPointer is a separate one-step move that records its own entry.
 */
#include "ObjectTool.h"

#include "DataConnector.h"
#include "EditHistory.h"
#include "GroundSurface.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"
#include "Stronicowanie.h"

#include <MyGUI.h>
#include <OgreLogManager.h>

#include <memory>
#include <stdexcept>

namespace Ogre {

ObjectTool::ObjectTool(Camera* camera, SceneManager* scene, Stronicowanie* ground, OIS::Keyboard* keyboard)
    : mGround(ground), mKeyboard(keyboard), mDragNode(nullptr), mClearanceNode(nullptr), mClearance(0), mLastX(0),
      mLastY(0), mPointerName("arrow")
{
    mCamera = camera;
    mSceneMgr = scene;
}

void ObjectTool::mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    DataConnector* data = getDataConnector();
    // Cleared before the checks, so that a press that starts no drag leaves endDrag nothing to
    // record.
    mDragNode = nullptr;
    if (id != OIS::MB_Left || !data->getMov())
        return;
    mDragNode = data->getMov()->getJointNode();
    if (mDragNode) {
        // Taken before the first move; endDrag compares against it.
        mDragStart = NodeTransformEdit::Transform::placed(mDragNode);
        keepClearance(mDragNode);
    }
    // The axis drags measure from where the button went down.
    data->mouseHitPos.x = Real(arg.state.X.abs);
    data->mouseHitPos.y = Real(arg.state.Y.abs);
}

bool ObjectTool::groundAt(Real x, Real z, Real& y) const
{
    // The tests run left to right, so without a ground object or terrain the answer is false and y
    // is not written.
    return mGround && mGround->getTerrainPtr() && GroundSurface(mGround->getTerrainPtr()).heightAt(x, z, y);
}

// Remembers the node's height above the ground: at 12 over ground at 10 it is 2, and over ground
// at 15 mouseMoved then places the node at 17. Where no ground height is found mClearanceNode
// becomes null, which marks mClearance as not usable.
void ObjectTool::keepClearance(SceneNode* node)
{
    const Vector3& p = node->getPosition();
    Real ground = 0;
    mClearanceNode = groundAt(p.x, p.z, ground) ? node : nullptr;
    mClearance = p.y - ground;
}

void ObjectTool::showPointer(const String& name)
{
    // Runs on each hover motion, so MyGUI is called only when the pointer's name changes.
    if (name == mPointerName)
        return;
    mPointerName = name;
    MyGUI::PointerManager::getInstance().setPointer(name);
}

// Returns true when a joint node is being dragged, even if this motion left it in place, and false
// for hovering or when there is nothing to drag.
bool ObjectTool::mouseMoved(const OIS::MouseEvent& arg)
{
    const OIS::MouseState& ms = arg.state;
    DataConnector* data = getDataConnector();
    if (!ms.buttonDown(OIS::MB_Left)) {
        Vector3 hit;
        showPointer(mouseOverGround(arg, hit) ? "arrow" : "hand");
        return false;
    }
    if (!data->getMov())
        return false;
    MySceneNode* joint = data->getMov()->getJointNode();
    if (!joint)
        return false;
    Vector3 p = joint->getPosition();
    // A reference into the shared data: each axis step moves it up to the mouse, so the next step
    // adds only the new pixels. From 300 to 310 moves the node by 10 units.
    Vector3& ref = data->mouseHitPos;
    if (mKeyboard->isKeyDown(OIS::KC_X)) {
        p.x += Real(ms.X.abs) - ref.x;
        joint->setPosition(p);
        ref.x = Real(ms.X.abs);
    } else if (mKeyboard->isKeyDown(OIS::KC_Y)) {
        // Screen Y grows downwards, hence the reversed difference: going from 200 to 190 raises
        // the node by 10.
        p.y += ref.y - Real(ms.Y.abs);
        joint->setPosition(p);
        ref.y = Real(ms.Y.abs);
        // From here on the drag keeps the group at its new height above the ground.
        keepClearance(joint);
    } else {
        // Follows the ground point under the mouse at the height above the ground it had when
        // it was picked up; over the sky it stays.
        Vector3 hit;
        if (getMouseHitPointGround(arg, hit)) {
            // The stored clearance belongs to another node, or none could be measured at the
            // press, so it is measured where the node stands now.
            if (mClearanceNode != joint)
                keepClearance(joint);
            Real ground;
            // Without a ground height at either place the node keeps its own height and only x and
            // z follow.
            if (mClearanceNode == joint && groundAt(hit.x, hit.z, ground))
                p.y = ground + mClearance;
            p.x = hit.x;
            p.z = hit.z;
            joint->setPosition(p);
        }
    }
    return true;
}

void ObjectTool::endDrag()
{
    if (!mDragNode)
        return;
    // The drag from press to release is one entry, wherever the button comes up.
    std::unique_ptr<NodeTransformEdit> edit(new NodeTransformEdit("move " + mDragNode->getName(), mDragNode, mDragStart));
    // Cleared before recording, so a second call does nothing.
    mDragNode = nullptr;
    // A press and release without movement adds no entry.
    if (edit->unchanged())
        return;
    getDataConnector()->history->record(std::move(edit));
    if (onMoved)
        onMoved();
}

void ObjectTool::click(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    DataConnector* data = getDataConnector();
    const OIS::MouseState& ms = arg.state;
    Vector3 hit;
    const bool overGround = mouseOverGround(arg, hit);
    if (id == OIS::MB_Left) {
        if (overGround) {
            mGround->get3dPointer()->setPosition(hit);
        } else {
            if (data->getMov())
                if (MySceneNode* joint = data->getMov()->getJointNode())
                    joint->showBoundingBox(false);
            // overGround is also false over the sky, where getObjectHitObject throws. The message
            // is logged and setMov is not reached.
            try {
                MyMovableObject* picked = getObjectHitObject(arg, hit);
                data->setMov(picked);
                if (MySceneNode* joint = picked->getJointNode())
                    joint->showBoundingBox(true);
            } catch (const std::runtime_error& e) {
                LogManager::getSingleton().logMessage(e.what());
            }
        }
    } else if (id == OIS::MB_Right) {
        // Off the ground the selection's property window opens; on the ground the selection is
        // dropped. A selection outside any editable group has no window.
        MyMovableObject* selected = data->getMov();
        if (!overGround && selected) {
            if (selected->getJointNode() && onOpenWindow)
                onOpenWindow(selected);
        } else {
            // Also reached off the ground when nothing is selected.
            data->setMov(nullptr);
        }
    }
    data->mouseHitPos = Vector3(Real(ms.X.abs), Real(ms.Y.abs), Real(ms.Z.abs));
}

void ObjectTool::moveToPointer()
{
    DataConnector* data = getDataConnector();
    if (!data->getMov() || !data->getMov()->getParentSceneNode() || !mGround->get3dPointer())
        return;
    SceneNode* node = data->getMov()->getParentSceneNode();
    // Must be read before setPosition, as it is the state the edit starts from.
    const auto before = NodeTransformEdit::Transform::placed(node);
    node->setPosition(mGround->get3dPointer()->getPosition());
    std::unique_ptr<NodeTransformEdit> edit(new NodeTransformEdit("move " + node->getName() + " to the pointer", node, before));
    if (edit->unchanged())
        return;
    data->history->record(std::move(edit));
    if (onMoved)
        onMoved();
}

const AxisAlignedBox* ObjectTool::selectionBox()
{
    DataConnector* data = getDataConnector();
    if (!data->getMov())
        return nullptr;
    // Prefers the joint node, so the box covers the whole group, and falls back to the object's
    // own parent node.
    SceneNode* node = data->getMov()->getJointNode();
    if (!node)
        node = data->getMov()->getParentSceneNode();
    if (!node)
        return nullptr;
    // Brings the node and its children up to date first; otherwise the box could still be the one
    // from before a move.
    node->_update(true, false);
    mBox = node->_getWorldAABB();
    // The pointer refers to mBox, which the next call overwrites. An empty box is reported as
    // null.
    return mBox.isNull() ? nullptr : &mBox;
}

} // namespace Ogre
