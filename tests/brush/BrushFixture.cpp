/*
 * Reads and paints layer-map pixels as bytes, and builds and hits terrain pages, for the brush
 * tests.
 */
#include "BrushFixture.h"

#include "Flags.h"

#include <cmath>

namespace brushtest {

int BrushFixture::channel(long x, long y, int layer)
{
    const Ogre::ColourValue c = ground->getLayersTexturesPtr()->map.getColourAt(x, y, 0);
    const float v = layer == 1 ? c.r : layer == 2 ? c.g : c.b;
    return static_cast<int>(std::lround(v * 255));
}

void BrushFixture::fillLayers(long x, long y, long half, int r, int g, int b)
{
    Ogre::Image& map = ground->getLayersTexturesPtr()->map;
    // Clipped to the 1000 x 1000 map; half 0 paints the one pixel, half 1 a 3 x 3 square.
    for (long py = y - half; py <= y + half; ++py)
        for (long px = x - half; px <= x + half; ++px)
            if (px >= 0 && py >= 0 && px < 1000 && py < 1000)
                map.setColourAt(Ogre::ColourValue(r / 255.0f, g / 255.0f, b / 255.0f), px, py, 0);
}

void BrushFixture::buildStartDisc()
{
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    scene_->_updateSceneGraph(camera_);
}

bool BrushFixture::groundBelow(float x, float z, Ogre::Vector3& hit)
{
    // The ray query needs current world transforms and boxes, so the graph is updated before each
    // cast.
    scene_->_updateSceneGraph(camera_);
    MyRaycast caster(2);
    caster.setRayMask(Ogre::Flags::GROUND_OBJ);
    return caster.raycastFromPoint(Ogre::Vector3(x, 30000, z), Ogre::Vector3::NEGATIVE_UNIT_Y, hit);
}

} // namespace brushtest
