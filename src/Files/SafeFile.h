#pragma once

#include <cstddef>
#include <string>

// Replaces a file so that a crash, a kill or a full disk in the middle never leaves a torn file:
// the bytes go to a temporary file beside the target, are flushed to disk, and the temporary
// file is renamed over the target. On failure the target is untouched, the temporary file is
// removed and std::runtime_error says which file failed and why ("<path>: <reason>").
// A replacement that was killed leaves its temporary file ("<path>.tmp-XXXXXX"); the next
// replacement of the same file removes such leftovers first.
class SafeFile {
public:
    static void replace(const std::string& path, const void* data, std::size_t size);
    static void replace(const std::string& path, const std::string& bytes);
    // Removes the temporary files interrupted replacements of `path` left beside it.
    static void removeLeftovers(const std::string& path);
};
