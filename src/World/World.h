#pragma once

#include "GroundLayers.h"
#include "Instances.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LayersTextures;
class Terrain;

/** The world's data and its one owner: the heightmap and the layer images, their size, the ground
    layers (the textures the layer images blend) and the files they are read from.

    The weights of ground layers 1 to 4 are the red, green, blue and alpha of the layer image
    (terrain.png), those of layers 5 to 8 the same channels of a second image of the same size
    (terrain2.png), which a world has once it has more than four layers.

    Whatever changes the ground (a brush stroke, a drag, an imprint, an undo or redo, a recovery)
    says which rectangle it is about to write (changing: a save reading the world keeps what is
    there first), writes the samples or pixels and then tells the world which rectangle it
    changed; the world passes both notices on to its listeners (the page manager rebuilds the
    pages over it), once per change. */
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

    // Told of every change of the world's data, after it was made, and of the heights and layer
    // pixels about to change, before they are written (a save still reading them keeps them).
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void worldChanged(const Rect& samples, Data what) = 0;
        virtual void worldChanging(const Rect& /*samples*/, Data /*what*/) {}
    };

    // A world has 50 to 16385 samples a side.
    static const long MIN_SIDE = 50;
    static const long MAX_SIDE = 16385;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The second layer image's file name in Media/.
    static const char* const MORE_LAYERS_FILE;

    // Reads a world from the resource group "General": the layer image `layersName`, whose
    // dimensions are the world's size, and the heightmap `heightsName`, which must have 2 bytes a
    // sample of that size. A file that cannot be read, a size out of range or a heightmap of
    // another length raises the engine's exception with a message naming the files, their sizes
    // and what to do; what was loaded before stays. The second layer image `moreLayersName` is
    // read when there is one; one that cannot be used is reported in loadProblems() and left as
    // it is (layers 5 to 8 start without weight; the save that first writes the image anew keeps
    // it aside as a damaged file).
    // `progress` follows the reading, 0 to 1 over the three files.
    void load(const std::string& heightsName, const std::string& layersName,
              const std::string& moreLayersName = MORE_LAYERS_FILE, const std::function<void(float)>& progress = nullptr);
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
    // The ground layers are saved as they are now / as `saved` (a list a save copied earlier).
    void groundLayersSaved() { loadedGround = ground; }
    void groundLayersSaved(const GroundLayers& saved) { loadedGround = saved; }

    // Adds or removes a ground layer with its weights (each an edit, its undo or redo). Inserting
    // at `index` moves the layers from there up a place with their weights, and the new layer
    // gets `weights` (a byte a sample, rows of width(); empty: none anywhere); the slot past the
    // last layer is overwritten (keep it first with layerWeights when it may hold weights).
    // Removing moves the layers after `index` down a place and returns the removed layer's
    // weights (empty when it had none anywhere). Both tell the listeners; false / empty when the
    // list cannot take it (full, the last layer, no such layer).
    bool insertGroundLayer(std::size_t index, const GroundLayers::Layer& layer, const std::vector<std::uint8_t>& weights);
    std::vector<std::uint8_t> removeGroundLayer(std::size_t index);
    // The weights stored for layer slot `slot` (0 to 7), a byte a sample; empty when all are 0.
    std::vector<std::uint8_t> layerWeights(std::size_t slot) const;
    // Writes them back (empty: 0 everywhere); the caller tells the listeners.
    void setLayerWeights(std::size_t slot, const std::vector<std::uint8_t>& weights);
    Terrain* terrain() const { return heights.get(); }
    // The layer image of layers 1 to 4.
    LayersTextures* layers() const { return layerMap.get(); }
    // The second layer image (layers 5 to 8); null while the world has none.
    LayersTextures* moreLayers() const { return moreLayerMap.get(); }
    // The second layer image, made without weights when there is none.
    LayersTextures* makeMoreLayers();
    // Whether a save writes the second image: it was read from the file, the world has more
    // than four layers, or it holds a weight.
    bool savesMoreLayers() const;
    // What load() found wrong with the second layer image (empty when nothing).
    const std::vector<std::string>& loadProblems() const { return problems; }
    // The second layer image was saved: the file read at start-up is replaced.
    void moreLayersSaved()
    {
        problems.clear();
        moreLayersRead = true;
    }
    // Samples a side (0 before the heightmap is loaded).
    long width() const;
    long height() const;

    // The scattered instances (trees, rocks), their file's problem at start-up ("" when it was
    // read or there was none) and whether they changed since they were read or saved.
    Instances& instances() { return scattered; }
    const Instances& instances() const { return scattered; }
    // Reads Media/instances.bin at `path`; a damaged file leaves no instances and says why.
    void loadInstances(const std::string& path);
    const std::string& instancesProblem() const { return instanceProblem; }
    bool instancesChanged() const { return scattered.revision() != savedInstances; }
    // The instances were saved as they were at `revision`.
    void instancesSaved(unsigned long revision)
    {
        savedInstances = revision;
        instanceProblem.clear();
    }

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    // The rectangle `samples` of `what` was changed: clipped to the map, passed on to every
    // listener (nothing when it lies off the map).
    void changed(const Rect& samples, Data what);
    // Every sample of `what` changed (a recovery).
    void changedAll(Data what);
    // The rectangle `samples` of `what` (heights or layer pixels) is about to be written: said
    // before every write, clipped to the map, to every listener.
    void changing(const Rect& samples, Data what);
    void changingAll(Data what);

private:
    void loadMoreLayers(const std::string& name, const std::function<void(float)>& progress);

    std::unique_ptr<Terrain> heights;
    std::unique_ptr<LayersTextures> layerMap;
    std::unique_ptr<LayersTextures> moreLayerMap;
    bool moreLayersRead = false;
    std::vector<std::string> problems;
    GroundLayers ground;
    GroundLayers loadedGround;
    std::vector<Listener*> listeners;
    Instances scattered;
    unsigned long savedInstances = 0;
    std::string instanceProblem;
};
