/*
 * Gives page code one way to read heights, either straight from the caller's map or from an owned
 * block of it. Both kinds keep the whole map's size for clamping, while the first column, first
 * row and stride turn a map position into an offset.
 */
#include "PageSamples.h"

#include <algorithm>
#include <cstring>

// The map is borrowed: it must outlive this object and its copies.
PageSamples PageSamples::live(const short* map, int columns, int rows)
{
    PageSamples s;
    s.view = map;
    s.stride = columns;
    s.mapColumns = columns;
    s.mapRows = rows;
    s.lastColumn = columns - 1;
    s.lastRow = rows - 1;
    return s;
}

PageSamples PageSamples::copy(const short* map, int columns, int rows, int c0, int r0, int c1, int r1)
{
    PageSamples s;
    s.owned = true;
    s.mapColumns = columns;
    s.mapRows = rows;
    s.firstColumn = std::max(c0, 0);
    s.firstRow = std::max(r0, 0);
    s.lastColumn = std::min(c1, columns - 1);
    s.lastRow = std::min(r1, rows - 1);
    // A block wholly off the map stays empty, so at() must not be called on it.
    if (s.lastColumn < s.firstColumn || s.lastRow < s.firstRow)
        return s;
    s.stride = s.lastColumn - s.firstColumn + 1;
    s.own.resize(static_cast<size_t>(s.stride) * static_cast<size_t>(s.lastRow - s.firstRow + 1));
    for (int row = s.firstRow; row <= s.lastRow; ++row)
        std::memcpy(&s.own[static_cast<size_t>(row - s.firstRow) * s.stride],
                    map + s.firstColumn + static_cast<long>(row) * columns, static_cast<size_t>(s.stride) * sizeof(short));
    return s;
}

bool PageSamples::sameAs(const short* map, int columns, int rows) const
{
    if (columns != mapColumns || rows != mapRows || !map)
        return false;
    // A live view holds no copy to compare, so the size alone decides.
    if (!owned)
        return true;
    for (int row = firstRow; row <= lastRow; ++row)
        if (std::memcmp(&own[static_cast<size_t>(row - firstRow) * stride], map + firstColumn + static_cast<long>(row) * mapColumns,
                        static_cast<size_t>(stride) * sizeof(short)) != 0)
            return false;
    return true;
}
