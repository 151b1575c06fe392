/*
 * Holds a heightmap in one heap array and moves it between memory and a raw file of 16-bit
 * samples. Loading goes through setMapSize, which replaces the array and its dimensions together;
 * the pixel methods and the save compute offsets and lengths from those same dimensions, so the
 * three must change as one. Loading also stores the file's name, which the later save uses to
 * choose its target.
 */
#include "Terrain.h"

#include <algorithm>

#include "SafeFile.h"
#include "WorldFile.h"

#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <string>

Terrain::Terrain() : terrain(nullptr), h(0), w(0) {}

Terrain::Terrain(std::string name, long w, long h) : terrain(nullptr), h(0), w(0)
{
    loadTerrainData(name, w, h);
}

Terrain::~Terrain() { delete[] terrain; }

short* Terrain::loadTerrainData(std::string name, long w, long h, const std::function<void(float)>& progress)
{
    setMapSize(w, h);
    this->name = name;

    // The factors are widened before they are multiplied. A map of 513 x 513 samples gives 2 x 513
    // x 513 = 526338 bytes.
    const size_t wanted = 2 * static_cast<size_t>(w) * static_cast<size_t>(h);
    try {
        // Group "General" first, then every other group.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        pStream = Ogre::ResourceGroupManager::getSingleton().openResource(name, "General", true);
#pragma GCC diagnostic pop
        // A file of another length is not this world's heightmap (cut short, or of another
        // size): reading it in part would show the rest as flat ground and lose it at the next save.
        const size_t size = pStream->size();
        if (size != wanted)
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        "it has " + std::to_string(size) + " bytes, but a heightmap of " + std::to_string(w) + " x " +
                            std::to_string(h) + " samples has " + std::to_string(wanted) +
                            " (2 bytes a sample); it was cut short, has bytes added, or belongs to a world of another size",
                        "Terrain::loadTerrainData");
        size_t got = 0;
        const size_t piece = size_t(16) << 20;
        // n starts at 1 just to enter the loop; a read that returns 0 then ends it, and the check
        // below reports the shortfall. With pieces of 16 MiB, a file of 40 MiB takes reads of 16,
        // 16 and 8, and progress reports 0.4, 0.8 and 1.
        for (size_t n = 1; got < wanted && n > 0; got += n) {
            n = pStream->read(reinterpret_cast<char*>(terrain) + got, std::min(piece, wanted - got));
            if (progress)
                progress(float(double(got + n) / double(wanted)));
        }
        pStream->close();
        if (got != wanted)
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        "only " + std::to_string(got) + " of its " + std::to_string(wanted) + " bytes could be read",
                        "Terrain::loadTerrainData");
    } catch (const Ogre::Exception& e) {
        // Opening may have thrown before there was a stream, so the pointer is tested first.
        if (pStream)
            pStream->close();
        WorldFile::raiseUnreadable("heightmap", name, "General", e, "Terrain::loadTerrainData");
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
    // Pointers handed out earlier by getTerrainDataPtr dangle from here on and must be fetched
    // again.
    delete[] terrain;
    terrain = new short[static_cast<size_t>(w) * static_cast<size_t>(h)];
}

short Terrain::getPixel(long x, long y)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    // Rows lie one after another: with w = 10, the sample x = 3, y = 2 is at index 3 + 2 x 10 =
    // 23.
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
