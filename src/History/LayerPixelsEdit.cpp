/*
 * Records a paint stroke on a layer image as the bytes of the pixels it changed. The constructor
 * copies the rectangle before the stroke, finish() reduces that copy to positions with old and new
 * bytes, and write() copies one set back for undo or redo. The image must outlive the entry, which
 * holds only a pointer to it.
 */
#include "LayerPixelsEdit.h"

#include <OgreImage.h>

#include <algorithm>
#include <cstring>

LayerPixelsEdit::LayerPixelsEdit(std::string name, Ogre::Image* image, long x0, long y0, long x1, long y1, World* world)
    : label(std::move(name)), image(image), pixelSize(Ogre::PixelUtil::getNumElemBytes(image->getFormat())),
      x0(std::max(0L, x0)), y0(std::max(0L, y0)), x1(std::min(long(image->getWidth()) - 1, x1)),
      y1(std::min(long(image->getHeight()) - 1, y1)), world(world), changed{0, 0, -1, -1}
{
    // A rectangle wholly outside the image leaves the snapshot empty, and finish() then returns
    // false.
    if (this->x0 > this->x1 || this->y0 > this->y1)
        return;
    const std::size_t rowBytes = std::size_t(this->x1 - this->x0 + 1) * pixelSize;
    snapshot.resize(rowBytes * std::size_t(this->y1 - this->y0 + 1));
    for (long y = this->y0; y <= this->y1; ++y)
        std::memcpy(&snapshot[std::size_t(y - this->y0) * rowBytes], pixel(this->x0, y), rowBytes);
}

std::uint8_t* LayerPixelsEdit::pixel(long x, long y) const
{
    // Image rows are stepped by the row span, while the snapshot packs its rows without gaps.
    return image->getData() + std::size_t(y) * image->getRowSpan() + std::size_t(x) * pixelSize;
}

bool LayerPixelsEdit::finish()
{
    // An inverted rectangle, which the first changed pixel shrinks to itself and later ones widen.
    changed = {x1, y1, x0, y0};
    const std::uint8_t* old = snapshot.data();
    for (long y = y0; y <= y1 && !snapshot.empty(); ++y) {
        for (long x = x0; x <= x1; ++x, old += pixelSize) {
            const std::uint8_t* now = pixel(x, y);
            if (std::memcmp(now, old, pixelSize) == 0)
                continue;
            // Row in the high 16 bits, column in the low 16: x 5, y 2 is stored as 131077. Both
            // coordinates must stay below 65536.
            positions.push_back(std::uint32_t(y) << 16 | std::uint32_t(x));
            changed = {std::min(changed.x0, x), std::min(changed.y0, y), std::max(changed.x1, x), std::max(changed.y1, y)};
            before.insert(before.end(), old, old + pixelSize);
            after.insert(after.end(), now, now + pixelSize);
        }
    }
    std::vector<std::uint8_t>().swap(snapshot);
    return !positions.empty();
}

void LayerPixelsEdit::write(bool useAfter)
{
    const std::vector<std::uint8_t>& values = useAfter ? after : before;
    if (world && !positions.empty())
        world->changing(changed, World::LAYERS);
    // Entry k owns the bytes from k * pixelSize, as finish() appends to the three lists together.
    for (std::size_t k = 0; k < positions.size(); ++k)
        std::memcpy(pixel(long(positions[k] & 0xFFFF), long(positions[k] >> 16)), &values[k * pixelSize], pixelSize);
    if (world && !positions.empty())
        world->changed(changed, World::LAYERS);
}

void LayerPixelsEdit::undo() { write(false); }

void LayerPixelsEdit::redo() { write(true); }

std::string LayerPixelsEdit::name() const { return label; }

std::size_t LayerPixelsEdit::bytes() const
{
    return sizeof(*this) + snapshot.capacity() + positions.capacity() * sizeof(std::uint32_t) + before.capacity() +
           after.capacity();
}

std::size_t LayerPixelsEdit::changedPixels() const { return positions.size(); }
