#pragma once

#include "GroundLayers.h"

#include <string>
#include <vector>

/** The engine textures the ground layers are drawn with. Each layer's image is found by its name
    in the resource group "General" (the world's Media/ first, then the editor's own media) and
    loaded once; a layer whose image is missing, cannot be decoded or is absurdly large is drawn
    in a plain colour, and why is in `problems` (each said once). */
class GroundTextures {
public:
    // Images larger than this a side are refused.
    static const unsigned MAX_SIDE = 16384;
    // The plain texture a layer without a usable image shows.
    static const char* const PLAIN;

    // The texture to bind for each of `layers`, loading what has not been loaded yet.
    void prepare(const GroundLayers& layers);
    // The texture for layer `i` of the last prepared list.
    const std::string& textureFor(std::size_t i) const;
    // Whether layer `i` of the last prepared list was refused (drawn plain); false before any.
    bool refusedLayer(std::size_t i) const { return i < bound.size() && bound[i] == PLAIN; }
    const std::vector<std::string>& problems() const { return reported; }
    // The images refused so far are tried again at the next prepare (the user may have put the
    // file right and chosen it again).
    void retryRefused() { refused.clear(); }

private:
    // The name to bind for an image name: itself when usable, else PLAIN.
    std::string usable(const std::string& name);

    std::vector<std::string> bound;
    std::vector<std::string> reported;
    std::vector<std::string> refused;
};
