/*
 * Loads a world's heightmap and layer images, checks that their sizes agree, edits the ground
 * layers' weights inside those images and tells listeners about writes. A layer's place in the
 * list is also its weight slot, so inserting or removing a layer has to move both. The heightmap
 * and the first layer image are read into fresh objects that replace the held ones once whole, so
 * an exception leaves the earlier data. The size comes from the held heightmap, and without one
 * every notice is clipped to nothing and reaches no listener.
 */
#include "World.h"

#include "InstanceFile.h"
#include "LayersTextures.h"
#include "PngReader.h"
#include "Terrain.h"
#include "SafeFile.h"
#include "WorldFile.h"

#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

const long World::MIN_SIDE;
const long World::MAX_SIDE;
const char* const World::MORE_LAYERS_FILE = "terrain2.png";

namespace {

// Four layers' weights a pixel in each layer image.
const std::size_t SLOTS_PER_IMAGE = 4;

} // namespace

// Defaulted here and not in the header, where LayersTextures and Terrain are only declared: the
// unique_ptr members need the full types to delete them.
World::World() = default;

void World::loadGroundLayers(const std::string& path)
{
    ground = GroundLayers::load(path);
    // The list as read is what groundLayersChanged() compares against.
    loadedGround = ground;
    if (ground.size() > SLOTS_PER_IMAGE)
        makeMoreLayers();
}

void World::setGroundLayers(const GroundLayers& layers)
{
    ground = layers;
    ground.problems.clear();
    if (ground.size() > SLOTS_PER_IMAGE)
        makeMoreLayers();
    changedAll(GROUND);
}

LayersTextures* World::makeMoreLayers()
{
    // Without the first image there is no size to take, so null comes back. Ground layers loaded
    // before the images end here, and load() calls again at its end.
    if (!moreLayerMap && layerMap)
        moreLayerMap.reset(new LayersTextures(MORE_LAYERS_FILE, layerMap->map.getWidth(), layerMap->map.getHeight()));
    return moreLayerMap.get();
}

bool World::savesMoreLayers() const
{
    if (!moreLayerMap)
        return false;
    if (moreLayersRead || ground.size() > SLOTS_PER_IMAGE)
        return true;
    const Ogre::Image& map = moreLayerMap->map;
    const Ogre::uchar* data = map.getData();
    // Reached only when the file was not read and the list has four layers or fewer. A fifth layer
    // added and removed again leaves only zeros, which need no file.
    return std::any_of(data, data + map.getSize(), [](Ogre::uchar byte) { return byte != 0; });
}

std::vector<std::uint8_t> World::layerWeights(std::size_t slot) const
{
    LayersTextures* image = slot < SLOTS_PER_IMAGE ? layerMap.get() : moreLayerMap.get();
    // Slot 8 would pick the second image too, and 8 % 4 = 0 would pass it off as slot 4, so slots
    // past 7 are refused.
    if (!image || slot >= 2 * SLOTS_PER_IMAGE)
        return {};
    // The four weights of a pixel lie side by side: slot 5 starts at byte 5 % 4 = 1 of the second
    // image and goes on every fourth byte.
    const Ogre::uchar* data = image->map.getData() + slot % SLOTS_PER_IMAGE;
    const std::size_t samples = image->map.getSize() / SLOTS_PER_IMAGE;
    // Looking for the first weight before allocating spares a layer without any the memory. The
    // samples passed over are already 0 in the new vector.
    std::size_t first = 0;
    while (first < samples && data[first * SLOTS_PER_IMAGE] == 0)
        ++first;
    if (first == samples)
        return {};
    std::vector<std::uint8_t> weights(samples);
    for (std::size_t i = first; i < samples; ++i)
        weights[i] = data[i * SLOTS_PER_IMAGE];
    return weights;
}

void World::setLayerWeights(std::size_t slot, const std::vector<std::uint8_t>& weights)
{
    // Said before the first byte is written, as a save may still be reading the old pixels. Moving
    // several layers sends this once a slot, while changedAll() is left to the caller, who can
    // send it once at the end.
    changingAll(LAYERS);
    // No second image is made to hold nothing.
    LayersTextures* image = slot < SLOTS_PER_IMAGE ? layerMap.get() : weights.empty() ? moreLayerMap.get() : makeMoreLayers();
    if (!image || slot >= 2 * SLOTS_PER_IMAGE)
        return;
    Ogre::uchar* data = image->map.getData() + slot % SLOTS_PER_IMAGE;
    const std::size_t samples = image->map.getSize() / SLOTS_PER_IMAGE;
    // Writes one channel and leaves the pixel's other three alone. Samples past the end of
    // `weights` become 0, which is how an empty vector clears the slot.
    for (std::size_t i = 0; i < samples; ++i)
        data[i * SLOTS_PER_IMAGE] = i < weights.size() ? weights[i] : 0;
}

// With 4 layers and index 2, slot 4 takes the weights of slot 3, slot 3 those of slot 2, and slot
// 2 then gets `weights`. Going from the bottom up would copy slot 2 into every slot above it.
bool World::insertGroundLayer(std::size_t index, const GroundLayers::Layer& layer, const std::vector<std::uint8_t>& weights)
{
    const std::size_t count = ground.size();
    // The image is tested first so that the list stays untouched without one, and the list can
    // refuse before any weight has moved.
    if (!layerMap || !ground.insert(index, layer))
        return false;
    ground.problems.clear();
    // Needed even when the weights moved into the fifth slot are all 0, since setLayerWeights()
    // makes no image for an empty vector.
    if (ground.size() > SLOTS_PER_IMAGE)
        makeMoreLayers();
    // Slots index..count-1 move up one, from the top down.
    for (std::size_t slot = count; slot > index; --slot)
        setLayerWeights(slot, layerWeights(slot - 1));
    setLayerWeights(index, weights);
    changedAll(GROUND);
    changedAll(LAYERS);
    return true;
}

std::vector<std::uint8_t> World::removeGroundLayer(std::size_t index)
{
    // Taken before the removal, so that count - 1 is the last slot that was in use.
    const std::size_t count = ground.size();
    if (!layerMap || !ground.remove(index))
        return {};
    ground.problems.clear();
    // Read before the loop writes the next layer over it. With 5 layers and index 3, slot 3 takes
    // slot 4, crossing from the second image into the first, and slot 4 is then cleared.
    std::vector<std::uint8_t> removed = layerWeights(index);
    for (std::size_t slot = index; slot + 1 < count; ++slot)
        setLayerWeights(slot, layerWeights(slot + 1));
    setLayerWeights(count - 1, {});
    changedAll(GROUND);
    changedAll(LAYERS);
    return removed;
}

void World::load(const std::string& heightsName, const std::string& layersName, const std::string& moreLayersName,
                 const std::function<void(float)>& progress)
{
    // The share of the reading each file takes: its bytes in memory (4 a pixel, 2 a sample).
    const std::string morePath = moreLayersName.empty() ? std::string() : WorldFile::savePath(moreLayersName, "General");
    const bool more = !morePath.empty() && SafeFile::exists(morePath);
    // Three files share the progress as 4 : 2 : 4, the last 0.4 being what is left over, and two
    // files as 4 : 2.
    const float layersShare = more ? 0.4f : 4.0f / 6, heightsShare = more ? 0.2f : 2.0f / 6;
    // Maps a file's own 0 to 1 onto its share: with three files, half the heightmap reports 0.4 +
    // 0.2 * 0.5 = 0.5. Without `progress` it gives an empty function, so no wrapper ends up
    // calling nothing.
    auto part = [&progress](float from, float share) -> std::function<void(float)> {
        if (!progress)
            return nullptr;
        return [&progress, from, share](float done) { progress(from + share * done); };
    };
    // The layer image comes first because its dimensions give the length the heightmap must have.
    std::unique_ptr<LayersTextures> layers(new LayersTextures(layersName, part(0, layersShare)));
    const long w = long(layers->map.getWidth()), h = long(layers->map.getHeight());
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    if (w < MIN_SIDE || h < MIN_SIDE || w > MAX_SIDE || h > MAX_SIDE)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    WorldFile::unreadable("layer image", layersName, "General",
                                          "it is " + size + " pixels, and the world has its size: a world has " +
                                              std::to_string(MIN_SIDE) + " to " + std::to_string(MAX_SIDE) +
                                              " samples a side, one pixel of the layer image a sample"),
                    "World::load");
    // The heightmap's length must fit the layer image: one of the two may belong to another world.
    const size_t expected = 2 * size_t(w) * size_t(h);
    // Starting at `expected` lets a heightmap that cannot be opened pass the check below. For a
    // layer image of 513 x 513 the length must be 2 * 513 * 513 = 526338.
    size_t length = expected;
    try {
        Ogre::DataStreamPtr file = Ogre::ResourceGroupManager::getSingleton().openResource(heightsName, "General");
        length = file->size();
        file->close();
    } catch (const Ogre::Exception&) {
        // A missing heightmap is reported by its load below.
    }
    if (length != expected)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    WorldFile::unreadable("heightmap", heightsName, "General",
                                          "it has " + std::to_string(length) + " bytes, but the layer image " +
                                              WorldFile::locate(layersName, "General") + " is " + size +
                                              " pixels, so the world is " + size + " samples and its heightmap has " +
                                              std::to_string(expected) +
                                              " bytes (2 a sample). The heightmap was cut short or had bytes added, "
                                              "or one of the two files belongs to another world"),
                    "World::load");
    std::unique_ptr<Terrain> loaded(new Terrain());
    loaded->loadTerrainData(heightsName, w, h, part(layersShare, heightsShare));
    // Both files are whole by now, so the old pair is replaced together. loadMoreLayers() needs
    // the new pair in place, as it compares with layerMap and names width() and height() in its
    // message.
    heights = std::move(loaded);
    layerMap = std::move(layers);
    loadMoreLayers(moreLayersName, part(layersShare + heightsShare, 1 - layersShare - heightsShare));
    if (ground.size() > SLOTS_PER_IMAGE)
        makeMoreLayers();
}

void World::loadMoreLayers(const std::string& name, const std::function<void(float)>& progress)
{
    // What belonged to the world before is dropped first, so every early return below leaves no
    // second image.
    problems.clear();
    moreLayerMap.reset();
    moreLayersRead = false;
    // Read from the world's own folder by its path: the engine's index of the folder may
    // predate the file (a save made it while the editor ran).
    const std::string path = name.empty() ? std::string() : WorldFile::savePath(name, "General");
    if (path.empty() || !SafeFile::exists(path))
        return; // a world of four layers or fewer has none
    const std::string kept = "; layers 5 to 8 have no weight now, and a save that writes the image anew "
                             "keeps this file aside as " + name + ".damaged-<date>";
    std::ifstream file(path, std::ios::binary);
    char first[8] = {};
    const bool png = file.read(first, 8) && PngReader::signature(reinterpret_cast<const unsigned char*>(first));
    // A file of fewer than 8 bytes fails the read above, and without clearing that state the seek
    // and the next read would fail too.
    file.clear();
    file.seekg(0);
    std::string bytes;
    if (!png)
        bytes.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that did not open fails again in seekg() and is caught here.
    if (!file.good() && !file.eof()) {
        problems.push_back(path + ": cannot be read" + kept);
        return;
    }
    try {
        // A placeholder of 1 x 1 until the file's picture is loaded, so the size can be compared
        // only after that.
        std::unique_ptr<LayersTextures> more(new LayersTextures(name, 1, 1));
        // A PNG is decoded as it is read, the file's bytes never held whole.
        if (png)
            more->loadPng([&file](unsigned char* into, std::size_t wanted) {
                file.read(reinterpret_cast<char*>(into), std::streamsize(wanted));
                return std::size_t(file.gcount());
            }, progress);
        else
            more->load(bytes);
        if (more->map.getWidth() != layerMap->map.getWidth() || more->map.getHeight() != layerMap->map.getHeight()) {
            problems.push_back(path + ": it is " + std::to_string(more->map.getWidth()) + " x " +
                               std::to_string(more->map.getHeight()) + " pixels, not the world's " +
                               std::to_string(width()) + " x " + std::to_string(height()) + kept);
            return;
        }
        // From here savesMoreLayers() is true even if the layers are removed later, so a save
        // replaces the old weights in the file.
        moreLayerMap = std::move(more);
        moreLayersRead = true;
    } catch (const Ogre::Exception& e) {
        // Reported, not thrown, so the world still opens with its first four layers. While
        // `problems` has an entry, WorldSave picks a name to keep this file aside.
        problems.push_back(path + ": " + e.getDescription() + kept);
    }
}

World::~World() = default;

void World::loadHeights(const std::string& name, long w, long h)
{
    std::unique_ptr<Terrain> loaded(new Terrain());
    loaded->loadTerrainData(name, w, h);
    heights = std::move(loaded);
}

// The new image is built before reset() drops the old one, so an exception keeps the old.
void World::loadLayers(const std::string& name) { layerMap.reset(new LayersTextures(name)); }

long World::width() const { return heights ? heights->w : 0; }

long World::height() const { return heights ? heights->h : 0; }

void World::addListener(Listener* listener)
{
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void World::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void World::changed(const Rect& samples, Data what)
{
    // On a map 100 wide, columns 95..120 become 95..99, and 100..120 become 100..99, which is
    // empty.
    const Rect clipped{std::max(samples.x0, 0L), std::max(samples.y0, 0L), std::min(samples.x1, width() - 1),
                       std::min(samples.y1, height() - 1)};
    if (clipped.empty())
        return;
    // A listener may stop listening while it is told (a page manager that goes).
    const std::vector<Listener*> told = listeners;
    for (Listener* listener : told)
        listener->worldChanged(clipped, what);
}

void World::changedAll(Data what) { changed({0, 0, width() - 1, height() - 1}, what); }

void World::changing(const Rect& samples, Data what)
{
    const Rect clipped{std::max(0L, samples.x0), std::max(0L, samples.y0), std::min(width() - 1, samples.x1),
                       std::min(height() - 1, samples.y1)};
    if (clipped.empty())
        return;
    // Runs over a copy of the list for the same reason as changed().
    for (Listener* listener : std::vector<Listener*>(listeners))
        listener->worldChanging(clipped, what);
}

void World::changingAll(Data what) { changing({0, 0, width() - 1, height() - 1}, what); }

void World::loadInstances(const std::string& path)
{
    instanceProblem = InstanceFile::read(path, scattered);
    // Noted whether or not the read worked, so that reading does not count as a change.
    savedInstances = scattered.revision();
    if (!instanceProblem.empty())
        Ogre::LogManager::getSingleton().logMessage("World: the instance file cannot be used and is left as it is: " +
                                                    instanceProblem);
    else if (!scattered.empty())
        Ogre::LogManager::getSingleton().logMessage("World: " + std::to_string(scattered.size()) +
                                                    " scattered instances read from " + path);
}
