#pragma once

#include <string>
#include <vector>

namespace terraintest {

// A cone of ground standing out of a flat world, centred at world point (x, z).
struct Mountain {
    float x, z, radius, height;
};

// Writes a side x side world into `folder`: "mapa.bin", flat at height 0 but for the mountains,
// and "terrain.png" (8-bit RGB), layer 1 everywhere and layer 2 on the mountains' upper halves.
// Needs the Codec_STBI plug-in.
void writeMountainWorld(const std::string& folder, long side, const std::vector<Mountain>& mountains);

} // namespace terraintest
