#pragma once

#include <OgreNode.h>

namespace Ogre {

// Node listener that the scene loader puts on every node it creates. It reacts to nothing.
// A ListenerNode installed on a MySceneNode belongs to that node and is deleted with it.
class ListenerNode : public Node::Listener {
public:
    ListenerNode();
    ~ListenerNode() override;
};

} // namespace Ogre
