/*
 * Saves several files as one batch, so that an interrupted save can be finished later instead of
 * leaving old and new files mixed. add() writes each new content to a temporary and notes a
 * failure; commit() links the old versions that are to be kept, writes the list of renames to a
 * journal, renames everything into place and removes the journal. A journal found later therefore
 * stands for a batch that did not end, and finishInterrupted() runs the same renameAll() from it.
 */
#include "FileBatch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// One entry a line: temporary, target, backup (0 or 1) and aside path, separated by tabs.
const char FIELD = '\t';

} // namespace

FileBatch::FileBatch(std::string journalPath) : journal(std::move(journalPath)), committed(false) {}

// Once the journal is written the temporaries belong to it, even when a rename failed, so they
// must not be deleted here.
FileBatch::~FileBatch()
{
    if (!committed)
        removeTemporaries();
}

void FileBatch::removeTemporaries()
{
    for (const Entry& entry : entries) {
        ::unlink(entry.temporary.c_str());
        if (!entry.link.empty())
            ::unlink(entry.link.c_str());
    }
}

bool FileBatch::add(const std::string& path, const void* data, std::size_t size, SafeFile::Backup backup,
                    const std::string& asidePath)
{
    return add(path, [data, size](const std::function<void(const void*, std::size_t)>& write) { write(data, size); },
               backup, asidePath);
}

bool FileBatch::add(const std::string& path, const SafeFile::Producer& produce, SafeFile::Backup backup,
                    const std::string& asidePath)
{
    // The journal separates fields by tabs and entries by line breaks, so either one in a name
    // would split it in the wrong place.
    if (path.find_first_of("\t\n") != std::string::npos || asidePath.find_first_of("\t\n") != std::string::npos) {
        problems.push_back(path + ": a file name with a tab or a line break cannot be saved");
        return false;
    }
    try {
        // An explicit aside path wins over the backup choice; an empty result means the old
        // version is not kept.
        const std::string keep = !asidePath.empty() ? asidePath
                                 : backup == SafeFile::KEEP_BACKUP ? SafeFile::backupPath(path)
                                                                   : std::string();
        entries.push_back({path, SafeFile::writeTemporary(path, produce), keep, std::string()});
        return true;
    } catch (const std::exception& e) {
        // One failed file is enough for commit() to refuse the whole batch.
        problems.push_back(e.what());
        return false;
    }
}

const std::vector<std::string>& FileBatch::failures() const { return problems; }

void FileBatch::renameAll(const std::vector<Entry>& entries, std::vector<std::string>* completed)
{
    std::string folder;
    // The old version moves to its kept name before the new one takes its place. A run cut off
    // between the two finds the link gone and the temporary still there, and does just the second
    // rename.
    for (const Entry& entry : entries) {
        // Done already by the interrupted run: its link or its temporary is gone.
        if (!entry.link.empty() && SafeFile::exists(entry.link) && ::rename(entry.link.c_str(), entry.keep.c_str()) != 0)
            throw std::runtime_error(entry.path + ": cannot keep the previous version as " + entry.keep + " (" +
                                     std::strerror(errno) + ")");
        if (!SafeFile::exists(entry.temporary))
            continue;
        if (::rename(entry.temporary.c_str(), entry.path.c_str()) != 0)
            throw std::runtime_error(entry.path + ": cannot replace the file (" + std::string(std::strerror(errno)) + ")");
        if (completed)
            completed->push_back(entry.path);
        // "Media/a.scene" gives "Media/"; without a slash, npos + 1 wraps to 0 and the folder
        // stays empty, opened as ".".
        folder = entry.path.substr(0, entry.path.find_last_of('/') + 1);
    }
    // The renames are durable before the journal goes.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// False means no target was replaced; an exception from the renames or the journal's removal means
// some or all may have been.
bool FileBatch::commit()
{
    // Every file that is replaced gets its future backup's link first: one that cannot be linked
    // cannot be replaced either, and stops the batch before anything changed.
    for (Entry& entry : entries) {
        if (entry.keep.empty() || !problems.empty())
            continue;
        try {
            entry.link = SafeFile::linkTemporary(entry.path);
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
    }
    if (!problems.empty()) {
        removeTemporaries();
        entries.clear();
        return false;
    }
    std::ostringstream text;
    for (const Entry& entry : entries)
        text << entry.temporary << FIELD << entry.path << FIELD << entry.link << FIELD << entry.keep << "\n";
    try {
        // The journal is whole on disk before the first rename.
        SafeFile::replace(journal, text.str());
    } catch (const std::exception& e) {
        problems.push_back(e.what());
        removeTemporaries();
        entries.clear();
        return false;
    }
    // Set before the first rename: from here on a failure has to leave the temporaries for
    // finishInterrupted().
    committed = true;
    try {
        renameAll(entries, nullptr);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) +
                                 "; the files before it were replaced, the others are still to be put in place from " + journal);
    }
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
        throw std::runtime_error(journal + ": the save is complete, but its journal cannot be removed");
    return true;
}

FileBatch::Completion FileBatch::finishInterrupted(const std::string& journalPath)
{
    Completion done;
    std::ifstream in(journalPath, std::ios::binary);
    if (!in)
        return done;
    done.interrupted = true;
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Entry entry;
        if (!std::getline(fields, entry.temporary, FIELD) || !std::getline(fields, entry.path, FIELD) ||
            !std::getline(fields, entry.link, FIELD)) {
            done.problems.push_back(journalPath + ": a line cannot be read and is skipped");
            continue;
        }
        // An entry with no old version to keep ends in two tabs: the link reads as empty and this
        // read finds nothing, leaving keep empty, so its result is not checked.
        std::getline(fields, entry.keep, FIELD);
        entries.push_back(entry);
    }
    in.close();
    try {
        renameAll(entries, &done.completed);
        ::unlink(journalPath.c_str());
    } catch (const std::exception& e) {
        // The journal stays: the next start tries again.
        done.problems.push_back(e.what());
    }
    return done;
}
