/*
 * Records a brush drag as sparse cell indices with packed old and new bytes, so undo and redo copy
 * back just the cells that changed. The order is keep before each stroke writes, finish once after
 * the last, then undo and redo. The grid itself is not copied: the cells pointer must stay valid
 * as long as the entry is used.
 */
#include "BrushDragEdit.h"

#include <algorithm>
#include <cstring>

BrushDragEdit::BrushDragEdit(std::string name, std::uint8_t* cells, long width, long height, std::size_t rowBytes,
                             std::size_t cellBytes, World* world, World::Data what)
    : label(std::move(name)), cells(cells), width(width), height(height), rowBytes(rowBytes), cellBytes(cellBytes),
      seen(static_cast<std::size_t>(width * height), false), world(world), what(what), changed{0, 0, -1, -1}
{
}

std::uint8_t* BrushDragEdit::cell(std::uint32_t index) const
{
    // Rows are stepped by rowBytes, so they may be padded; with width 4, index 6 is row 1, column
    // 2.
    return cells + std::size_t(index / std::uint32_t(width)) * rowBytes + std::size_t(index % std::uint32_t(width)) * cellBytes;
}

void BrushDragEdit::keep(long x0, long y0, long x1, long y1)
{
    // A rectangle wholly off the grid ends up with its start past its end, such as x from 0 to -2,
    // and keeps nothing.
    x0 = std::max(0L, x0);
    y0 = std::max(0L, y0);
    x1 = std::min(width - 1, x1);
    y1 = std::min(height - 1, y1);
    for (long y = y0; y <= y1; ++y) {
        for (long x = x0; x <= x1; ++x) {
            const std::uint32_t index = std::uint32_t(y * width + x);
            if (seen[index])
                continue;
            seen[index] = true;
            indices.push_back(index);
            const std::uint8_t* bytes = cell(index);
            before.insert(before.end(), bytes, bytes + cellBytes);
        }
    }
}

bool BrushDragEdit::finish()
{
    // Swapping with a temporary releases the flags' memory, which clear() need not do; keep must
    // not be called afterwards, as it indexes them.
    std::vector<bool>().swap(seen);
    std::vector<std::uint32_t> kept;
    std::vector<std::uint8_t> old;
    bool first = true;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const std::uint8_t* now = cell(indices[k]);
        const std::uint8_t* was = &before[k * cellBytes];
        if (std::memcmp(now, was, cellBytes) == 0)
            continue;
        kept.push_back(indices[k]);
        const long x = long(indices[k] % std::uint32_t(width)), y = long(indices[k] / std::uint32_t(width));
        // The first cell replaces the empty rectangle, whose zeros would otherwise hold the
        // minimum at 0; cells (5,3) and (7,2) give {5, 2, 7, 3}.
        changed = first ? World::Rect{x, y, x, y}
                        : World::Rect{std::min(changed.x0, x), std::min(changed.y0, y), std::max(changed.x1, x),
                                      std::max(changed.y1, y)};
        first = false;
        old.insert(old.end(), was, was + cellBytes);
        after.insert(after.end(), now, now + cellBytes);
    }
    indices.swap(kept);
    before.swap(old);
    indices.shrink_to_fit();
    before.shrink_to_fit();
    after.shrink_to_fit();
    return !indices.empty();
}

void BrushDragEdit::write(bool useAfter)
{
    const std::vector<std::uint8_t>& values = useAfter ? after : before;
    if (world && !indices.empty())
        world->changing(changed, what);
    for (std::size_t k = 0; k < indices.size(); ++k)
        std::memcpy(cell(indices[k]), &values[k * cellBytes], cellBytes);
    if (world && !indices.empty())
        world->changed(changed, what);
}

void BrushDragEdit::undo() { write(false); }

void BrushDragEdit::redo() { write(true); }

std::string BrushDragEdit::name() const { return label; }

std::size_t BrushDragEdit::bytes() const
{
    // vector<bool> typically packs eight flags to a byte.
    return sizeof(*this) + seen.capacity() / 8 + indices.capacity() * sizeof(std::uint32_t) + before.capacity() +
           after.capacity();
}

std::size_t BrushDragEdit::changedCells() const { return indices.size(); }
