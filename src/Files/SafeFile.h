#pragma once

#include <cstddef>
#include <functional>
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
    // Whether anything (a file, a folder, a link) has that name.
    static bool exists(const std::string& path);
    // The whole of the regular file at `path`, of at most `maxBytes`, read without blocking (a
    // FIFO in its place cannot hold the caller). False with the reason in `why` when it cannot be
    // read, and with `missing` set when there is no such file.
    static bool readSmall(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& why,
                          bool* missing = nullptr);

    // The two halves of replace(), for saves of several files that replace all or none
    // (FileBatch). writeTemporary writes the bytes whole to a new temporary file beside `path`
    // (with the permissions the file has) and flushes it to disk; it returns the temporary's
    // path. install renames such a temporary over `path`, first keeping the file there as its
    // backup (KEEP_BACKUP) or under `asidePath` (when not empty), and makes the rename durable.
    // Both raise std::runtime_error "<path>: <reason>" and leave `path` untouched on failure;
    // writeTemporary removes its temporary then, install leaves it to the caller.
    static std::string writeTemporary(const std::string& path, const void* data, std::size_t size);
    // The same for bytes made as they are written: `produce` calls the function it is given with
    // each piece in turn (that function raises std::runtime_error when a piece cannot be written).
    using Producer = std::function<void(const std::function<void(const void*, std::size_t)>& write)>;
    static std::string writeTemporary(const std::string& path, const Producer& produce);
    static void install(const std::string& temporary, const std::string& path, Backup backup,
                        const std::string& asidePath = std::string());
    // Makes `aside` another name of the file at `path` (a hard link; nothing when there is no
    // file); std::runtime_error when it cannot.
    static void keepAside(const std::string& path, const std::string& aside);
    // Another name of the file at `path`, a new temporary beside it (a hard link), for a backup
    // to be renamed into place later; "" when there is no file. std::runtime_error when the file
    // cannot be linked (also the sign of a file that cannot be replaced, such as an immutable one).
    static std::string linkTemporary(const std::string& path);
    // Removes the temporary files interrupted replacements of `path` left beside it.
    static void removeLeftovers(const std::string& path);
};
