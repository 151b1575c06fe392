#include "LayersTextures.h"

LayersTextures::LayersTextures(std::string name) : name(name) { map.load(name, "General"); }

Ogre::Image LayersTextures::getCropImage(size_t offsetX, size_t offsetY, size_t width, size_t height)
{
    return cropImage(&map, offsetX, offsetY, width, height);
}

Ogre::Image LayersTextures::getCropImage(const Ogre::Image* source, size_t offsetX, size_t offsetY, size_t width,
                                         size_t height)
{
    return cropImage(source, offsetX, offsetY, width, height);
}

void LayersTextures::save() { map.save("Media/" + name); }
