#pragma once

#include "EditAction.h"
#include "GroundLayers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class World;

// A ground layer added or removed with the weights of its place: one step of the edit history.
// An added layer starts without weight anywhere; a removed one takes its painting along, and the
// layers after it move down a place with theirs. Undo gives back the list and every weight.
class GroundLayerCountEdit : public EditAction {
public:
    // Adds `layer` after the last one; null (and nothing done) when the list cannot take it.
    static std::unique_ptr<GroundLayerCountEdit> add(World* world, const GroundLayers::Layer& layer);
    // Removes layer `index`; null (and nothing done) when it is the last one or there is none.
    static std::unique_ptr<GroundLayerCountEdit> remove(World* world, std::size_t index);

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

private:
    GroundLayerCountEdit(World* world, bool added, std::size_t index, GroundLayers::Layer layer);

    World* world;
    bool added;
    std::size_t index;
    GroundLayers::Layer layer;
    // Added: what the new layer's place held before (weights no layer used); removed: the
    // layer's own. Empty when none anywhere.
    std::vector<std::uint8_t> weights;
};
