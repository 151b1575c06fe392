#pragma once

#include "MyImage.h"

#include <OgreImage.h>

#include <string>

// The layer map: one image on the heightmap's grid whose red, green and blue channels weight
// ground layers 1 to 3. Loaded by resource name from "General", saved to "Media/<name>".
class LayersTextures : public MyImage {
public:
    explicit LayersTextures(std::string name);

    Ogre::Image getCropImage(size_t offsetX, size_t offsetY, size_t width, size_t height);
    Ogre::Image getCropImage(const Ogre::Image* source, size_t offsetX, size_t offsetY, size_t width, size_t height);
    // Writes the map to "Media/<name>" relative to the working folder; the extension picks the codec.
    void save();

    std::string name;
    Ogre::Image map;
};
