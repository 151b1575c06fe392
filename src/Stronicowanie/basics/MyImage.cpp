/*
 * Copies a rectangle of pixels from one image into a new one, as raw bytes and without conversion.
 * Both functions take the pixel size from the source format, fill a tightly packed buffer row by
 * row and hand it to a fresh image with one mip level. They differ in how they treat a rectangle
 * that leaves the source: cropImage falls back to a full copy, clampedCrop stretches the border
 * pixels. No state is kept between calls.
 */
#include "MyImage.h"

#include <OgrePixelFormat.h>

#include <algorithm>
#include <cstring>

Ogre::Image MyImage::cropImage(const Ogre::Image* source, size_t offsetX, size_t offsetY, size_t width,
                               size_t height)
{
    if (offsetX + width > source->getWidth() || offsetY + height > source->getHeight())
        return Ogre::Image(*source);

    const Ogre::PixelFormat format = source->getFormat();
    const size_t bpp = Ogre::PixelUtil::getNumElemBytes(format);
    // Source rows are taken to follow each other without padding, so a row is exactly width times
    // bpp bytes.
    const size_t span = source->getWidth() * bpp;
    const size_t rowBytes = width * bpp;

    Ogre::uchar* buffer = OGRE_ALLOC_T(Ogre::uchar, rowBytes * height, Ogre::MEMCATEGORY_GENERAL);
    const Ogre::uchar* src = source->getData();
    for (size_t r = 0; r < height; ++r)
        std::memcpy(buffer + r * rowBytes, src + (offsetY + r) * span + offsetX * bpp, rowBytes);

    // The image takes the buffer over and frees it with itself.
    Ogre::Image crop;
    crop.loadDynamicImage(buffer, static_cast<Ogre::uint32>(width), static_cast<Ogre::uint32>(height), 1, format,
                          true, 1, 0);
    return crop;
}

Ogre::Image MyImage::clampedCrop(const Ogre::Image& source, long x, long y, size_t width, size_t height)
{
    const Ogre::PixelFormat format = source.getFormat();
    const size_t bpp = Ogre::PixelUtil::getNumElemBytes(format);
    // Signed sizes, because x and y may be negative and the clamping below would go wrong in
    // unsigned arithmetic.
    const long sourceWidth = long(source.getWidth()), sourceHeight = long(source.getHeight());
    const size_t span = size_t(sourceWidth) * bpp;
    Ogre::uchar* buffer = OGRE_ALLOC_T(Ogre::uchar, width * height * bpp, Ogre::MEMCATEGORY_GENERAL);
    const Ogre::uchar* src = source.getData();
    for (size_t r = 0; r < height; ++r) {
        const long sy = std::min(std::max(y + long(r), 0L), sourceHeight - 1);
        Ogre::uchar* out = buffer + r * width * bpp;
        // The part inside the source in one copy, the rest pixel by pixel from the nearest edge.
        const long inFrom = std::max(x, 0L), inTo = std::min(x + long(width), sourceWidth);
        for (long c = x; c < x + long(width); ++c) {
            // With x = -2, width 8 and a source 4 wide, inFrom is 0 and inTo is 4: columns -2 and
            // -1 repeat pixel 0, columns 0 to 3 go in one copy, columns 4 and 5 repeat pixel 3. A
            // rectangle wholly beside the source gives inFrom >= inTo and takes the edge pixel
            // throughout.
            if (c == inFrom && inFrom < inTo) {
                std::memcpy(out + size_t(c - x) * bpp, src + size_t(sy) * span + size_t(inFrom) * bpp, size_t(inTo - inFrom) * bpp);
                // The loop's own increment then moves on to inTo, the first column past the
                // source.
                c = inTo - 1;
                continue;
            }
            const long sx = std::min(std::max(c, 0L), sourceWidth - 1);
            std::memcpy(out + size_t(c - x) * bpp, src + size_t(sy) * span + size_t(sx) * bpp, bpp);
        }
    }
    Ogre::Image crop;
    crop.loadDynamicImage(buffer, static_cast<Ogre::uint32>(width), static_cast<Ogre::uint32>(height), 1, format, true,
                          1, 0);
    return crop;
}
