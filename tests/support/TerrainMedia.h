#pragma once

#include <OgreColourValue.h>
#include <OgreImage.h>

#include <functional>
#include <string>

namespace terraintest {

// A scratch folder for one test's heightmaps and images, registered as a location of "General".
// Files are written before the folder is registered so the group indexes them.
class MediaFolder {
public:
    MediaFolder();
    ~MediaFolder();

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Raw little-endian 16-bit samples, w x h, row-major.
    void writeHeightmap(const std::string& name, long w, long h, const std::function<short(long, long)>& sample);
    void writeBytes(const std::string& name, const std::string& bytes);
    std::string readBytes(const std::string& name) const;
    // An 8-bit RGB image; needs the Codec_STBI plug-in.
    void writeImage(const std::string& name, unsigned w, unsigned h,
                    const std::function<Ogre::ColourValue(unsigned, unsigned)>& colour);
    // Registered writable, so the heightmap store can save into it.
    void registerInGeneral();

private:
    std::string path_;
};

// Reference colour of layer-map pixel (x, y): distinct bytes for every pixel of a 1000 x 1000 map.
Ogre::ColourValue layerColour(unsigned x, unsigned y);

// Resident set size of this process in bytes (from /proc/self/statm).
size_t residentBytes();

} // namespace terraintest
