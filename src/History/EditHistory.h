#pragma once

#include "EditAction.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

// The editor's undo and redo: the user's actions in the order they were made, with a cursor
// between those that are done and those that were undone. A new action drops the undone ones.
// The entries are kept within a memory bound; the oldest are dropped first.
class EditHistory {
public:
    static const std::size_t DEFAULT_LIMIT = std::size_t(64) << 20;

    explicit EditHistory(std::size_t limitBytes = DEFAULT_LIMIT);
    ~EditHistory();

    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Takes an action the user has just made.
    void record(std::unique_ptr<EditAction> action);
    // Undo or redo one entry; false when there is nothing to undo or redo.
    bool undo();
    bool redo();

    bool canUndo() const;
    bool canRedo() const;
    std::string nextUndoName() const;
    std::string nextRedoName() const;
    std::size_t size() const;
    std::size_t bytes() const;
    std::size_t limit() const;
    void clear();

    // Counts the changes of the world made through the history (each record, undo and redo), so
    // that a copy of the world can tell whether it is still current.
    std::uint64_t revision() const;
    // The world as it is now is on disk (a save succeeded) / is not (it came from elsewhere, for
    // example a recovered autosave). Undoing or redoing back to the saved state makes the world
    // saved again, while the history still reaches that state.
    void markSaved();
    void markUnsaved();
    bool unsaved() const;
    // The state now, for a save that writes a copy of it and succeeds later: markSaved(point)
    // then makes that state the saved one (edits made meanwhile stay unsaved).
    struct Point {
        std::uint64_t dropped = 0;
        std::size_t done = 0;
        const EditAction* top = nullptr;
    };
    Point point() const;
    void markSaved(const Point& saved);

    // Called after every change of what can be undone or redone, and of whether the world is
    // saved (menu buttons and the window's title follow it).
    std::function<void()> onChange;

private:
    void dropRedo();
    void enforceLimit();
    void changed();

    std::deque<std::unique_ptr<EditAction>> entries;
    // Entries [0, done) are applied; [done, size) were undone.
    std::size_t done;
    std::size_t total;
    std::size_t limitBytes;
    std::uint64_t changes;
    // The saved state: the number of entries applied and the last of them (null for none);
    // savedKnown is false when no state the history reaches is on disk.
    std::size_t savedDone;
    // Entries dropped by the bound so far (the indices of older points shift by as many).
    std::uint64_t dropped = 0;
    const EditAction* savedTop;
    bool savedKnown;
};
