/*
 * Walks the square of page cells around a point's cell and lists those without a page whose entity
 * is in the scene.
 */
#include "DiscHoles.h"

#include "Stronicowanie.h"

#include <OgreEntity.h>

namespace testsupport {

std::vector<std::pair<int, int>> discHoles(Ogre::Stronicowanie& ground, const Ogre::Vector3& at)
{
    std::vector<std::pair<int, int>> missing;
    const std::pair<int, int> cell = ground.getPlaneXY(int(at.x), int(at.z));
    for (int i = cell.first - ground.radius; i <= cell.first + ground.radius; ++i)
        for (int j = cell.second - ground.radius; j <= cell.second + ground.radius; ++j) {
            // The square's corners reach past the disc, so cells at radius distance or more are
            // dropped, like those off the map.
            if (i < -10 || i > 9 || j < -10 || j > 9 || ground.getDistanceToPlayerPos(i, j) >= ground.radius)
                continue;
            Strona* page = ground.getPlaneFromList(i, j);
            if (!page || !page->p0 || !page->p0->isInScene())
                missing.push_back({i, j});
        }
    return missing;
}

} // namespace testsupport
