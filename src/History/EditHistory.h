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
    // example a recovered autosave). Undoing back to the saved state still counts as unsaved.
    void markSaved();
    void markUnsaved();
    bool unsaved() const;

    // Called after every change of what can be undone or redone (menu buttons follow it).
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
    // The revision that is on disk; UNSAVED when none is.
    std::uint64_t savedRevision;
    static const std::uint64_t UNSAVED = ~std::uint64_t(0);
};
