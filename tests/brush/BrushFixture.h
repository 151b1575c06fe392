#pragma once

#include "TerrainGl.h"

#include "Stronicowanie.h"

#include <memory>

namespace brushtest {

// The page manager on a flat 1000 x 1000 heightmap (height 0) and the reference layer map, in a
// RenderSystem_GL window. Pages are built only when a test asks for them.
class BrushFixture : public terraintest::TerrainGl {
protected:
    void SetUp() override;
    void releaseEngineObjects() override { ground.reset(); }

    short height(long column, long row) { return ground->getTerrainPtr()->getPixel(column, row); }
    // Layer-map pixel as 0..255 bytes.
    int channel(long x, long y, int layer);
    // Sets the layer-map pixels of a square around (x, y) to one colour given in bytes.
    void fillLayers(long x, long y, long half, int r, int g, int b);
    // The start disc of pages around the player's start point.
    void buildStartDisc();
    // Nearest ground point straight below (x, z), from far above.
    bool groundBelow(float x, float z, Ogre::Vector3& hit);

    std::unique_ptr<Ogre::Stronicowanie> ground;
};

} // namespace brushtest
