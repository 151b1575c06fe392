#pragma once

#include <cstddef>
#include <string>

// One user action kept in the edit history. It is recorded after it was applied, so the history
// starts with redo() already done; undo() and redo() alternate from then on.
class EditAction {
public:
    virtual ~EditAction() = default;

    virtual void undo() = 0;
    virtual void redo() = 0;
    // What the user did, as printed on undo and redo ("height stroke", "delete crate1", ...).
    virtual std::string name() const = 0;
    // Memory the entry holds, for the history's bound.
    virtual std::size_t bytes() const = 0;
};
