/*
 * Puts the started editor into a known view for the tests: bare ground, a fixed camera, and
 * helpers that send mouse events at window positions. SetUp clears the scene file's groups before
 * it places the camera. Moving the camera through lookFrom also runs the frame hook and renders a
 * frame, so ground queries made afterwards meet pages that are in place and world boxes that are
 * current.
 */
#include "ViewFixture.h"

#include "Flags.h"
#include "Interface.h"
#include "MySceneNode.h"
#include "Stronicowanie.h"

#include <MyGUI.h>
#include <OgreMeshManager.h>

#include <functional>
#include <vector>

using Ogre::Vector3;

namespace {

// Destroys the objects of a node's whole subtree, then the subtree.
void clearGroup(Ogre::MySceneNode* node)
{
    std::function<void(Ogre::SceneNode*)> objects = [&](Ogre::SceneNode* n) {
        for (Ogre::Node* child : n->getChildren())
            objects(static_cast<Ogre::SceneNode*>(child));
        if (auto* mine = dynamic_cast<Ogre::MySceneNode*>(n))
            mine->destroyAllAttachedMovableObjects();
    };
    objects(node);
    node->destroyAllNodes();
}

} // namespace

void ViewedApp::SetUp()
{
    StartedApp::SetUp();
    // A fatal failure in the base SetUp only returns from that method, so it is checked here
    // before app_ is used.
    if (HasFatalFailure())
        return;
    // The tests put their own objects on bare ground: the world's scene file objects go.
    std::vector<Ogre::MySceneNode*> groups;
    // The groups are listed first, so that the root's child list is not walked while groups are
    // being destroyed.
    for (Ogre::Node* child : app_->mSceneMgr->getRootSceneNode()->getChildren())
        if (auto* group = dynamic_cast<Ogre::MySceneNode*>(child))
            groups.push_back(group);
    for (Ogre::MySceneNode* group : groups)
        clearGroup(group);
    lookFrom(Vector3(600, 700, 1500), Vector3(600, 0, 500));
}

void ViewedApp::lookFrom(const Vector3& eye, const Vector3& target)
{
    app_->mCamera->setPosition(eye);
    app_->mCamera->lookAt(target);
    // The frame hook pages around the camera; the frame brings world boxes up to date.
    app_->frameRenderingQueued(frame(0.016f));
    Ogre::Root::getSingleton().renderOneFrame();
}

void ViewedApp::chooseMode(const char* button)
{
    app_->inter->clickMenu(app_->mGUI->findWidget<MyGUI::Button>(button));
}

bool ViewedApp::click(int x, int y, OIS::MouseButtonID button)
{
    app_->mouseMoved(at(x, y));
    return app_->mouseReleased(at(x, y), button);
}

Vector3 ViewedApp::groundUnder(int x, int y)
{
    Vector3 hit(-1, -1, -1);
    // ASSERT cannot be used in a function that returns a value, so a miss is reported and the test
    // goes on.
    EXPECT_TRUE(app_->getMouseHitPointGround(at(x, y), hit)) << x << ", " << y;
    return hit;
}

short ViewedApp::heightAt(const Vector3& world)
{
    const Ogre::Vector2 s = app_->st->getPixeltoVertexCoords(world.x, world.z);
    return app_->st->getTerrainPtr()->getPixel(long(s.x), long(s.y));
}

std::vector<short> ViewedApp::heights()
{
    const ::Terrain* t = app_->st->getTerrainPtr();
    return std::vector<short>(t->terrain, t->terrain + t->w * t->h);
}

Ogre::Entity* ViewedApp::crateAt(const Vector3& foot, const std::string& name)
{
    // The two trues keep shadow copies of the vertex and index buffers, so the geometry can be
    // read although the buffers are write-only.
    Ogre::MeshManager::getSingleton().load("crate.mesh", "General", Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                                          Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true, true);
    auto* joint = new Ogre::MySceneNode(app_->mSceneMgr, name);
    joint->setJoint(true);
    app_->mSceneMgr->getRootSceneNode()->addChild(joint);
    joint->setPosition(foot);
    Ogre::Entity* crate = app_->mSceneMgr->createEntity(name, "crate.mesh");
    crate->setQueryFlags(Ogre::Flags::STATIC_OBJ);
    joint->createChildSceneNode()->attachObject(crate);
    Ogre::Root::getSingleton().renderOneFrame();
    return crate;
}
