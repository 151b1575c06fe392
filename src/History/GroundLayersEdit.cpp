/*
 * Keeps full copies of the ground layer list from before and after a change, so undo and redo each
 * hand the world a complete list.
 */
#include "GroundLayersEdit.h"

#include "World.h"

GroundLayersEdit::GroundLayersEdit(World* world, const GroundLayers& before, std::string what)
    : world(world), before(before), after(world->groundLayers()), what(std::move(what))
{
}

void GroundLayersEdit::undo() { world->setGroundLayers(before); }

void GroundLayersEdit::redo() { world->setGroundLayers(after); }

std::size_t GroundLayersEdit::bytes() const
{
    // Both lists count, with their texture strings.
    std::size_t total = sizeof(*this) + what.size();
    for (const GroundLayers* list : {&before, &after})
        for (std::size_t i = 0; i < list->size(); ++i)
            total += sizeof(GroundLayers::Layer) + list->at(i).texture.size();
    return total;
}
