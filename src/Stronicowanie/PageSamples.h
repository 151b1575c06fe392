#pragma once

#include <vector>

// The heightmap samples a page reads: the live map itself, or a copy of a block of it (a page's
// square with the ring of samples around it, which the page builder's thread reads while the
// frame goes on writing the map). Reads are clamped to the map, as a page's are at its edges.
class PageSamples {
public:
    // The whole map, read where it lies (no copy).
    static PageSamples live(const short* map, int columns, int rows);
    // A copy of columns c0..c1 and rows r0..r1 of the map, clipped to it.
    static PageSamples copy(const short* map, int columns, int rows, int c0, int r0, int c1, int r1);

    // The sample at (column, row) clamped to the map; it must lie in the block once clamped.
    float at(int column, int row) const
    {
        column = column < 0 ? 0 : column >= mapColumns ? mapColumns - 1 : column;
        row = row < 0 ? 0 : row >= mapRows ? mapRows - 1 : row;
        return static_cast<float>(base()[(column - firstColumn) + static_cast<long>(row - firstRow) * stride]);
    }
    int columns() const { return mapColumns; }
    int rows() const { return mapRows; }
    // Whether `map` (columns x rows samples) still holds the copied samples; false for a map of
    // another size.
    bool sameAs(const short* map, int columns, int rows) const;

private:
    PageSamples() = default;
    const short* base() const { return owned ? own.data() : view; }

    const short* view = nullptr;
    std::vector<short> own;
    bool owned = false;
    long stride = 0;
    int mapColumns = 0, mapRows = 0;
    int firstColumn = 0, firstRow = 0, lastColumn = -1, lastRow = -1;
};
