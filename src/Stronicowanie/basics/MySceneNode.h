#pragma once

#include <OgreSceneNode.h>

namespace Ogre {

// Scene node made by the scene loader: knows whether it is the root of an editable object
// group (joint) and what it holds (a Flags::NodeType value).
//
// These nodes are built with new and hung into the tree with addChild, so the scene manager
// does not list them and would not free them. Each one is therefore recorded per creator and
// every node still alive is deleted when its scene manager shuts down. A MySceneNode also
// owns the ListenerNode installed on it.
class MySceneNode : public SceneNode {
public:
    explicit MySceneNode(SceneManager* creator);
    MySceneNode(SceneManager* creator, const String& name);
    ~MySceneNode() override;

    bool isJoint() const;
    void setJoint(bool j);
    int getTyp() const;
    void setTyp(int t);

    // Destroys, through the creator, every movable object attached directly to this node.
    void destroyAllAttachedMovableObjects();
    // Destroys this node and its whole subtree, children first. Objects attached to the
    // destroyed nodes are only detached. The node must not be used afterwards.
    void destroyAllNodes();

    bool joint;
    int typ;

private:
    class SceneShutdown;

    void track();
    static void destroyChildren(Node* node);
    // Destroys a node that is not a MySceneNode together with its subtree.
    static void destroyPlainSubtree(SceneNode* node);
};

} // namespace Ogre
