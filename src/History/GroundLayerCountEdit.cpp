/*
 * Adds or removes one ground layer and keeps what is needed to reverse it: the layer, its index
 * and the weights stored at that place. The factories make the change themselves, so an entry they
 * return is already applied; undo() and redo() then repeat the opposite or the same world calls.
 */
#include "GroundLayerCountEdit.h"

#include "World.h"

GroundLayerCountEdit::GroundLayerCountEdit(World* world, bool added, std::size_t index, GroundLayers::Layer layer)
    : world(world), added(added), index(index), layer(std::move(layer))
{
}

std::unique_ptr<GroundLayerCountEdit> GroundLayerCountEdit::add(World* world, const GroundLayers::Layer& layer)
{
    const std::size_t index = world->groundLayers().size();
    std::unique_ptr<GroundLayerCountEdit> edit(new GroundLayerCountEdit(world, true, index, layer));
    // Must be read before the insert, which passes empty weights for this place.
    edit->weights = world->layerWeights(index);
    if (!world->insertGroundLayer(index, layer, {}))
        return nullptr;
    return edit;
}

std::unique_ptr<GroundLayerCountEdit> GroundLayerCountEdit::remove(World* world, std::size_t index)
{
    if (index >= world->groundLayers().size() || world->groundLayers().size() <= 1)
        return nullptr;
    std::unique_ptr<GroundLayerCountEdit> edit(new GroundLayerCountEdit(world, false, index, world->groundLayers().at(index)));
    // The removal hands back the layer's weights, the copy undo() inserts again.
    edit->weights = world->removeGroundLayer(index);
    return edit;
}

void GroundLayerCountEdit::undo()
{
    if (!added) {
        world->insertGroundLayer(index, layer, weights);
        return;
    }
    world->removeGroundLayer(index);
    // Once the layer is gone, its place gets back the weights it held before.
    if (!weights.empty()) {
        world->setLayerWeights(index, weights);
        world->changedAll(World::LAYERS);
    }
}

void GroundLayerCountEdit::redo()
{
    if (added)
        world->insertGroundLayer(index, layer, {});
    else
        world->removeGroundLayer(index);
}

std::string GroundLayerCountEdit::name() const
{
    return std::string(added ? "add layer " : "remove layer ") + std::to_string(index + 1);
}

std::size_t GroundLayerCountEdit::bytes() const { return sizeof(*this) + layer.texture.capacity() + weights.capacity(); }
