#pragma once

#include "SafeFile.h"

#include <cstddef>
#include <string>
#include <vector>

/** Replaces several files as one save: all of them or none.

    Each file's new bytes are first written whole to a temporary file beside it and flushed to
    disk (add). Then every file to be replaced is linked under a temporary name, its future
    backup; a file that cannot be linked (an immutable file) fails the batch here. Only when all
    of that succeeded are the links renamed to the backups and the temporaries over the files,
    one after the other (commit). Any failure before the renames leaves every file and backup as
    it was, and the temporaries are removed.

    Before the renames the batch writes a journal listing them; it is removed once they are all
    done. A kill between two renames leaves the journal, some files new and the others old, with
    the new ones still whole in their temporaries: finishInterrupted(), at the next start, does
    the renames that are left, so the save is completed instead of leaving a mix of two saves. */
class FileBatch {
public:
    explicit FileBatch(std::string journalPath);
    // Removes the temporaries of a batch that was not committed.
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // Writes the new bytes of `path` to its temporary. False when that failed; the reason
    // ("<path>: <reason>") is added to failures(), and the batch can no longer be committed.
    // With `asidePath`, the file now at `path` is kept under that name instead of as its backup,
    // and the backup stays as it is.
    bool add(const std::string& path, const void* data, std::size_t size, SafeFile::Backup backup,
             const std::string& asidePath = std::string());
    // The same for bytes made as they are written (see SafeFile::writeTemporary); what the
    // producer raises fails the file.
    bool add(const std::string& path, const SafeFile::Producer& produce, SafeFile::Backup backup,
             const std::string& asidePath = std::string());
    const std::vector<std::string>& failures() const;

    // Puts every file in place. False when the batch has failures or a file cannot be replaced
    // (added to failures()): nothing was replaced. Raises std::runtime_error when a rename fails
    // (the files before it are replaced; the journal stays and names what is left).
    bool commit();

    // What a start finds of an interrupted batch: nothing (no journal), or the files it put in
    // place now and those it could not.
    struct Completion {
        bool interrupted = false;
        std::vector<std::string> completed;
        std::vector<std::string> problems;
    };
    static Completion finishInterrupted(const std::string& journalPath);

private:
    struct Entry {
        std::string path;
        std::string temporary;
        // Where the replaced file goes ("<path>.bak", the aside name, or nothing), and the
        // temporary link it waits under.
        std::string keep;
        std::string link;
    };
    // Does the renames of the entries that are still to do; the paths it replaced go to `completed`.
    static void renameAll(const std::vector<Entry>& entries, std::vector<std::string>* completed);
    void removeTemporaries();

    std::string journal;
    std::vector<Entry> entries;
    std::vector<std::string> problems;
    bool committed;
};
