/*
 * Cuts a rectangle out of an engine image by copying its rows into a fresh buffer.
 */
#include "MyImage.h"

#include <OgrePixelFormat.h>

#include <cstring>

Ogre::Image MyImage::cropImage(const Ogre::Image* source, size_t offsetX, size_t offsetY, size_t width,
                               size_t height)
{
    // A rectangle may touch the border: offset 10 with width 90 fits a source 100 wide.
    if (offsetX + width > source->getWidth() || offsetY + height > source->getHeight())
        return Ogre::Image(*source);

    const Ogre::PixelFormat format = source->getFormat();
    const size_t bpp = Ogre::PixelUtil::getNumElemBytes(format);
    // Source rows are taken as packed, with no padding between them.
    const size_t span = source->getWidth() * bpp;
    const size_t rowBytes = width * bpp;

    // Allocated with the engine's macro because the image releases it the engine's way.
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
