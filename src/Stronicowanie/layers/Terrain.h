#pragma once

#include <functional>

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

    // Sizes the store, reads the file `name` and returns the sample array. A file that cannot
    // be read, or whose length is not exactly 2 x w x h bytes, raises an engine exception whose
    // text names the file, its size and the size expected, and how to get the default back.
    // Reads the heightmap in pieces; `progress` (0 to 1) follows them.
    short* loadTerrainData(std::string name, long w, long h, const std::function<void(float)>& progress = nullptr);
    // Replaces the file `name` in the first folder of "General" (the user's "Media/") with the
    // whole array, never leaving a torn file, and keeps the file it replaces as "<name>.bak";
    // raises std::runtime_error "<path>: <reason>".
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
