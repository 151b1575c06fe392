// Makes the default world's binary media:
//   OUT/seed/mapa.bin      heightmap, 1000 x 1000 signed 16-bit little-endian samples
//   OUT/seed/terrain.png   ground-layer weights on the same grid (red dirt, green rock, blue grass)
//   OUT/world/Dirt.jpg, terr_rock6.jpg, grass_1024.jpg   tiling ground textures
//   OUT/world/world_sky.jpg                              tiling cloud texture for the sky dome
// Usage: worldgen OUT [--relief FILE.png]   (--relief also writes a shaded relief of the map)
// The output depends on nothing but this program: running it twice gives identical files.

#include "Landmarks.h"
#include "Landscape.h"
#include "Textures.h"

#include <Ogre.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

void saveImage(const std::vector<std::uint8_t>& rgb, int width, int height, const std::string& path)
{
    Ogre::Image image;
    image.create(Ogre::PF_BYTE_RGB, width, height);
    std::copy(rgb.begin(), rgb.end(), image.getData());
    image.save(path);
}

void saveHeightmap(const std::vector<std::int16_t>& heights, const std::string& path)
{
    std::vector<char> bytes(heights.size() * 2);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(heights[i]);
        bytes[2 * i] = static_cast<char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--relief")) {
        std::cerr << "usage: worldgen OUTPUT_FOLDER [--relief FILE.png]\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        std::filesystem::create_directories(out / "seed");
        std::filesystem::create_directories(out / "world");

        Ogre::LogManager logs;
        logs.createLog("worldgen.log", true, false, true);
        Ogre::Root root("", "", "");
        // FreeImage first: it encodes JPEG (the STBI codec writes PNG only).
        root.loadPlugin(std::string(WORLDGEN_PLUGIN_DIR) + "/Codec_FreeImage");

        using namespace worldgen;
        const std::vector<std::int16_t> heights = makeHeightmap();
        saveHeightmap(heights, (out / "seed" / "mapa.bin").string());
        saveImage(makeLayers(heights), kMapSize, kMapSize, (out / "seed" / "terrain.png").string());
        saveImage(makeDirt(512), 512, 512, (out / "world" / "Dirt.jpg").string());
        saveImage(makeRock(512), 512, 512, (out / "world" / "terr_rock6.jpg").string());
        saveImage(makeGrass(1024), 1024, 1024, (out / "world" / "grass_1024.jpg").string());
        saveImage(makeSky(512), 512, 512, (out / "world" / "world_sky.jpg").string());
        if (argc == 4)
            saveImage(makeRelief(heights), kMapSize, kMapSize, argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "worldgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
