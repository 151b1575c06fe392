#pragma once

#include "EditAction.h"
#include "World.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A whole brush drag as one history entry: the heightmap samples or layer-image pixels the drag's
// strokes changed, with their bytes before the first stroke that reached them and after the last.
// The grid is any array of equal cells in rows: the heightmap (2 bytes a sample) or the layer
// image (its pixel size). Undo and redo tell `world` (when given) the rectangle of the changed
// cells as `what`.
class BrushDragEdit : public EditAction {
public:
    BrushDragEdit(std::string name, std::uint8_t* cells, long width, long height, std::size_t rowBytes,
                  std::size_t cellBytes, World* world = nullptr, World::Data what = World::HEIGHTS);

    // Called before each stroke with the rectangle it may change: keeps the present bytes of its
    // cells that no earlier stroke of the drag reached.
    void keep(long x0, long y0, long x1, long y1);
    // Keeps only the cells whose bytes differ from before the drag. False when none does.
    bool finish();

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

    std::size_t changedCells() const;

private:
    std::uint8_t* cell(std::uint32_t index) const;
    void write(bool after);

    std::string label;
    std::uint8_t* cells;
    long width, height;
    std::size_t rowBytes, cellBytes;
    // One flag per cell of the grid while the drag lasts: its bytes are kept already.
    std::vector<bool> seen;
    // Cells (y * width + x) and their bytes, cellBytes each: kept before the drag, then after.
    std::vector<std::uint32_t> indices;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    World* world;
    World::Data what;
    World::Rect changed;
};
