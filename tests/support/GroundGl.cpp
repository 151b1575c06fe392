/*
 * Builds the page manager under the fixture's node, then loads its heightmap and layer image.
 */
#include "GroundGl.h"

namespace terraintest {

void GroundGl::SetUp()
{
    TerrainGl::SetUp();
    if (HasFatalFailure())
        return;
    ground = std::make_unique<Ogre::Stronicowanie>(kafle_);
    ground->loadTerrain("mapa.bin", 1000, 1000);
    ground->loadLayers("terrain.png");
}

} // namespace terraintest
