#include "World.h"

#include "LayersTextures.h"
#include "Terrain.h"

#include <algorithm>

World::World() = default;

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
