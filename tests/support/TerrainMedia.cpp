/*
 * Writes and reads the terrain tests' files in a temporary folder, computes test colours and
 * measures process memory. The folder gets a random name on construction and is removed with its
 * contents on destruction. Heightmaps are encoded in memory and handed to writeBytes in one piece.
 */
#include "TerrainMedia.h"

#include <OgreResourceGroupManager.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace terraintest {

MediaFolder::MediaFolder()
{
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() / ("terrain-test-" + std::to_string(rd()))).string();
    std::filesystem::create_directories(path_);
}

MediaFolder::~MediaFolder()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void MediaFolder::writeHeightmap(const std::string& name, long w, long h,
                                 const std::function<short(long, long)>& sample)
{
    std::string bytes(static_cast<size_t>(2 * w * h), '\0');
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            // Going through unsigned keeps the shift free of sign bits: -2 becomes 0xFFFE and is
            // stored as FE, FF.
            const unsigned short v = static_cast<unsigned short>(sample(x, y));
            bytes[2 * (x + y * w)] = static_cast<char>(v & 0xff);
            bytes[2 * (x + y * w) + 1] = static_cast<char>(v >> 8);
        }
    writeBytes(name, bytes);
}

void MediaFolder::writeBytes(const std::string& name, const std::string& bytes)
{
    std::ofstream out(file(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MediaFolder::readBytes(const std::string& name) const
{
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void MediaFolder::writeImage(const std::string& name, unsigned w, unsigned h,
                             const std::function<Ogre::ColourValue(unsigned, unsigned)>& colour)
{
    Ogre::Image image(Ogre::PF_BYTE_RGB, w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            image.setColourAt(colour(x, y), x, y, 0);
    image.save(file(name));
}

void MediaFolder::registerInGeneral()
{
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(path_, "FileSystem", "General", false, false);
}

Ogre::ColourValue layerColour(unsigned x, unsigned y)
{
    // Red and green repeat every 256 pixels and blue tells the repeats apart: pixel (300, 700)
    // gives bytes 44, 188 and 1 * 16 + 2 = 18.
    return Ogre::ColourValue((x % 256) / 255.0f, (y % 256) / 255.0f, ((x / 256) * 16 + (y / 256)) / 255.0f);
}

size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    // statm counts in pages, hence the factor; if it cannot be read, resident stays 0 and so does
    // the result.
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace terraintest
