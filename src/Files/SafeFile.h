#pragma once

#include <cstddef>
#include <string>

// Replaces a file so that a crash, a kill or a full disk in the middle never leaves a torn file:
// the bytes go to a temporary file beside the target, are flushed to disk, and the temporary
// file is renamed over the target. On failure the target is untouched, the temporary file is
// removed and std::runtime_error says which file failed and why ("<path>: <reason>").
// A replacement that was killed leaves its temporary file ("<path>.tmp-XXXXXX"); the next
// replacement of the same file removes such leftovers first.
//
// With KEEP_BACKUP the file being replaced stays beside it as "<path>.bak": it is hard-linked
// there before the new file is renamed over it, so at no moment is "<path>" missing, and a
// replacement that fails leaves both the file and its old backup as they were.
class SafeFile {
public:
    enum Backup { NO_BACKUP, KEEP_BACKUP };

    static void replace(const std::string& path, const void* data, std::size_t size, Backup backup = NO_BACKUP);
    static void replace(const std::string& path, const std::string& bytes, Backup backup = NO_BACKUP);
    static std::string backupPath(const std::string& path);
    // Removes the temporary files interrupted replacements of `path` left beside it.
    static void removeLeftovers(const std::string& path);
};
