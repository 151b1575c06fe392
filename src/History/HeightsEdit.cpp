/*
 * Turns a rectangle of terrain heights into a compact undo entry. The constructor copies the
 * rectangle before the action, finish() compares it with the terrain afterwards and keeps the
 * differing samples, and write() puts either side back for undo and redo. The world is told before
 * and after the writing.
 */
#include "HeightsEdit.h"

#include "Terrain.h"

#include <algorithm>

HeightsEdit::HeightsEdit(std::string name, Terrain* terrain, long x0, long y0, long x1, long y1, World* world)
    : label(std::move(name)), terrain(terrain), x0(std::max(0L, x0)), y0(std::max(0L, y0)),
      x1(std::min(terrain->w - 1, x1)), y1(std::min(terrain->h - 1, y1)), world(world), changed{0, 0, -1, -1}
{
    if (this->x0 > this->x1 || this->y0 > this->y1)
        return;
    // The members hold the clamped bounds; the parameters of the same name are still unclamped.
    snapshot.reserve(std::size_t((this->x1 - this->x0 + 1) * (this->y1 - this->y0 + 1)));
    for (long y = this->y0; y <= this->y1; ++y) {
        const short* row = terrain->terrain + y * terrain->w;
        snapshot.insert(snapshot.end(), row + this->x0, row + this->x1 + 1);
    }
}

bool HeightsEdit::finish()
{
    std::size_t k = 0;
    // Starts inside out so the first change sets all four sides: for x from 10 to 20, a change at
    // 12 gives min(20, 12) and max(10, 12), both 12.
    changed = {x1, y1, x0, y0};
    for (long y = y0; y <= y1 && !snapshot.empty(); ++y) {
        const short* row = terrain->terrain + y * terrain->w;
        for (long x = x0; x <= x1; ++x, ++k) {
            if (row[x] == snapshot[k])
                continue;
            // With a width of 100, x 5 and y 2 give index 205.
            changes.push_back({std::uint32_t(y * terrain->w + x), snapshot[k], row[x]});
            changed = {std::min(changed.x0, x), std::min(changed.y0, y), std::max(changed.x1, x), std::max(changed.y1, y)};
        }
    }
    // Swapping frees the memory, so finish() can compare only once.
    std::vector<short>().swap(snapshot);
    changes.shrink_to_fit();
    return !changes.empty();
}

void HeightsEdit::write(bool after)
{
    const auto writeAll = [this, after] {
        if (world && !changes.empty())
            world->changing(changed, World::HEIGHTS);
        for (const Change& c : changes)
            terrain->terrain[c.index] = after ? c.after : c.before;
        if (world && !changes.empty())
            world->changed(changed, World::HEIGHTS);
    };
    if (around)
        around(writeAll);
    else
        writeAll();
}

void HeightsEdit::undo() { write(false); }

void HeightsEdit::redo() { write(true); }

std::string HeightsEdit::name() const { return label; }

std::size_t HeightsEdit::bytes() const
{
    return sizeof(*this) + changes.capacity() * sizeof(Change) + snapshot.capacity() * sizeof(short);
}

std::size_t HeightsEdit::changedSamples() const { return changes.size(); }
