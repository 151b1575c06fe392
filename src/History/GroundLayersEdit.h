#pragma once

#include "EditAction.h"
#include "GroundLayers.h"

#include <string>

class World;

// A change of the world's ground layers: a layer's texture or tiling, a layer added or removed.
class GroundLayersEdit : public EditAction {
public:
    // The world's current list is the one after the action; `what` names it ("texture of layer 2").
    GroundLayersEdit(World* world, const GroundLayers& before, std::string what);

    void undo() override;
    void redo() override;
    std::string name() const override { return what; }
    std::size_t bytes() const override;
    bool unchanged() const { return before == after; }

private:
    World* world;
    GroundLayers before;
    GroundLayers after;
    std::string what;
};
