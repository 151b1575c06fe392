#pragma once

#include <cstddef>
#include <cstdint>

class Terrain;

namespace Ogre {
class Image;
}

// The raise / lower and paint kernels of the brush: one disc of radius r samples around
// (column, row), weighted w = (r - d) / r (the centre alone at full weight for r = 0). Raise adds
// strength x w to each height (w cut to 0 in the outer tenth), kept in the 16-bit range. Paint
// moves each sample's layer weights towards the chosen layer by k = w x |strength| / 50 (kept in
// 0..1), or takes that layer away for a negative strength (see paintWeights).
// Samples off the maps are skipped. Nothing is redrawn: the caller tells the world what changed.
class GroundBrush {
public:
    // The strength at which a stroke's centre gets the whole step (k = 1): the strength bar's end.
    static constexpr int FULL_STRENGTH = 50;

    static void raise(Terrain& terrain, long column, long row, long r, int strength);
    // Paints ground layer `chosen` + 1 of the `count` layers (1 to 8) whose weights are the four
    // 8-bit channels (red, green, blue, alpha) of `first` (layers 1 to 4) and of `second`
    // (layers 5 to 8; may be null when count is 4 or less). Both are 8-bit RGBA images of one
    // size; channels past `count` are left as they are. A sample whose weights stay the same is
    // not written. Nothing is done for a chosen layer past `count` or images of another format.
    static void paint(Ogre::Image& first, Ogre::Image* second, std::size_t count, std::size_t chosen, long column,
                      long row, long r, int strength);

    // One sample's step: `weights` point at the 8-bit weights of its `count` layers, wherever they
    // are stored, and weights[chosen] is the painted one. With k in 0..1 (cut to it otherwise):
    //   towards: chosen' = chosen + k (255 - chosen), every other' = other (1 - k);
    //   away:    chosen' = chosen (1 - k), the others kept;
    // each rounded to the nearest whole number (halves away from 0) in 0..255. Returns whether a
    // weight changed.
    static bool paintWeights(std::uint8_t* const* weights, std::size_t count, std::size_t chosen, double k, bool away);
};
