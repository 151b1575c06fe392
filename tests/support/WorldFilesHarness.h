#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Ogre {
class LogManager;
class Root;
class DefaultHardwareBufferManager;
}

namespace testsupport {

// Feeds arbitrary bytes to the editor's world-file loaders on a headless engine, as start-up and
// the insert button do: the scene file, an object template, the heightmap and the layer image.
// Shared by the fuzzer and by the test that replays the inputs the fuzzer found.
//
// An input's first byte chooses the loader (its value modulo 4: 0 scene file, 1 object template,
// 2 heightmap, 3 layer image; 248 to 251 the ground layers' file; from 252 on, a whole world of a
// size of its own); the rest is the file's content. The ground layers' file must give a usable
// list (1 to 8 layers of valid names and tilings) that its own text reads back as. A world's content starts with its size (two bytes each for columns and rows,
// made 50 to 305), then its heightmap's bytes; its layer image is made of that size, and the
// brush and the undo of an edit go over its edges and corners. From 236 to 239, the world's instance
// file: what it takes must write back byte for byte and every instance be found where it stands. Anything the editor would not
// survive (a crash, an exception escaping the scene loader, an unreported engine failure)
// ends the process or escapes run().
class WorldFilesHarness {
public:
    enum Kind { SCENE = 0, TEMPLATE = 1, HEIGHTMAP = 2, LAYER_IMAGE = 3, WORLD = 4, GROUND_LAYERS = 5, MORE_LAYERS = 6,
                AUTOSAVE_BLOCKS = 7, INSTANCES = 8 };

    // Meshes for the scene files come from meshFolder (the generated world media).
    explicit WorldFilesHarness(const std::string& meshFolder);
    ~WorldFilesHarness();

    void run(const std::uint8_t* data, std::size_t size);
    void run(Kind kind, const std::string& content);
    // The temporary folder the inputs are written to (removed by the destructor).
    const std::string& folder() const { return folder_; }

    // What the last scene or template load left: nodes, entities and lights it built, and the
    // saver's document of that scene.
    std::size_t lastNodes = 0;
    std::size_t lastEntities = 0;
    std::size_t lastLights = 0;
    std::string lastSaved;
    // Whether the last world opened (a heightmap of another length than its size is refused).
    bool lastWorldOpened = false;

private:
    void write(const std::string& name, const std::string& content);
    void loadScene(bool asTemplate);
    void loadHeightmap();
    void loadLayerImage();
    void loadWorld(const std::string& content);
    void loadGroundLayers();
    void loadMoreLayers();
    void loadBlocks(const std::string& content);
    void loadInstances(const std::string& content);

    std::unique_ptr<Ogre::LogManager> logs_;
    std::unique_ptr<Ogre::Root> root_;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers_;
    std::string folder_;
};

} // namespace testsupport
