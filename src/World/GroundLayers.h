#pragma once

#include <OgrePrerequisites.h>

#include <cstddef>
#include <string>
#include <vector>

/** The world's ground layers: the textures the terrain blends, in order, each with how many times
    it repeats across one terrain page. They are kept in the world folder's "Media/layers.cfg", one
    "layer = <file name> <tiling>" line each ('#' starts a comment); a world without that file has
    the three layers the editor always had (Dirt.jpg, terr_rock6.jpg and grass_1024.jpg).

    load() never fails: a line that cannot be used is skipped and reported in `problems` (the
    caller logs them), and a file with nothing usable gives the default list. The class does not
    write files: the world's save writes text() with its other files. */
class GroundLayers {
public:
    // "layers.cfg", in the world's Media/.
    static const char* const FILE_NAME;
    static constexpr std::size_t MAX_LAYERS = 8;
    // A tiling lies from MIN_TILING to MAX_TILING: below, one texture would stretch over more than
    // a thousand pages; above, it would shrink to noise.
    static constexpr double MIN_TILING = 0.001;
    static constexpr double MAX_TILING = 1000;
    // The tiling of a line that gives none.
    static constexpr double DEFAULT_TILING = 4;

    // One layer: the texture's file name in Media/ ("Dirt.jpg", "textures/rock.png") and its
    // repeats across one terrain page.
    struct Layer {
        std::string texture;
        double tiling = DEFAULT_TILING;

        // The scale the material gives the texture unit: 1 / tiling, so 0.2f for 5 and 0.25f for 4.
        Ogre::Real textureScale() const;
        bool operator==(const Layer& other) const { return texture == other.texture && tiling == other.tiling; }
        bool operator!=(const Layer& other) const { return !(*this == other); }
    };

    // The default list.
    GroundLayers();

    // Reads the layer list at `path`. A missing file gives the default list without a problem (and
    // is not created). A line that cannot be used is skipped and reported in `problems` as
    // "<path>:<line>: what is wrong; what was done"; the other lines are kept. A file that cannot be
    // read, or holds no usable layer, gives the default list and a problem saying so. Never throws.
    static GroundLayers load(const std::string& path);
    // The file's text for this list: a comment describing the format, then one line per layer.
    std::string text() const;

    std::size_t size() const { return layers.size(); }
    // The layer at `index`; std::out_of_range past the end.
    const Layer& at(std::size_t index) const { return layers.at(index); }
    // Appends a layer; false, with the list unchanged, when it is full or the layer's name or tiling
    // is not allowed.
    bool add(const Layer& layer);
    // Inserts a layer before the one at `index` (at the end for size()); false as for add, or
    // when `index` is past the end.
    bool insert(std::size_t index, const Layer& layer);
    // Removes the layer at `index`; false when there is none or it is the last one.
    bool remove(std::size_t index);
    // False, with the list unchanged, when there is no layer at `index` or the name / tiling is not
    // allowed (validName, validTiling).
    bool setTexture(std::size_t index, const std::string& texture);
    bool setTiling(std::size_t index, double tiling);
    // Whether the list is exactly the default one.
    bool isDefault() const;

    // A texture file name in Media/ or a folder under it: letters, digits, '.', '_', '-', '/' and
    // spaces; not empty, not absolute, no empty, "." or ".." component, no space at either end.
    static bool validName(const std::string& name);
    // From MIN_TILING to MAX_TILING.
    static bool validTiling(double tiling);

    // Compares the layers only (not the problems).
    bool operator==(const GroundLayers& other) const { return layers == other.layers; }
    bool operator!=(const GroundLayers& other) const { return !(*this == other); }

    // What load() could not use, one line each; empty otherwise.
    std::vector<std::string> problems;

private:
    std::vector<Layer> layers;
};
