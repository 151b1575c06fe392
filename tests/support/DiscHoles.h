#pragma once

#include <OgreVector.h>

#include <utility>
#include <vector>

namespace Ogre {
class Stronicowanie;
}

namespace testsupport {

// The cells of the page disc around `at` on the default world's map (cells -10 to 9 each way)
// that have no page with an entity in the scene: holes in the ground.
std::vector<std::pair<int, int>> discHoles(Ogre::Stronicowanie& ground, const Ogre::Vector3& at);

} // namespace testsupport
