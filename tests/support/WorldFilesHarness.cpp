/*
 * Feeds file contents, given as raw bytes or as a kind with text, to the world loaders and
 * exercises what they return. The content overwrites one of four fixed files, and the matching
 * loader then reads it back. One engine and one temporary folder serve all runs, while the scene
 * manager, terrain or layer map is made anew for each. Scene runs leave their counts and the saved
 * XML in the last... members.
 */
#include "WorldFilesHarness.h"

#include "DotSceneLoader.h"
#include "DotSceneSaver.h"
#include "LayersTextures.h"
#include "Terrain.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

// Counts descendants without the node itself: a node with two children, one of which has a child,
// gives (1 + 1) + (1 + 0) = 3.
std::size_t countNodes(Ogre::Node* node)
{
    std::size_t count = 0;
    for (Ogre::Node* child : node->getChildren())
        count += 1 + countNodes(child);
    return count;
}

} // namespace

WorldFilesHarness::WorldFilesHarness(const std::string& meshFolder)
{
    logs_ = std::make_unique<Ogre::LogManager>();
    const bool verbose = std::getenv("EDITOR_TEST_LOG") != nullptr;
    logs_->createLog("world-files.log", true, verbose, !verbose);
    root_ = std::make_unique<Ogre::Root>("", "", "");
    buffers_ = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    // The editor reads its images with FreeImage.
    root_->loadPlugin(std::string(OGRE_PLUGIN_FOLDER) + "/Codec_FreeImage");
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MeshManager::getSingleton()._initialise();

    char pattern[] = "/tmp/world-files-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern must be a writable array and holds
    // the real path afterwards.
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    // The names must exist when the folder is registered, so that the group indexes them; later
    // runs only replace the contents.
    for (const char* name : {"scene.xml", "object.oxml", "mapa.bin", "terrain.png"})
        write(name, "");
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(folder_, "FileSystem", "General");
    groups.addResourceLocation(meshFolder, "FileSystem", "General");
    groups.initialiseAllResourceGroups();
}

WorldFilesHarness::~WorldFilesHarness()
{
    // The root goes first because its resources still use the buffers and the log while they are
    // destroyed.
    root_.reset();
    buffers_.reset();
    logs_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void WorldFilesHarness::write(const std::string& name, const std::string& content)
{
    // Truncating matters because the files are reused: a short input must not keep the tail of a
    // longer one before it.
    std::ofstream out(folder_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
}

void WorldFilesHarness::run(const std::uint8_t* data, std::size_t size)
{
    // The kind takes one byte, so empty input has nothing to select. A first byte of 6 gives kind
    // 6 % 4 = 2 and the rest is the content, which may be empty.
    if (size == 0)
        return;
    run(Kind(data[0] % 4), std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
}

void WorldFilesHarness::run(Kind kind, const std::string& content)
{
    switch (kind) {
    case SCENE: write("scene.xml", content); loadScene(false); break;
    case TEMPLATE: write("object.oxml", content); loadScene(true); break;
    case HEIGHTMAP: write("mapa.bin", content); loadHeightmap(); break;
    case LAYER_IMAGE: write("terrain.png", content); loadLayerImage(); break;
    }
}

void WorldFilesHarness::loadScene(bool asTemplate)
{
    // A scene like the editor's: the instance name the ray casts look for, and the terrain node.
    Ogre::SceneManager* scene = root_->createSceneManager("DefaultSceneManager", "test");
    Ogre::Camera* camera = scene->createCamera("FirstCamera");
    scene->getRootSceneNode()->createChildSceneNode("Kafle");

    // The loader must take any file without an exception escaping.
    Ogre::DotSceneLoader loader;
    if (asTemplate)
        loader.parseDotNode("object.oxml", "General", scene, Ogre::Vector3(100.5f, 20.2f, 50), nullptr, "");
    else
        loader.parseDotScene("scene.xml", "General", scene, nullptr, "");

    // What a frame does with the new objects, and what a save makes of them.
    scene->_updateSceneGraph(camera);
    lastNodes = countNodes(scene->getRootSceneNode());
    lastEntities = scene->getMovableObjects(Ogre::EntityFactory::FACTORY_TYPE_NAME).size();
    lastLights = scene->getMovableObjects(Ogre::LightFactory::FACTORY_TYPE_NAME).size();
    lastSaved = Ogre::DotSceneSaver(scene).sceneToXML();

    // The next scene run creates its manager under the same name, which must be free by then.
    // Counting and saving read the scene, so they come before this.
    root_->destroySceneManager(scene);
}

void WorldFilesHarness::loadHeightmap()
{
    Terrain terrain;
    // Only OGRE's exceptions count as a refused file; any other type leaves run() and reaches the
    // caller.
    try {
        terrain.loadTerrainData("mapa.bin", 1000, 1000);
    } catch (const Ogre::Exception&) {
        return; // reported to the user at start-up
    }
    // volatile keeps the compiler from dropping the reads, whose sum is not used.
    volatile long sum = 0;
    // Each row is read once at a scattered column: i = 150 reads x = 1050 % 1000 = 50. As 7 and
    // 1000 share no factor, each column is also read once.
    for (long i = 0; i < 1000; ++i)
        sum += terrain.getPixel(i * 7 % 1000, i);
}

void WorldFilesHarness::loadLayerImage()
{
    std::unique_ptr<LayersTextures> layers;
    try {
        layers = std::make_unique<LayersTextures>("terrain.png");
    } catch (const Ogre::Exception&) {
        return; // reported to the user at start-up
    }
    // What the pages and the brush do with the map: cut page squares and read texels.
    for (std::size_t page = 0; page < 3; ++page) {
        // Squares start at 0, 50 and 100 and are 51 wide, so neighbours share an edge: 0 to 50,
        // then 50 to 100.
        Ogre::Image crop = layers->getCropImage(page * 50, page * 50, 51, 51);
        // An empty crop has no last texel, and width - 1 would wrap round to a huge unsigned
        // number.
        if (crop.getWidth() > 0 && crop.getHeight() > 0)
            crop.getColourAt(crop.getWidth() - 1, crop.getHeight() - 1, 0);
    }
}

} // namespace testsupport
