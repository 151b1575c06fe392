#include "MySceneNode.h"

#include "Flags.h"
#include "ListenerNode.h"

#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreSceneManager.h>

#include <map>
#include <set>

namespace Ogre {

namespace {

// Live MySceneNodes by the scene manager that created them.
std::map<SceneManager*, std::set<MySceneNode*>>& liveNodes()
{
    static std::map<SceneManager*, std::set<MySceneNode*>> nodes;
    return nodes;
}

} // namespace

// Frees the MySceneNodes a scene manager still has when it shuts down. The manager calls
// this before it clears its scene, so the tree is still whole here.
class MySceneNode::SceneShutdown : public SceneManager::Listener {
public:
    void sceneManagerDestroyed(SceneManager* source) override
    {
        auto found = liveNodes().find(source);
        if (found == liveNodes().end())
            return;
        std::set<MySceneNode*> nodes;
        nodes.swap(found->second);
        liveNodes().erase(found);
        // Each node unhooks itself from its parent and children, so any order is safe.
        for (MySceneNode* node : nodes)
            delete node;
    }
};

MySceneNode::MySceneNode(SceneManager* creator)
    : SceneNode(creator), joint(false), typ(Flags::UNKNOWN)
{
    track();
}

MySceneNode::MySceneNode(SceneManager* creator, const String& name)
    : SceneNode(creator, name), joint(false), typ(Flags::UNKNOWN)
{
    track();
}

void MySceneNode::track()
{
    if (!mCreator)
        return;
    static SceneShutdown shutdown;
    auto inserted = liveNodes().emplace(mCreator, std::set<MySceneNode*>());
    if (inserted.second)
        mCreator->addListener(&shutdown);
    inserted.first->second.insert(this);
}

MySceneNode::~MySceneNode()
{
    if (mCreator) {
        auto found = liveNodes().find(mCreator);
        if (found != liveNodes().end())
            found->second.erase(this);
        // The manager forgets auto-tracking only for the nodes in its registry.
        if (mAutoTrackTarget)
            setAutoTracking(false);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        for (const auto& camera : mCreator->getCameras()) {
            if (camera.second->getAutoTrackTarget() == this)
                camera.second->setAutoTracking(false);
        }
#pragma GCC diagnostic pop
    }
    if (auto* listener = dynamic_cast<ListenerNode*>(getListener())) {
        setListener(nullptr);
        delete listener;
    }
    if (mParent)
        mParent->removeChild(this);
}

bool MySceneNode::isJoint() const { return joint; }

void MySceneNode::setJoint(bool j) { joint = j; }

int MySceneNode::getTyp() const { return typ; }

void MySceneNode::setTyp(int t) { typ = t; }

void MySceneNode::destroyAllAttachedMovableObjects()
{
    const ObjectMap objects = getAttachedObjects();
    for (MovableObject* object : objects) {
        detachObject(object);
        // Cameras have no movable-object factory; the manager destroys them apart.
        if (auto* camera = dynamic_cast<Camera*>(object))
            mCreator->destroyCamera(camera);
        else
            mCreator->destroyMovableObject(object);
    }
}

void MySceneNode::destroyAllNodes()
{
    destroyChildren(this);
    if (mParent)
        mParent->removeChild(this);
    delete this;
}

void MySceneNode::destroyChildren(Node* node)
{
    // Destroying a child changes the parent's child list: walk a copy.
    const ChildNodeMap children = node->getChildren();
    for (Node* child : children) {
        if (auto* mine = dynamic_cast<MySceneNode*>(child))
            mine->destroyAllNodes();
        else if (auto* plain = dynamic_cast<SceneNode*>(child))
            destroyPlainSubtree(plain);
    }
}

void MySceneNode::destroyPlainSubtree(SceneNode* node)
{
    destroyChildren(node);
    if (Node* parent = node->getParent())
        parent->removeChild(node);
    // A plain node is freed by the manager that lists it. One it does not list (the manager
    // answers "not found") has an owner elsewhere and is only taken out of the tree.
    if (SceneManager* creator = node->getCreator()) {
        try {
            creator->destroySceneNode(node);
        } catch (const ItemIdentityException&) {
        }
    }
}

} // namespace Ogre
