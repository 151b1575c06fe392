#pragma once

#include <OgreDataStream.h>

#include <string>

// The heightmap: a flat array of signed 16-bit samples, w columns by h rows, row-major, with a
// headerless little-endian file behind it in the resource group "General".
class Terrain {
public:
    Terrain();
    Terrain(std::string name, long w, long h);
    ~Terrain();

    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // Sizes the store, reads the file `name` and returns the sample array. A missing file raises
    // the engine's file-not-found exception; a short file loads what it has, zeroes the rest and
    // writes a warning to the engine log.
    short* loadTerrainData(std::string name, long w, long h);
    // Writes the whole array back to the file `name` in the first writable location of "General".
    void saveTerrainData();
    // Stores the size and allocates a fresh array (contents undefined until loaded).
    void setMapSize(long w, long h);

    // Out-of-range coordinates read 0 and writes to them are dropped.
    short getPixel(long x, long y);
    void setPixel(long x, long y, short value);

    int getWidth();
    int getHeight();
    short* getTerrainDataPtr();
    Terrain* getTerrainPtr();

    short* terrain;
    long h;
    long w;
    std::string name;
    Ogre::DataStreamPtr pStream;
};
