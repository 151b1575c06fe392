/*
 * Keeps applied and undone actions in one deque with done as the cursor: undo() steps it back over
 * the entry it reverts, redo() forward over the one it reapplies. record() takes an action that is
 * already applied, cuts off the undone tail, appends, then trims from the front. Each of the
 * three, when it succeeds, raises the change count that unsaved() compares with the one noted at
 * the last save.
 */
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
    : done(0), total(0), limitBytes(limitBytes), changes(0), savedRevision(0)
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
    while (!entries.empty())
        entries.pop_back();
    done = 0;
    total = 0;
    changed();
}

std::uint64_t EditHistory::revision() const { return changes; }

void EditHistory::markSaved() { savedRevision = changes; }

void EditHistory::markUnsaved() { savedRevision = UNSAVED; }

bool EditHistory::unsaved() const { return savedRevision != changes; }

void EditHistory::dropRedo()
{
    while (entries.size() > done) {
        // An entry must report the same bytes() here as when it was recorded, or total drifts away
        // from what is held.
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
        // The front entry is an applied one, as record() has just set done to the size, so the
        // cursor shifts with the indices: 5 entries with done 5 become 4 with done 4.
        --done;
    }
}

void EditHistory::changed()
{
    if (onChange)
        onChange();
}
