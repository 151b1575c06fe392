#pragma once

#include "GroundGl.h"

namespace brushtest {

// The page manager on a flat map (height 0) with helpers to read and paint it and to build and
// hit its pages.
class BrushFixture : public terraintest::GroundGl {
protected:
    short height(long column, long row) { return ground->getTerrainPtr()->getPixel(column, row); }
    // Layer-map pixel as 0..255 bytes.
    int channel(long x, long y, int layer);
    // Sets the layer-map pixels of a square around (x, y) to one colour given in bytes.
    void fillLayers(long x, long y, long half, int r, int g, int b);
    // The start disc of pages around the player's start point.
    void buildStartDisc();
    // Nearest ground point straight below (x, z), from far above.
    bool groundBelow(float x, float z, Ogre::Vector3& hit);
};

} // namespace brushtest
