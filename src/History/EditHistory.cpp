#include "EditHistory.h"

#include <OgreLogManager.h>
#include <OgreStringConverter.h>


namespace {

void logDrop(const EditAction& action, std::size_t limit)
{
    if (!Ogre::LogManager::getSingletonPtr())
        return;
    Ogre::LogManager::getSingleton().logMessage(
        "Edit history: dropped the oldest entry (" + action.name() + ", " +
        Ogre::StringConverter::toString(action.bytes()) + " bytes) to stay within " +
        Ogre::StringConverter::toString(limit >> 20) + " MiB");
}

} // namespace

EditHistory::EditHistory(std::size_t limitBytes)
    : done(0), total(0), limitBytes(limitBytes), changes(0), savedDone(0), savedTop(nullptr), savedKnown(true)
{
}

EditHistory::~EditHistory()
{
    // Newest first: an undone insert owns objects that older entries never saw.
    while (!entries.empty())
        entries.pop_back();
}

void EditHistory::record(std::unique_ptr<EditAction> action)
{
    if (!action)
        return;
    // The undone tail has to go before the append, because done is then set to the full size and
    // would count those entries as applied.
    dropRedo();
    total += action->bytes();
    entries.push_back(std::move(action));
    done = entries.size();
    enforceLimit();
    ++changes;
    changed();
}

bool EditHistory::undo()
{
    if (!canUndo())
        return false;
    EditAction& action = *entries[done - 1];
    // The cursor moves only after the action returns, so an exception here leaves the entry
    // counted as applied.
    action.undo();
    --done;
    ++changes;
    changed();
    return true;
}

bool EditHistory::redo()
{
    if (!canRedo())
        return false;
    EditAction& action = *entries[done];
    action.redo();
    ++done;
    ++changes;
    changed();
    return true;
}

bool EditHistory::canUndo() const { return done > 0; }

bool EditHistory::canRedo() const { return done < entries.size(); }

std::string EditHistory::nextUndoName() const { return canUndo() ? entries[done - 1]->name() : std::string(); }

std::string EditHistory::nextRedoName() const { return canRedo() ? entries[done]->name() : std::string(); }

std::size_t EditHistory::size() const { return entries.size(); }

std::size_t EditHistory::bytes() const { return total; }

std::size_t EditHistory::limit() const { return limitBytes; }

void EditHistory::clear()
{
    const bool wasSaved = !unsaved();
    while (!entries.empty())
        entries.pop_back();
    done = 0;
    total = 0;
    // The world stays as it was: saved when it was.
    savedKnown = wasSaved;
    savedDone = 0;
    savedTop = nullptr;
    changed();
}

std::uint64_t EditHistory::revision() const { return changes; }

void EditHistory::markSaved()
{
    savedKnown = true;
    savedDone = done;
    savedTop = done > 0 ? entries[done - 1].get() : nullptr;
    changed();
}

EditHistory::Point EditHistory::point() const
{
    return {dropped, done, done > 0 ? entries[done - 1].get() : nullptr};
}

void EditHistory::markSaved(const Point& saved)
{
    const std::uint64_t shift = dropped - saved.dropped;
    savedKnown = shift <= saved.done;
    if (savedKnown) {
        savedDone = saved.done - std::size_t(shift);
        // The state is still reachable when its last entry is where it was (or was dropped
        // with everything before it).
        savedKnown = savedDone <= entries.size() &&
                     (savedDone == 0 ? shift > 0 || saved.top == nullptr : entries[savedDone - 1].get() == saved.top);
        savedTop = savedDone > 0 ? entries[savedDone - 1].get() : nullptr;
    }
    changed();
}

void EditHistory::markUnsaved()
{
    savedKnown = false;
    changed();
}

bool EditHistory::unsaved() const
{
    return !savedKnown || done != savedDone || (done > 0 ? entries[done - 1].get() : nullptr) != savedTop;
}

void EditHistory::dropRedo()
{
    // A saved state among the undone entries can no longer be reached.
    if (savedKnown && savedDone > done)
        savedKnown = false;
    while (entries.size() > done) {
        total -= entries.back()->bytes();
        entries.pop_back();
    }
}

void EditHistory::enforceLimit()
{
    // The newest entry always stays, even when it alone is over the bound.
    while (total > limitBytes && entries.size() > 1) {
        logDrop(*entries.front(), limitBytes);
        total -= entries.front()->bytes();
        entries.pop_front();
        --done;
        ++dropped;
        // The state before the oldest entry can no longer be reached.
        if (savedKnown && savedDone == 0) {
            savedKnown = false;
        } else if (savedKnown && --savedDone == 0) {
            // The saved state is the one the history now starts from.
            savedTop = nullptr;
        }
    }
}

void EditHistory::changed()
{
    if (onChange)
        onChange();
}
