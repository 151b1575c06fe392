#pragma once

#include "MyImage.h"
#include "SafeFile.h"

#include <OgreImage.h>

#include <functional>
#include <string>

// A layer image: one image on the heightmap's grid whose red, green, blue and alpha channels
// weight four ground layers (terrain.png layers 1 to 4, terrain2.png layers 5 to 8). Loaded by
// resource name from "General" (a file that cannot be read raises an engine exception naming it
// and how to get the default back), saved to "Media/<name>".
//
// In memory the weights are always 8-bit RGBA (PF_BYTE_RGBA: bytes red, green, blue, alpha), so
// that the brush and the pages read four bytes a pixel whatever the file held; a file without an
// alpha channel has no weight on its fourth layer (alpha 0). The file's own pixel format is kept
// and used again by the save, so that a world whose fourth layer holds no weight saves byte for
// byte as it was read.
class LayersTextures : public MyImage {
public:
    // The pixel format of the weights in memory.
    static const Ogre::PixelFormat FORMAT = Ogre::PF_BYTE_RGBA;

    // Reads the image `name` from "General"; a PNG is decoded row by row into the weights, and
    // `progress` (0 to 1) follows the rows.
    explicit LayersTextures(std::string name, const std::function<void(float)>& progress = nullptr);
    // A layer image of width x height pixels with no weight anywhere, saved as 8-bit RGBA.
    LayersTextures(std::string name, Ogre::uint32 width, Ogre::uint32 height);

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
    // The pixel format a save writes `weights` (8-bit RGBA) in, for a file read as `fileFormat`:
    // the file's own when it holds the weights whole (8-bit, three or four colour channels; three
    // only while no alpha weight is set), else 8-bit RGB, or RGBA when an alpha weight is set.
    static Ogre::PixelFormat savedFormat(const Ogre::Image& weights, Ogre::PixelFormat fileFormat);
    // The same once it is known whether any alpha weight is set.
    static Ogre::PixelFormat savedFormat(bool alphaSet, Ogre::PixelFormat fileFormat);
    // The file bytes of 8-bit RGBA `weights` for a file of `fileFormat` at `path` (see
    // savedFormat); same failures and threads as encode().
    static std::string encodeWeights(const Ogre::Image& weights, Ogre::PixelFormat fileFormat, const std::string& path);
    // The file bytes of the map for `path`.
    std::string fileBytes(const std::string& path) const;
    // Replaces the map with the decoded bytes of an image file named like `name` (same checks as
    // at construction); raises the engine's exception when they are not a usable image.
    void load(const std::string& bytes);
    // The same from a PNG file read as it is needed (`source` as PngReader takes it).
    void loadPng(const std::function<std::size_t(unsigned char*, std::size_t)>& source,
                 const std::function<void(float)>& progress = nullptr);

    // Refuses a PNG whose chunks claim more bytes than the file has, or whose size is not a
    // layer image's (0, or more than 16385 pixels a side), before the codec sees it.
    static void checkPng(const std::string& bytes);

    std::string name;
    // The weights, FORMAT.
    Ogre::Image map;
    // The pixel format of the file read (FORMAT for a new image).
    Ogre::PixelFormat fileFormat = FORMAT;
};
