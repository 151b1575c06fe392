#pragma once

#include <filesystem>
#include <string>

// A world's size in heightmap samples (and layer-image pixels).
struct GridSize {
    int width = 0;
    int height = 0;
};

// A world folder: WORLD_DIR/Media holds mapa.bin (the heights, signed 16-bit little-endian,
// width x height samples), terrain.png (the layer image, width x height pixels) and scene.xml.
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

    // "50 to 16385 samples a side", for messages.
    static std::string sideLimits();
    static bool sideFits(int side) { return side >= smallestSide && side <= largestSide; }

    // Throws unless the folder and its Media/ folder are there.
    void requireMedia() const;
    // The size of the layer image, which must be within the limits.
    GridSize size() const;
    // Throws when mapa.bin is there but does not hold `size`'s samples.
    void checkMap(GridSize size) const;

    // Whether Media/ holds any of the world's three files.
    bool holdsWorld() const { return !existingFiles().empty(); }
    // Throws when `create` would refuse: the path is a file, its parent folder is missing, or
    // Media/ holds a world's file and `force` is not given.
    void checkNewTarget(bool force) const;
    // Writes a whole world. A folder that is missing or empty (the world folder, else its Media/)
    // is built beside its place under a temporary name and renamed into place, so that it appears
    // whole or not at all. Into a Media/ that holds files already, each file is replaced on its
    // own, the one there kept as its .bak; all three are written out before the first replaces.
    void create(const Files& files, bool force) const;

private:
    std::string existingFiles() const;
    void createByRename(const Files& files) const;
    void replaceEach(const Files& files) const;

    std::filesystem::path root_;
};
