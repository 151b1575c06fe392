#pragma once

#include "EditAction.h"
#include "World.h"

#include <cstdint>
#include <vector>

namespace Ogre {
class Image;
}

// Layer-image pixels changed by one paint stroke, kept as the bytes of each changed pixel
// before and after. Made before the stroke from the rectangle it may touch; finish() keeps only
// the pixels that changed. Undo and redo write the bytes back and tell `world` (when given) the
// rectangle of the changed pixels.
class LayerPixelsEdit : public EditAction {
public:
    LayerPixelsEdit(std::string name, Ogre::Image* image, long x0, long y0, long x1, long y1, World* world = nullptr);

    bool finish();

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

    std::size_t changedPixels() const;

private:
    std::uint8_t* pixel(long x, long y) const;
    void write(bool after);

    std::string label;
    Ogre::Image* image;
    std::size_t pixelSize;
    long x0, y0, x1, y1;
    std::vector<std::uint8_t> snapshot;
    // Changed pixels: their positions, then their bytes before and after, pixelSize each.
    std::vector<std::uint32_t> positions;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    World* world;
    World::Rect changed;
};
