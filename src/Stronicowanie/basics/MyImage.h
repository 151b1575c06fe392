#pragma once

#include <OgreImage.h>

// Cuts rectangles out of engine images.
class MyImage {
public:
    // A new image holding the rectangle (offsetX, offsetY, width, height) of `source`, in the
    // source's pixel format. When the rectangle does not fit inside the source, a copy of the
    // whole source comes back instead.
    Ogre::Image cropImage(const Ogre::Image* source, size_t offsetX, size_t offsetY, size_t width, size_t height);
    // The rectangle (x, y, width, height) of `source`, which may reach past its edges: pixels
    // beyond an edge repeat the edge's (the square of a page at the world's edge).
    static Ogre::Image clampedCrop(const Ogre::Image& source, long x, long y, size_t width, size_t height);
};
