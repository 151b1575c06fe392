#pragma once

#include "LayerImage.h"

#include <filesystem>
#include <optional>
#include <string>

// A world's size in heightmap samples (and layer-image pixels).
struct GridSize {
    int width = 0;
    int height = 0;
};

// A world folder: WORLD_DIR/Media holds mapa.bin (the heights, signed 16-bit little-endian,
// width x height samples), terrain.png (the layer image of ground layers 1-4, width x height
// pixels) and scene.xml; and when the world wants them, layers.cfg (its ground layers' textures,
// read by GroundLayers) and terrain2.png (the layer image of layers 5-8, 8-bit RGBA, width x height).
// The world's size is its layer image's. Every problem is a std::runtime_error whose message
// names the file and says what is wrong.
class WorldFolder {
public:
    static constexpr int smallestSide = 50;
    static constexpr int largestSide = 16385;

    // The contents of the three files of a world.
    struct Files {
        std::string map;
        std::string layers;
        std::string scene;
    };

    explicit WorldFolder(std::filesystem::path root);

    std::filesystem::path media() const { return root_ / "Media"; }
    std::filesystem::path map() const { return media() / "mapa.bin"; }
    std::filesystem::path layers() const { return media() / "terrain.png"; }
    std::filesystem::path scene() const { return media() / "scene.xml"; }
    std::filesystem::path secondLayers() const { return media() / "terrain2.png"; }
    std::filesystem::path layerList() const { return media() / "layers.cfg"; }

    // "50 to 16385 samples a side", for messages.
    static std::string sideLimits();
    static bool sideFits(int side) { return side >= smallestSide && side <= largestSide; }

    // Throws unless the folder and its Media/ folder are there.
    void requireMedia() const;
    // The header of the layer image, whose size must be within the limits.
    LayerImage layerImage() const;
    // The size of the layer image, which must be within the limits.
    GridSize size() const;
    // Throws when mapa.bin is there but does not hold `size`'s samples.
    void checkMap(GridSize size) const;
    // The header of terrain2.png, none when there is no such file. Throws when it cannot be read,
    // is not 8-bit RGBA or is not of `size`.
    std::optional<LayerImage> secondLayerImage(GridSize size) const;

    // Whether Media/ holds any of the world's files (layers.cfg and terrain2.png included).
    bool holdsWorld() const { return !existingFiles().empty(); }
    // Throws when `create` would refuse: the path is a file, its parent folder is missing, or
    // Media/ holds a world's file and `force` is not given.
    void checkNewTarget(bool force) const;
    // Writes a whole world. A folder that is missing or empty (the world folder, else its Media/)
    // is built beside its place under a temporary name and renamed into place, so that it appears
    // whole or not at all. Into a Media/ that holds files already, each file is replaced on its
    // own, the one there kept as its .bak; all three are written out before the first replaces.
    // A terrain2.png there weights the old world's layers 5-8 (and may be of another size): it
    // is moved aside as terrain2.png.bak with the replacement of terrain.png. layers.cfg stays.
    void create(const Files& files, bool force) const;

private:
    std::string existingFiles() const;
    void createByRename(const Files& files) const;
    void replaceEach(const Files& files) const;
    // Renames the file at `path`, if any, to its .bak (over an older one).
    void moveAside(const std::filesystem::path& path) const;

    std::filesystem::path root_;
};
