/*
 * Reads a grid of 16-bit heights from a resource into one heap array, serves single samples with
 * bounds checks, and writes the whole array back through SafeFile. Loading sizes the array first,
 * then fills it from the file. The stored width and height drive indexing, range checks and the
 * saved byte count, so they must match the allocation.
 */
#include "Terrain.h"

#include "SafeFile.h"
#include "WorldFile.h"

#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreStringConverter.h>

#include <cstring>

// With both sizes 0, getPixel and setPixel reject every coordinate and so do not touch the null
// array before a load.
Terrain::Terrain() : terrain(nullptr), h(0), w(0) {}

Terrain::Terrain(std::string name, long w, long h) : terrain(nullptr), h(0), w(0)
{
    loadTerrainData(name, w, h);
}

Terrain::~Terrain() { delete[] terrain; }

short* Terrain::loadTerrainData(std::string name, long w, long h)
{
    setMapSize(w, h);
    this->name = name;

    // Two bytes per sample: a 1000 x 1000 map wants 2,000,000 bytes. The casts come first so the
    // product is formed in size_t.
    const size_t wanted = 2 * static_cast<size_t>(w) * static_cast<size_t>(h);
    size_t got = 0;
    try {
        // Group "General" first, then every other group.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        pStream = Ogre::ResourceGroupManager::getSingleton().openResource(name, "General", true);
#pragma GCC diagnostic pop
        got = pStream->read(terrain, wanted);
        pStream->close();
    } catch (const Ogre::Exception& e) {
        WorldFile::raiseUnreadable("heightmap", name, "General", e, "Terrain::loadTerrainData");
    }

    // Counted in bytes, hence the char cast below: a 2 x 2 map wants 8 bytes, and if 6 arrive the
    // fourth sample becomes 0.
    if (got < wanted) {
        // Keep the part the file has and give the rest a defined height of 0.
        std::memset(reinterpret_cast<char*>(terrain) + got, 0, wanted - got);
        Ogre::LogManager::getSingleton().logMessage(
            "WARNING: heightmap '" + name + "' has " + Ogre::StringConverter::toString(got) +
                " bytes, expected " + Ogre::StringConverter::toString(wanted) +
                "; the missing samples are set to 0",
            Ogre::LML_WARNING);
    }
    return getTerrainDataPtr();
}

void Terrain::saveTerrainData()
{
    // Samples are stored little-endian, as they sit in memory here. The previous map stays as
    // "mapa.bin.bak".
    SafeFile::replace(WorldFile::savePath(name, "General"), terrain,
                      2 * static_cast<size_t>(w) * static_cast<size_t>(h), SafeFile::KEEP_BACKUP);
}

void Terrain::setMapSize(long w, long h)
{
    this->w = w;
    this->h = h;
    // Pointers handed out earlier by getTerrainDataPtr or loadTerrainData dangle from here on.
    delete[] terrain;
    terrain = new short[static_cast<size_t>(w) * static_cast<size_t>(h)];
}

short Terrain::getPixel(long x, long y)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    return terrain[x + y * w];
}

void Terrain::setPixel(long x, long y, short value)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    terrain[x + y * w] = value;
}

int Terrain::getWidth() { return static_cast<int>(w); }

int Terrain::getHeight() { return static_cast<int>(h); }

short* Terrain::getTerrainDataPtr() { return terrain; }

Terrain* Terrain::getTerrainPtr() { return this; }
