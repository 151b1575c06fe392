/*
 * Defines an empty node listener that overrides none of the engine's callbacks.
 */
#include "ListenerNode.h"

namespace Ogre {

ListenerNode::ListenerNode() = default;

ListenerNode::~ListenerNode() = default;

} // namespace Ogre
