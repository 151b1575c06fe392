#pragma once

#include "EditAction.h"
#include "World.h"

#include <cstdint>
#include <functional>
#include <vector>

class Terrain;

// Heights changed by one action (a brush stroke or an imprint). Made before the action from the
// rectangle the action may touch; finish() then keeps only the samples that changed, with their
// values before and after. Undo and redo write those values and tell `world` (when given) the
// rectangle of the changed samples.
class HeightsEdit : public EditAction {
public:
    HeightsEdit(std::string name, Terrain* terrain, long x0, long y0, long x1, long y1, World* world = nullptr);

    // Compares the rectangle with its snapshot. False when no sample changed.
    bool finish();

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

    std::size_t changedSamples() const;

    // When set, undo and redo write the heights (and tell the world) inside this call: it runs
    // `write` with whatever must hold around it (an imprint keeps its own object still).
    std::function<void(const std::function<void()>& write)> around;

private:
    struct Change {
        std::uint32_t index;
        short before;
        short after;
    };

    void write(bool after);

    std::string label;
    Terrain* terrain;
    long x0, y0, x1, y1;
    std::vector<short> snapshot;
    std::vector<Change> changes;
    World* world;
    // The samples the changes lie in.
    World::Rect changed;
};
