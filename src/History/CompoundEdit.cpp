/*
 * Bundles several edits into one history entry: add() collects the parts in the order they were
 * made and ignores null ones, redo() replays them in that order, and undo() walks them backwards
 * so that each part finds the state it left.
 */
#include "CompoundEdit.h"

CompoundEdit::CompoundEdit(std::string name) : label(std::move(name)) {}

void CompoundEdit::add(std::unique_ptr<EditAction> part)
{
    if (part)
        parts.push_back(std::move(part));
}

bool CompoundEdit::empty() const { return parts.empty(); }

void CompoundEdit::undo()
{
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        (*part)->undo();
}

void CompoundEdit::redo()
{
    for (auto& part : parts)
        part->redo();
}

std::string CompoundEdit::name() const { return label; }

std::size_t CompoundEdit::bytes() const
{
    std::size_t sum = sizeof(*this) + label.capacity();
    for (const auto& part : parts)
        sum += part->bytes();
    return sum;
}
