/*
 * Builds a heightmap in memory by raising one cone per mountain over zero ground, dumps it raw,
 * then derives the layer image from the same samples, so the colours follow the finished heights.
 */
#include "HorizonWorld.h"

#include <OgreImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace terraintest {

void writeMountainWorld(const std::string& folder, long side, const std::vector<Mountain>& mountains)
{
    // Sample (column, row) lies at world (column - side / 2, row - side / 2) x 20.
    std::vector<std::int16_t> heights(std::size_t(side) * std::size_t(side), 0);
    for (const Mountain& mountain : mountains) {
        // The box of samples worth testing has one spare sample each way against truncation,
        // clamped to the map. With side 100, x 0 and radius 100, columns 44 to 56 are visited.
        const long c0 = std::max(0L, long((mountain.x - mountain.radius) / 20) + side / 2 - 1);
        const long c1 = std::min(side - 1, long((mountain.x + mountain.radius) / 20) + side / 2 + 1);
        const long r0 = std::max(0L, long((mountain.z - mountain.radius) / 20) + side / 2 - 1);
        const long r1 = std::min(side - 1, long((mountain.z + mountain.radius) / 20) + side / 2 + 1);
        for (long r = r0; r <= r1; ++r) {
            for (long c = c0; c <= c1; ++c) {
                const float dx = float((c - side / 2) * 20) - mountain.x, dz = float((r - side / 2) * 20) - mountain.z;
                const float d = std::sqrt(dx * dx + dz * dz);
                if (d >= mountain.radius)
                    continue;
                std::int16_t& h = heights[std::size_t(r) * std::size_t(side) + std::size_t(c)];
                // Where cones overlap the higher one wins, so the order of mountains does not
                // matter.
                h = std::int16_t(std::max(float(h), mountain.height * (1 - d / mountain.radius)));
            }
        }
    }
    {
        std::ofstream out(folder + "/mapa.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(heights.data()), std::streamsize(heights.size() * 2));
    }
    Ogre::Image image;
    image.create(Ogre::PF_BYTE_RGB, Ogre::uint32(side), Ogre::uint32(side));
    Ogre::uchar* p = image.getData();
    float highest = 1;
    for (const Mountain& mountain : mountains)
        highest = std::max(highest, mountain.height);
    for (std::size_t i = 0; i < heights.size(); ++i, p += 3) {
        // The threshold is half the highest mountain of the whole list: with a highest of 1000,
        // samples from 501 up turn green.
        const bool upper = heights[i] > 0 && heights[i] * 2 > highest;
        p[0] = upper ? 0 : 255;
        p[1] = upper ? 255 : 0;
        p[2] = 0;
    }
    image.save(folder + "/terrain.png");
}

} // namespace terraintest
