/*
 * Records which cells of a byte grid a brush drag altered, and writes their old or new bytes back
 * on demand. The grid belongs to someone else and must keep its address and layout while this
 * object is used. During the drag, keep runs before each stroke and addPages after it; finish then
 * trims the record to real differences. From there undo and redo share write, which copies bytes
 * and reruns the page refreshes.
 */
#include "BrushDragEdit.h"

#include "Stronicowanie.h"

#include <algorithm>
#include <cstring>

BrushDragEdit::BrushDragEdit(std::string name, std::uint8_t* cells, long width, long height, std::size_t rowBytes,
                             std::size_t cellBytes)
    : label(std::move(name)), cells(cells), width(width), height(height), rowBytes(rowBytes), cellBytes(cellBytes),
      seen(static_cast<std::size_t>(width * height), false)
{
}

std::uint8_t* BrushDragEdit::cell(std::uint32_t index) const
{
    // With a width of 100, index 250 is row 2, column 50. Rows are stepped by rowBytes rather than
    // width * cellBytes, so padded rows work too.
    return cells + std::size_t(index / std::uint32_t(width)) * rowBytes + std::size_t(index % std::uint32_t(width)) * cellBytes;
}

void BrushDragEdit::keep(long x0, long y0, long x1, long y1)
{
    // Clipping x from 98..105 on a width of 100 gives 98..99. A rectangle wholly off the grid ends
    // with its minimum above its maximum, so the loops do nothing.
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
            // Bytes grow in step with indices: entry k owns cellBytes bytes from k * cellBytes,
            // which finish and write rely on.
            before.insert(before.end(), bytes, bytes + cellBytes);
        }
    }
}

void BrushDragEdit::addPages(const PageRefresh& block)
{
    // Strokes whose points lie in the same page cell rebuild the same block.
    const std::pair<int, int> cell = block.pages->getPlaneXY(block.x, block.z);
    for (const PageRefresh& p : pages) {
        if (p.pages == block.pages && p.block == block.block && p.heights == block.heights &&
            p.pages->getPlaneXY(p.x, p.z) == cell)
            return;
    }
    pages.push_back(block);
}

bool BrushDragEdit::finish()
{
    // The swap frees the flags' memory for the entry's life in the history. keep indexes seen, so
    // it must not be called after this.
    std::vector<bool>().swap(seen);
    std::vector<std::uint32_t> changed;
    std::vector<std::uint8_t> old;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const std::uint8_t* now = cell(indices[k]);
        const std::uint8_t* was = &before[k * cellBytes];
        // A cell that later strokes brought back to its first value is dropped here.
        if (std::memcmp(now, was, cellBytes) == 0)
            continue;
        changed.push_back(indices[k]);
        old.insert(old.end(), was, was + cellBytes);
        after.insert(after.end(), now, now + cellBytes);
    }
    indices.swap(changed);
    before.swap(old);
    indices.shrink_to_fit();
    before.shrink_to_fit();
    after.shrink_to_fit();
    return !indices.empty();
}

void BrushDragEdit::write(bool useAfter)
{
    const std::vector<std::uint8_t>& values = useAfter ? after : before;
    for (std::size_t k = 0; k < indices.size(); ++k)
        std::memcpy(cell(indices[k]), &values[k * cellBytes], cellBytes);
    // Pages come after all cells, so that they are rebuilt from the restored values.
    for (const PageRefresh& p : pages)
        p.run();
}

void BrushDragEdit::undo() { write(false); }

void BrushDragEdit::redo() { write(true); }

std::string BrushDragEdit::name() const { return label; }

std::size_t BrushDragEdit::bytes() const
{
    return sizeof(*this) + seen.capacity() / 8 + indices.capacity() * sizeof(std::uint32_t) + before.capacity() +
           after.capacity() + pages.capacity() * sizeof(PageRefresh);
}

std::size_t BrushDragEdit::changedCells() const { return indices.size(); }
