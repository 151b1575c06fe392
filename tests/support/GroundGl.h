#pragma once

#include "TerrainGl.h"

#include "Stronicowanie.h"

#include <memory>

namespace terraintest {

// The page manager on TerrainGl's flat 1000 x 1000 heightmap and reference layer map, under
// "Kafle". Pages are built only when a test asks for them.
class GroundGl : public TerrainGl {
protected:
    void SetUp() override;
    void releaseEngineObjects() override { ground.reset(); }

    std::unique_ptr<Ogre::Stronicowanie> ground;
};

} // namespace terraintest
