/*
 * Feeds one piece of file content at a time through the code that loads, edits and saves the
 * editor's world files. The constructor starts an engine without a render system and registers a
 * scratch folder; each run then writes the content there and hands it to the loader of its kind.
 * Most loaders go on to use the result as the editor would, and several write it out again and
 * read it back. A refused file simply ends the run, while a broken promise of the code under test
 * throws std::logic_error. The engine and folder are shared by successive runs, so a run
 * overwrites the files of the last.
 */
#include "WorldFilesHarness.h"

#include "BlockChanges.h"
#include "DotSceneLoader.h"
#include "DotSceneSaver.h"
#include "GroundBrush.h"
#include "GroundLayers.h"
#include "HeightTools.h"
#include "HeightsEdit.h"
#include "InstanceFile.h"
#include "Instances.h"
#include "LayersTextures.h"
#include "MyImage.h"
#include "Terrain.h"
#include "World.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

// Counts the descendants by recursion and leaves out the node itself, so a root with a single
// childless child gives 1.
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
    // The log manager comes before the root, which would otherwise create its own. Output is
    // suppressed unless EDITOR_TEST_LOG is set.
    logs_ = std::make_unique<Ogre::LogManager>();
    const bool verbose = std::getenv("EDITOR_TEST_LOG") != nullptr;
    logs_->createLog("world-files.log", true, verbose, !verbose);
    root_ = std::make_unique<Ogre::Root>("", "", "");
    // With no render system to supply hardware buffers, this manager keeps mesh buffers in
    // ordinary memory.
    buffers_ = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    // The editor reads its images with FreeImage.
    root_->loadPlugin(std::string(OGRE_PLUGIN_FOLDER) + "/Codec_FreeImage");
    // Creating a render window normally initialises these two managers; there is none here, so it
    // is done by hand before any resource is loaded.
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MeshManager::getSingleton()._initialise();

    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array, not
    // a string literal.
    char pattern[] = "/tmp/world-files-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    // The files exist, though empty, before the folder is registered and its groups initialised,
    // so that the resource index knows their names; later runs only replace their content.
    for (const char* name : {"scene.xml", "object.oxml", "mapa.bin", "terrain.png"})
        write(name, "");
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(folder_, "FileSystem", "General");
    groups.addResourceLocation(meshFolder, "FileSystem", "General");
    groups.initialiseAllResourceGroups();
}

WorldFilesHarness::~WorldFilesHarness()
{
    // The root goes first because its shutdown still uses the buffer and log managers. The error
    // code overload keeps a failed folder removal from throwing out of the destructor.
    root_.reset();
    buffers_.reset();
    logs_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void WorldFilesHarness::write(const std::string& name, const std::string& content)
{
    // Truncating matters: a short input must not keep the tail of a longer one from an earlier
    // run.
    std::ofstream out(folder_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
}

void WorldFilesHarness::run(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    // The first byte picks the kind and the rest is the content, which may be empty. Byte 250
    // gives GROUND_LAYERS; values below 236 share the first four kinds by remainder, so 235 gives
    // Kind(3).
    const Kind kind = data[0] >= 252   ? WORLD
                      : data[0] >= 248 ? GROUND_LAYERS
                      : data[0] >= 244 ? MORE_LAYERS
                      : data[0] >= 240 ? AUTOSAVE_BLOCKS
                      : data[0] >= 236 ? INSTANCES
                                       : Kind(data[0] % 4);
    run(kind, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
}

void WorldFilesHarness::run(Kind kind, const std::string& content)
{
    // The last three kinds that pass their content on do not write it here: those loaders build or
    // write their own files from it.
    switch (kind) {
    case SCENE: write("scene.xml", content); loadScene(false); break;
    case TEMPLATE: write("object.oxml", content); loadScene(true); break;
    case HEIGHTMAP: write("mapa.bin", content); loadHeightmap(); break;
    case LAYER_IMAGE: write("terrain.png", content); loadLayerImage(); break;
    case WORLD: loadWorld(content); break;
    case GROUND_LAYERS: write(GroundLayers::FILE_NAME, content); loadGroundLayers(); break;
    case MORE_LAYERS: write(World::MORE_LAYERS_FILE, content); loadMoreLayers(); break;
    case AUTOSAVE_BLOCKS: loadBlocks(content); break;
    case INSTANCES: loadInstances(content); break;
    }
}

void WorldFilesHarness::loadBlocks(const std::string& content)
{
    long width = 0, height = 0;
    try {
        BlockChanges::check(content, width, height);
    } catch (const std::runtime_error&) {
        return; // refused, as the start-up's check refuses it
    }
    // Two complete worlds are built for each input, so the accepted size is bounded before
    // anything is allocated for it.
    if (width > 200 || height > 200)
        return;
    // Applied to a flat world of its size, the blocks it wrote are what a new file of the
    // changes holds: applied to another such world, the same world.
    auto flatWorld = [&](World& world) {
        Ogre::Image image(Ogre::PF_BYTE_RGB, Ogre::uint32(width), Ogre::uint32(height));
        image.setTo(Ogre::ColourValue(0, 1, 0));
        write("terrain.png", image.encode("png")->getAsString());
        write("mapa.bin", std::string(2 * size_t(width) * size_t(height), '\0'));
        world.load("mapa.bin", "terrain.png");
    };
    World first, second;
    flatWorld(first);
    flatWorld(second);
    BlockChanges changes, again;
    changes.reset(width, height);
    again.reset(width, height);
    changes.apply(content, first, 1);
    std::vector<unsigned char> written;
    changes.write(first, 0, written);
    again.apply(std::string(written.begin(), written.end()), second, 1);
    const size_t samples = size_t(width) * size_t(height);
    // Heights take 2 bytes a sample and layer weights 4. The second layer map may be missing, but
    // then from both worlds; comparing its presence first keeps the last memcmp from following a
    // null pointer.
    if (std::memcmp(first.terrain()->getTerrainDataPtr(), second.terrain()->getTerrainDataPtr(), 2 * samples) != 0 ||
        std::memcmp(first.layers()->map.getData(), second.layers()->map.getData(), 4 * samples) != 0 ||
        (first.moreLayers() != nullptr) != (second.moreLayers() != nullptr) ||
        (first.moreLayers() && std::memcmp(first.moreLayers()->map.getData(), second.moreLayers()->map.getData(), 4 * samples) != 0))
        throw std::logic_error("the blocks written from a world do not give that world back");
}

void WorldFilesHarness::loadInstances(const std::string& content)
{
    // Read as start-up reads it; what it takes, its own file gives back byte for byte.
    write(InstanceFile::FILE_NAME, content);
    World world;
    world.loadInstances(folder_ + "/" + InstanceFile::FILE_NAME);
    // A refusal has to be complete: a reported problem together with some instances already added
    // counts as a failure.
    if (!world.instancesProblem().empty()) {
        if (!world.instances().empty())
            throw std::logic_error("a refused instance file left instances behind");
        return;
    }
    const std::string written = InstanceFile::bytes(world.instances());
    Instances again;
    if (!InstanceFile::parse(written, again).empty() || again.all() != world.instances().all() ||
        again.size() != world.instances().size())
        throw std::logic_error("the instance file written from the instances read does not give them back");
    // Every instance is found in its cell and can be removed there.
    for (const Instances::Instance& i : world.instances().all()) {
        std::size_t seen = 0;
        // Both corners of the box are the instance's own position, so this also tests that the
        // query includes its bounds. Exact duplicates count more than once, hence the test for
        // none rather than for one.
        world.instances().forEachIn(i.x, i.z, i.x, i.z, [&](const Instances::Instance& o) { seen += o == i; });
        if (seen == 0)
            throw std::logic_error("an instance read is not found where it stands");
    }
    // The list to remove comes from the reread copy, so every instance must match its twin
    // exactly, and duplicates must each take away one of their own.
    if (world.instances().remove(again.all()) != again.size() || !world.instances().empty())
        throw std::logic_error("the instances read cannot all be removed");
}

void WorldFilesHarness::loadGroundLayers()
{
    const GroundLayers layers = GroundLayers::load(folder_ + "/" + GroundLayers::FILE_NAME);
    // Whatever the file holds, loading has to end in a usable list: at least one layer, at most
    // MAX_LAYERS, each with a valid name and tiling.
    if (layers.size() < 1 || layers.size() > GroundLayers::MAX_LAYERS)
        throw std::logic_error("the ground layers' file gave " + std::to_string(layers.size()) + " layers");
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (!GroundLayers::validName(layers.at(i).texture) || !GroundLayers::validTiling(layers.at(i).tiling))
            throw std::logic_error("the ground layers' file gave an unusable layer: " + layers.at(i).texture);
    // What a save would write reads back as the same list.
    write("written.cfg", layers.text());
    if (GroundLayers::load(folder_ + "/written.cfg") != layers)
        throw std::logic_error("the ground layers' own text does not read back as the list");
}

void WorldFilesHarness::loadMoreLayers()
{
    // A small world of eight layers beside the second layer image under test.
    Ogre::Image image(Ogre::PF_BYTE_RGB, 60, 60);
    image.setTo(Ogre::ColourValue(0, 1, 0));
    write("terrain.png", image.encode("png")->getAsString());
    write("mapa.bin", std::string(2 * 60 * 60, '\0'));
    World world;
    world.load("mapa.bin", "terrain.png");
    // A second layer image that does not fit may be refused, but then it must not be in use as
    // well.
    if (world.moreLayers() && !world.loadProblems().empty())
        throw std::logic_error("the second layer image was both used and refused");
    GroundLayers eight;
    // Fills up whatever layers a new list starts with until the limit is reached.
    while (eight.size() < GroundLayers::MAX_LAYERS)
        eight.add({"Dirt.jpg", 3});
    // When the image was refused or absent, raising the layer count is what must bring a second
    // map into being; the painting below dereferences it.
    world.setGroundLayers(eight);
    if (!world.moreLayers() || world.moreLayers()->map.getWidth() != 60 || world.moreLayers()->map.getHeight() != 60)
        throw std::logic_error("a world of eight layers has no second layer image of its size");
    // Paint every layer at a corner, then what a save writes must read back as the same weights.
    for (std::size_t layer = 0; layer < eight.size(); ++layer)
        GroundBrush::paint(world.layers()->map, &world.moreLayers()->map, eight.size(), layer, 59, 59, 8, 40);
    LayersTextures* more = world.moreLayers();
    // The target starts as 1 x 1 and has to take its size from the loaded bytes, so the sizes are
    // compared before the contents.
    LayersTextures reread("saved2.png", 1, 1);
    reread.load(more->fileBytes(folder_ + "/saved2.png"));
    if (reread.map.getSize() != more->map.getSize() ||
        std::memcmp(reread.map.getData(), more->map.getData(), more->map.getSize()) != 0)
        throw std::logic_error("the saved second layer image does not read back as its weights");
    // Takes out a layer held in the second map and puts one back, with both maps painted. Nothing
    // is compared; the run only has to get through.
    world.removeGroundLayer(5);
    world.insertGroundLayer(5, {"Dirt.jpg", 3}, {});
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
    // The counts are taken before the scene is destroyed, and the node count includes "Kafle"
    // itself.
    lastNodes = countNodes(scene->getRootSceneNode());
    lastEntities = scene->getMovableObjects(Ogre::EntityFactory::FACTORY_TYPE_NAME).size();
    lastLights = scene->getMovableObjects(Ogre::LightFactory::FACTORY_TYPE_NAME).size();
    lastSaved = Ogre::DotSceneSaver(scene).sceneToXML();

    // Frees the names "test" and "FirstCamera" for the next run, which creates them again.
    root_->destroySceneManager(scene);
}

void WorldFilesHarness::loadHeightmap()
{
    Terrain terrain;
    try {
        terrain.loadTerrainData("mapa.bin", 1000, 1000);
    } catch (const Ogre::Exception&) {
        return; // reported to the user at start-up
    }
    // Being volatile, the sum keeps the compiler from dropping the reads.
    volatile long sum = 0;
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
        // Squares start 50 apart but are 51 wide, so neighbours share an edge line. The image can
        // be smaller than the area asked for, so an empty crop is not read.
        Ogre::Image crop = layers->getCropImage(page * 50, page * 50, 51, 51);
        if (crop.getWidth() > 0 && crop.getHeight() > 0)
            crop.getColourAt(crop.getWidth() - 1, crop.getHeight() - 1, 0);
    }
}

} // namespace testsupport

namespace testsupport {

void WorldFilesHarness::loadWorld(const std::string& content)
{
    // Cleared first, so that every early return reports a world that did not open.
    lastWorldOpened = false;
    if (content.size() < 4)
        return;
    auto side = [&](size_t at) {
        // Gives sides of 50 to 305: a low byte of 10 makes 60. The casts keep bytes above 127 from
        // turning negative.
        return 50 + long((std::uint8_t(content[at]) | std::uint8_t(content[at + 1]) << 8) % 256);
    };
    const long w = side(0), h = side(2);
    Ogre::Image image(Ogre::PF_BYTE_RGB, Ogre::uint32(w), Ogre::uint32(h));
    image.setTo(Ogre::ColourValue(1, 0, 0));
    write("terrain.png", image.encode("png")->getAsString());
    // The heights are the remaining bytes as they are, so their number need not match the size;
    // the loader has to cope or throw.
    write("mapa.bin", content.substr(4));
    World world;
    try {
        world.load("mapa.bin", "terrain.png");
    } catch (const Ogre::Exception&) {
        return; // reported to the user at start-up
    }
    lastWorldOpened = true;
    // Strokes of every kind over the corners and edges, each taken back as the history does.
    const long points[][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h - 1}, {w - 1, h / 2}};
    for (const auto& p : points) {
        // The edit is opened before the strokes, while the old heights are still there to be kept.
        // Its box reaches 12 samples past the map at the corners.
        HeightsEdit edit("stroke", world.terrain(), p[0] - 12, p[1] - 12, p[0] + 12, p[1] + 12, &world);
        GroundBrush::raise(*world.terrain(), p[0], p[1], 12, 300);
        HeightTools::smooth(*world.terrain(), p[0], p[1], 12, 40);
        HeightTools::flatten(*world.terrain(), p[0], p[1], 12, 40, world.terrain()->getPixel(p[0], p[1]));
        // Three layers fit in the first map, so no second one is passed.
        GroundBrush::paint(world.layers()->map, nullptr, 3, 1, p[0], p[1], 12, 150);
        if (edit.finish())
            edit.undo();
        world.changed({p[0] - 12, p[1] - 12, p[0] + 12, p[1] + 12}, World::HEIGHTS);
    }
    // The square begins 20 samples before the far corner and is 50 wide, so 30 hang over each
    // edge; reading texel (49, 49) needs the crop to have its full size all the same.
    Ogre::Image crop = MyImage::clampedCrop(world.layers()->map, w - 20, h - 20, 50, 50);
    crop.getColourAt(49, 49, 0);
}

} // namespace testsupport
