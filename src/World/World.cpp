#include "World.h"

#include "LayersTextures.h"
#include "Terrain.h"
#include "WorldFile.h"

#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <string>

const long World::MIN_SIDE;
const long World::MAX_SIDE;

World::World() = default;

void World::loadGroundLayers(const std::string& path)
{
    ground = GroundLayers::load(path);
    loadedGround = ground;
}

void World::setGroundLayers(const GroundLayers& layers)
{
    ground = layers;
    ground.problems.clear();
    changedAll(GROUND);
}

void World::load(const std::string& heightsName, const std::string& layersName)
{
    std::unique_ptr<LayersTextures> layers(new LayersTextures(layersName));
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
    loadHeights(heightsName, w, h);
    layerMap = std::move(layers);
}

World::~World() = default;

void World::loadHeights(const std::string& name, long w, long h)
{
    std::unique_ptr<Terrain> loaded(new Terrain());
    loaded->loadTerrainData(name, w, h);
    heights = std::move(loaded);
}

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
