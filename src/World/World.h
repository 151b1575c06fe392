#pragma once

#include "GroundLayers.h"

#include <memory>
#include <string>
#include <vector>

class LayersTextures;
class Terrain;

/** The world's data and its one owner: the heightmap and the layer map, their size, the ground
    layers (the textures the layer map blends) and the files they are read from.

    Whatever changes the ground (a brush stroke, a drag, an imprint, an undo or redo, a recovery)
    writes the samples or pixels and then tells the world which rectangle it changed; the world
    passes the notice on to its listeners (the page manager rebuilds the pages over it), once per
    change. */
class World {
public:
    // What changed: the heights, the layer pixels (which lie on the same grid), or the ground
    // layers' list (their textures and tiling: the whole map).
    enum Data { HEIGHTS, LAYERS, GROUND };

    // Samples x0..x1, y0..y1 (inclusive), x the column and y the row.
    struct Rect {
        long x0, y0, x1, y1;
        bool empty() const { return x0 > x1 || y0 > y1; }
    };

    // Told of every change of the world's data, after it was made.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void worldChanged(const Rect& samples, Data what) = 0;
    };

    // A world has 50 to 16385 samples a side.
    static const long MIN_SIDE = 50;
    static const long MAX_SIDE = 16385;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Reads a world from the resource group "General": the layer image `layersName`, whose
    // dimensions are the world's size, and the heightmap `heightsName`, which must have 2 bytes a
    // sample of that size. A file that cannot be read, a size out of range or a heightmap of
    // another length raises the engine's exception with a message naming the files, their sizes
    // and what to do; what was loaded before stays.
    void load(const std::string& heightsName, const std::string& layersName);
    // Reads the heightmap `name` of w x h samples from the resource group "General"; a file that
    // cannot be read, or of another length, raises the engine's exception and keeps what was loaded.
    void loadHeights(const std::string& name, long w, long h);
    // Reads the layer image `name` from "General" (same failures).
    void loadLayers(const std::string& name);

    // Reads the ground layers from `path` (Media/layers.cfg); a missing file gives today's three
    // layers. What the file holds that cannot be used is in the list's `problems`.
    void loadGroundLayers(const std::string& path);
    const GroundLayers& groundLayers() const { return ground; }
    // Replaces the ground layers (an edit, an undo or redo, a recovery) and tells the listeners.
    void setGroundLayers(const GroundLayers& layers);
    // Whether the ground layers differ from what Media/layers.cfg held at start-up (or from the
    // defaults, without the file): a save then writes the file.
    bool groundLayersChanged() const { return ground != loadedGround; }
    // The ground layers are saved as they are now.
    void groundLayersSaved() { loadedGround = ground; }

    Terrain* terrain() const { return heights.get(); }
    LayersTextures* layers() const { return layerMap.get(); }
    // Samples a side (0 before the heightmap is loaded).
    long width() const;
    long height() const;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    // The rectangle `samples` of `what` was changed: clipped to the map, passed on to every
    // listener (nothing when it lies off the map).
    void changed(const Rect& samples, Data what);
    // Every sample of `what` changed (a recovery).
    void changedAll(Data what);

private:
    std::unique_ptr<Terrain> heights;
    std::unique_ptr<LayersTextures> layerMap;
    GroundLayers ground;
    GroundLayers loadedGround;
    std::vector<Listener*> listeners;
};
