#pragma once

#include "MyImage.h"
#include "SafeFile.h"

#include <OgreImage.h>

#include <string>

// The layer map: one image on the heightmap's grid whose red, green and blue channels weight
// ground layers 1 to 3. Loaded by resource name from "General" (a file that cannot be read
// raises an engine exception naming it and how to get the default back), saved to "Media/<name>".
class LayersTextures : public MyImage {
public:
    explicit LayersTextures(std::string name);

    Ogre::Image getCropImage(size_t offsetX, size_t offsetY, size_t width, size_t height);
    Ogre::Image getCropImage(const Ogre::Image* source, size_t offsetX, size_t offsetY, size_t width, size_t height);
    // Replaces "Media/<name>" (relative to the working folder) with the map, encoded by the
    // codec of the name's extension, never leaving a torn file; raises std::runtime_error
    // "<path>: <reason>" when it cannot. save() keeps the image it replaces as "<name>.bak".
    void save();
    void save(const std::string& path, SafeFile::Backup backup = SafeFile::NO_BACKUP);
    // The file bytes of `image` in the format of `path`'s extension; std::runtime_error
    // "<path>: <reason>" when the engine has no codec for it. Uses no state of the editor, so
    // it may run on any thread on an image that thread owns.
    static std::string encode(Ogre::Image& image, const std::string& path);
    // Replaces the map with the decoded bytes of an image file named like `name` (same checks as
    // at construction); raises the engine's exception when they are not a usable image.
    void load(const std::string& bytes);

    // Refuses a PNG whose chunks claim more bytes than the file has, or whose size is not a
    // layer image's (0, or more than 16385 pixels a side), before the codec sees it.
    static void checkPng(const std::string& bytes);

    std::string name;
    Ogre::Image map;
};
