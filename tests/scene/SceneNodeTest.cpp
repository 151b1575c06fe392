/*
 * Exercises MySceneNode and MyMovableObject on a headless scene: joint lookup, removal of subtrees
 * and attached objects, and which nodes are freed when. The fixture's node helper hangs a
 * MySceneNode with its own CountingListener into the tree, so the death of a listener stands for
 * the death of its node. Tests compare the names still reachable from the root with that count,
 * because a node missing from the tree may be merely detached. Some tests reset root_ themselves
 * to see what shutdown frees; after that, scene_ and the node pointers dangle.
 */
#include "TestEngine.h"

#include "Flags.h"
#include "ListenerNode.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Ogre::MyMovableObject;
using Ogre::MySceneNode;

// Counts how many node listeners died, to see every node freed exactly once.
class CountingListener : public Ogre::ListenerNode {
public:
    ~CountingListener() override { ++destroyed; }
    static int destroyed;
};
int CountingListener::destroyed = 0;

// Counts engine nodes (not MySceneNodes) as they are destroyed.
class DestroyWatch : public Ogre::Node::Listener {
public:
    void nodeDestroyed(const Ogre::Node*) override { ++destroyed; }
    int destroyed = 0;
};

class SceneNodeTest : public testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        HeadlessEngine::SetUp();
        // The counter is static and outlives a test, so without this reset its value would carry
        // over into the next one.
        CountingListener::destroyed = 0;
    }

    // A loader-style node: built directly, hung in with addChild, with its own listener.
    MySceneNode* node(Ogre::SceneNode* parent, const std::string& name, bool joint = false)
    {
        // The creator comes from the parent, so the node gets the same scene manager as the tree
        // it joins; the test with two scenes depends on this. Tests do not delete the returned
        // pointer: destroyAllNodes or the shutdown of the scene ends the node.
        auto* n = new MySceneNode(parent->getCreator(), name);
        n->setJoint(joint);
        n->setListener(new CountingListener);
        parent->addChild(n);
        return n;
    }

    Ogre::Entity* cube(const std::string& name)
    {
        return scene_->createEntity(name, Ogre::SceneManager::PT_CUBE);
    }

    static void collectNames(Ogre::Node* n, std::set<std::string>& out)
    {
        // Nodes sharing a name would collapse into one entry, so a test has to give its nodes
        // distinct names.
        out.insert(n->getName());
        for (Ogre::Node* child : n->getChildren())
            collectNames(child, out);
    }

    std::set<std::string> treeNames()
    {
        std::set<std::string> names;
        collectNames(scene_->getRootSceneNode(), names);
        return names;
    }
};

TEST_F(SceneNodeTest, FreshNodeIsNotJointAndHoldsAnOrdinaryObject)
{
    // Both nodes live on the stack and are not hung into the tree. They go at the end of the test
    // body, before the fixture tears the scene down.
    MySceneNode unnamed(scene_);
    MySceneNode named(scene_, "named");
    for (MySceneNode* n : {&unnamed, &named}) {
        EXPECT_FALSE(n->isJoint());
        EXPECT_EQ(n->getTyp(), Ogre::Flags::UNKNOWN);
        // Pins the number behind the flag too, so renumbering the enum fails here.
        EXPECT_EQ(n->getTyp(), 1);
    }
    EXPECT_EQ(named.getName(), "named");
    named.setJoint(true);
    named.setTyp(Ogre::Flags::OMNI_LIGHT);
    EXPECT_TRUE(named.isJoint());
    EXPECT_EQ(named.getTyp(), 2);
}

TEST_F(SceneNodeTest, JointLookupFindsTheNearestJointAbove)
{
    // root - plainTop - outer(joint) - middle - inner(joint) - leaf
    //                                - plainUnderJoint (engine node)
    Ogre::SceneNode* plainTop = scene_->getRootSceneNode()->createChildSceneNode("plainTop");
    MySceneNode* outer = node(plainTop, "outer", true);
    MySceneNode* middle = node(outer, "middle");
    MySceneNode* inner = node(middle, "inner", true);
    MySceneNode* leaf = node(inner, "leaf");
    Ogre::SceneNode* plainUnderJoint = outer->createChildSceneNode("plainUnderJoint");

    struct Case {
        const char* what;
        Ogre::SceneNode* attachTo;
        MySceneNode* expected;
    };
    // The expected results are those of a climb that starts at the node the object hangs on and
    // ends at the first joint. From leaf it ends at inner and does not reach outer; from plainTop
    // it runs past the root and gives null.
    const std::vector<Case> cases = {
        {"directly on a joint node", outer, outer},
        {"through a non-joint child", middle, outer},
        {"through a plain engine child", plainUnderJoint, outer},
        {"two joint ancestors: the nearer", leaf, inner},
        {"on the nearer joint itself", inner, inner},
        {"only plain nodes above", plainTop, nullptr},
        {"unattached", nullptr, nullptr},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives the names e0 to e6, since the scene manager rejects a second entity
        // with the same name.
        Ogre::Entity* e = cube("e" + std::to_string(i++));
        if (c.attachTo)
            c.attachTo->attachObject(e);
        EXPECT_EQ(MyMovableObject::from(e)->getJointNode(), c.expected);
        EXPECT_EQ(MyMovableObject::jointNodeOf(e), c.expected);
    }

    Ogre::Light* light = scene_->createLight("lamp");
    leaf->attachObject(light);
    EXPECT_EQ(MyMovableObject::from(light)->getJointNode(), inner);

    EXPECT_EQ(MyMovableObject::getJointNode(nullptr), nullptr);
    EXPECT_EQ(MyMovableObject::getJointNode(scene_->getRootSceneNode()), nullptr);
    EXPECT_EQ(MyMovableObject::getJointNode(middle), outer);
}

TEST_F(SceneNodeTest, DestroyAllNodesRemovesTheWholeSubtreeAndKeepsObjects)
{
    Ogre::SceneNode* holder = scene_->getRootSceneNode()->createChildSceneNode("holder");
    MySceneNode* joint = node(holder, "joint", true);
    MySceneNode* child = node(joint, "child");
    MySceneNode* grandchild = node(child, "grandchild");
    node(grandchild, "greatGrandchild");
    MySceneNode* sibling = node(holder, "sibling", true);
    Ogre::Entity* kept = cube("kept");
    child->attachObject(kept);

    // joint is freed along with its subtree, so joint, child and grandchild dangle after this
    // call. holder, sibling and kept remain usable.
    joint->destroyAllNodes();

    const std::set<std::string> names = treeNames();
    for (const char* gone : {"joint", "child", "grandchild", "greatGrandchild"})
        EXPECT_EQ(names.count(gone), 0u) << gone;
    EXPECT_EQ(names.count("sibling"), 1u);
    ASSERT_EQ(holder->numChildren(), 1u);
    EXPECT_EQ(holder->getChild(0), sibling);
    // joint, child, grandchild and greatGrandchild make four; the listener of sibling must still
    // be alive.
    EXPECT_EQ(CountingListener::destroyed, 4);

    // The entity has to be detached but still listed by the scene manager, which owns it.
    ASSERT_TRUE(scene_->hasEntity("kept"));
    EXPECT_FALSE(kept->isAttached());
    EXPECT_EQ(kept->getParentSceneNode(), nullptr);
    refresh();
}

TEST_F(SceneNodeTest, DestroyAllAttachedMovableObjectsTakesOnlyTheNodesOwn)
{
    MySceneNode* joint = node(scene_->getRootSceneNode(), "joint", true);
    MySceneNode* child = node(joint, "child");
    joint->attachObject(cube("own"));
    joint->attachObject(scene_->createLight("ownLight"));
    joint->attachObject(scene_->createCamera("ownCamera"));
    // Hangs one level lower, to show that the call does not descend into child nodes.
    Ogre::Entity* childs = cube("childs");
    child->attachObject(childs);

    joint->destroyAllAttachedMovableObjects();

    EXPECT_EQ(joint->numAttachedObjects(), 0u);
    EXPECT_FALSE(scene_->hasEntity("own"));
    EXPECT_FALSE(scene_->hasLight("ownLight"));
    EXPECT_FALSE(scene_->hasCamera("ownCamera"));
    ASSERT_TRUE(scene_->hasEntity("childs"));
    EXPECT_EQ(childs->getParentSceneNode(), child);
}

TEST_F(SceneNodeTest, DeletingAGroupAsTheWindowsDoLeavesTheRestAlone)
{
    Ogre::SceneNode* root = scene_->getRootSceneNode();
    MySceneNode* group = node(root, "group", true);
    MySceneNode* part = node(group, "part");
    Ogre::Entity* picked = cube("picked");
    part->attachObject(picked);
    // body hangs on the group node itself and picked on a part below it, which is why the first is
    // destroyed and the second survives.
    group->attachObject(cube("body"));
    // Engine nodes in the group are destroyed through the manager that lists them.
    DestroyWatch watch;
    group->createChildSceneNode("plainPart")->setListener(&watch);
    part->createChildSceneNode()->setListener(&watch);
    // A plain node the manager does not list has another owner: it is only detached.
    auto unlisted = std::make_unique<Ogre::SceneNode>(scene_);
    part->addChild(unlisted.get());
    MySceneNode* other = node(root, "other", true);
    other->attachObject(cube("otherBody"));

    MySceneNode* found = MyMovableObject::from(picked)->getJointNode();
    ASSERT_EQ(found, group);
    // Objects go first: destroyAllNodes frees the group node itself, so found must not be used
    // after it.
    found->destroyAllAttachedMovableObjects();
    found->destroyAllNodes();

    EXPECT_FALSE(scene_->hasEntity("body"));
    EXPECT_TRUE(scene_->hasEntity("picked"));
    EXPECT_FALSE(scene_->hasSceneNode("plainPart"));
    // plainPart and the unnamed child carry the watch; unlisted does not.
    EXPECT_EQ(watch.destroyed, 2);
    EXPECT_EQ(unlisted->getParent(), nullptr);
    // The test owns this node and frees it while its scene manager still exists, before the root
    // is reset below.
    unlisted.reset();
    const std::set<std::string> names = treeNames();
    EXPECT_EQ(names.count("group") + names.count("part"), 0u);
    EXPECT_EQ(names.count("other"), 1u);
    EXPECT_EQ(CountingListener::destroyed, 2);
    refresh();

    // What is left is freed once when the scene shuts down.
    root_.reset();
    // group and part account for two; other is the third.
    EXPECT_EQ(CountingListener::destroyed, 3);
}

TEST_F(SceneNodeTest, SceneShutdownFreesEveryNodeOnce)
{
    Ogre::SceneNode* root = scene_->getRootSceneNode();
    MySceneNode* top = node(root, "top", true);
    // Makes the chain top - a - b, with the entity on the deepest node.
    node(node(top, "a"), "b")->attachObject(cube("deep"));
    // Orphaned when its listed parent goes; still freed at shutdown.
    Ogre::SceneNode* listed = root->createChildSceneNode("listed");
    node(listed, "orphan");
    // destroySceneNode detaches the children of the node without destroying them, so orphan lives
    // on without a parent.
    scene_->destroySceneNode(listed);
    // Auto-tracking a listed node; the manager must forget it when the node goes.
    MySceneNode* tracker = node(root, "tracker");
    tracker->setAutoTracking(true, root->createChildSceneNode("target"));
    // A camera following a node that is destroyed early.
    MySceneNode* followed = node(root, "followed");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    camera_->setAutoTracking(true, followed);
    // The camera holds a pointer to followed, so the end of the node has to clear the tracking
    // target, or the camera would be left pointing at freed memory.
    followed->destroyAllNodes();
    EXPECT_EQ(camera_->getAutoTrackTarget(), nullptr);
#pragma GCC diagnostic pop
    tracker->destroyAllNodes();
    refresh();
    EXPECT_EQ(CountingListener::destroyed, 2);

    root_.reset();
    // top, a, b and orphan add four to followed and tracker, which died before the shutdown.
    EXPECT_EQ(CountingListener::destroyed, 6);
}

TEST_F(SceneNodeTest, NodesOfOneSceneSurviveAnotherScenesShutdown)
{
    Ogre::SceneManager* second = root_->createSceneManager("DefaultSceneManager", "second");
    node(second->getRootSceneNode(), "elsewhere");
    MySceneNode* here = node(scene_->getRootSceneNode(), "here");

    root_->destroySceneManager(second);
    // This one is elsewhere, the node in the second scene; here must keep both its life and its
    // parent.
    EXPECT_EQ(CountingListener::destroyed, 1);
    EXPECT_EQ(here->getParent(), scene_->getRootSceneNode());
    root_.reset();
    EXPECT_EQ(CountingListener::destroyed, 2);
}

} // namespace
