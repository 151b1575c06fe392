#pragma once

class Terrain;

namespace Ogre {
class Image;
}

// The raise / lower and paint kernels of the brush: one disc of radius r samples around
// (column, row), weighted w = (r - d) / r (the centre alone at full weight for r = 0). Raise adds
// strength x w to each height (w cut to 0 in the outer tenth), kept in the 16-bit range; paint
// adds w x strength / 300 to one channel of the layer map (0 red, 1 green, 2 blue), kept in 0..1.
// Samples off the maps are skipped. Nothing is redrawn: the caller tells the world what changed.
class GroundBrush {
public:
    static void raise(Terrain& terrain, long column, long row, long r, int strength);
    static void paint(Ogre::Image& map, int channel, long column, long row, long r, int strength);
};
