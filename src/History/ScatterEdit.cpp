/*
 * Holds the planted and removed instances by value and swaps one list for the other on undo and
 * redo, through a pointer to the instances it doesn't own.
 */
#include "ScatterEdit.h"

#include <utility>

ScatterEdit::ScatterEdit(std::string name, Instances* instances, std::vector<Instances::Instance> added,
                         std::vector<Instances::Instance> removed)
    : label(std::move(name)), instances(instances), planted(std::move(added)), taken(std::move(removed))
{
}

void ScatterEdit::undo()
{
    instances->remove(planted);
    instances->add(taken);
}

void ScatterEdit::redo()
{
    instances->remove(taken);
    instances->add(planted);
}

std::string ScatterEdit::name() const { return label; }

std::size_t ScatterEdit::bytes() const
{
    // Counts the elements in use, not the vectors' spare capacity.
    return sizeof(*this) + label.size() + (planted.size() + taken.size()) * sizeof(Instances::Instance);
}
