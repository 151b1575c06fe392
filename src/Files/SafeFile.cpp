/*
 * Swaps a file's contents by writing a temporary file beside it and renaming that over the target,
 * and reads small files back. replace() runs two halves in order: writeTemporary() clears
 * leftovers, then writes, flushes and closes the new file; install() first links the old file
 * under another name if asked, then renames. No state is kept in memory between calls. The steps
 * are joined by the naming pattern on disk, which createTemporary() makes and removeLeftovers()
 * recognises.
 */
#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The errno value is passed in rather than read here, because clean-up calls made before a throw
// can change errno.
std::runtime_error failure(const std::string& path, const std::string& what, int error)
{
    return std::runtime_error(path + ": " + what + " (" + std::strerror(error) + ")");
}

// A bare name gives ".", "Media/mapa.bin" gives "Media", and "/mapa.bin" gives "/", where the
// plain substr would give an empty string.
std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a new empty file "<path>.tmp-XXXXXX" (the pattern removeLeftovers knows) and opens it;
// -1 with errno when it cannot.
int createTemporary(const std::string& path, std::string& name)
{
    std::string pattern = path + ".tmp-XXXXXX";
    // mkstemp overwrites the six X characters in place, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> chars(pattern.begin(), pattern.end());
    chars.push_back('\0');
    const int fd = mkstemp(chars.data());
    name = chars.data();
    return fd;
}

// Makes "<path>.bak" another name of the file now at `path`. The link is made under a
// temporary name and renamed over the old backup, so the old backup too stays whole until then.
void keepBackup(const std::string& path)
{
    const std::string link = SafeFile::linkTemporary(path);
    if (link.empty())
        return; // nothing to keep yet
    // The rename takes the place of an older backup in one step; if it fails, the extra link is
    // dropped and the older backup stays.
    if (::rename(link.c_str(), SafeFile::backupPath(path).c_str()) != 0) {
        const int error = errno;
        ::unlink(link.c_str());
        throw failure(path, "cannot keep the previous version as a backup", error);
    }
}

} // namespace

std::string SafeFile::backupPath(const std::string& path) { return path + ".bak"; }

// Appends to `bytes` without clearing it, so whatever the caller left there counts towards
// `maxBytes`, and a failure midway can leave part of the file in it.
bool SafeFile::readSmall(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& why,
                         bool* missing)
{
    if (missing)
        *missing = false;
    // O_NONBLOCK matters at the open itself, which would otherwise wait for a writer on a FIFO;
    // the type is checked afterwards, on the opened descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (missing)
            *missing = errno == ENOENT;
        why = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok)
        why = std::strerror(errno);
    else if (!S_ISREG(info.st_mode) || std::size_t(info.st_size) > maxBytes) {
        why = !S_ISREG(info.st_mode) ? "not a file" : "larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    char buffer[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = std::strerror(errno);
            // The size is checked again while reading, since the file may grow after fstat.
            // Exactly `maxBytes` still passes.
            ok = false;
        } else if (bytes.append(buffer, std::size_t(n)).size() > maxBytes) {
            why = "larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool SafeFile::exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

void SafeFile::replace(const std::string& path, const std::string& bytes, Backup backup)
{
    replace(path, bytes.data(), bytes.size(), backup);
}

// Must not run while another replacement of the same path is under way: that one's temporary, or a
// link from linkTemporary() still waiting to be renamed, matches the pattern too and would be
// removed.
void SafeFile::removeLeftovers(const std::string& path)
{
    const std::string folder = directoryOf(path);
    const std::size_t slash = path.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Exactly what mkstemp makes of the pattern below: the prefix and six characters.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

void SafeFile::keepAside(const std::string& path, const std::string& aside)
{
    struct stat existing;
    if (::lstat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return;
    // link never overwrites, so a different file already named `aside` ends in the exception
    // below.
    if (::link(path.c_str(), aside.c_str()) != 0) {
        const int error = errno;
        // Done already (by a replacement that was interrupted after it).
        struct stat kept;
        if (error == EEXIST && ::lstat(aside.c_str(), &kept) == 0 && kept.st_ino == existing.st_ino)
            return;
        throw failure(path, "cannot keep it aside as " + aside, error);
    }
}

std::string SafeFile::linkTemporary(const std::string& path)
{
    struct stat existing;
    if (::lstat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return std::string();
    std::string name;
    // The file is created only to obtain an unused name; it is removed again because link refuses
    // a name that exists.
    const int fd = createTemporary(path, name);
    if (fd < 0)
        throw failure(path, "cannot keep the previous version as a backup", errno);
    ::close(fd);
    ::unlink(name.c_str());
    if (::link(path.c_str(), name.c_str()) != 0)
        throw failure(path, "cannot keep the previous version as a backup", errno);
    return name;
}

std::string SafeFile::writeTemporary(const std::string& path, const void* data, std::size_t size)
{
    return writeTemporary(path, [data, size](const std::function<void(const void*, std::size_t)>& write) {
        write(data, size);
    });
}

std::string SafeFile::writeTemporary(const std::string& path, const Producer& produce)
{
    removeLeftovers(path);
    std::string tmp;
    const int fd = createTemporary(path, tmp);
    if (fd < 0)
        throw failure(path, "cannot create a temporary file beside it", errno);

    // The error comes by value, taken before close and unlink can change errno; the caller throws
    // what is returned.
    auto abandon = [&](const std::string& what, int error) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return failure(path, what, error);
    };

    // Keep the permissions an existing file had; a new file gets the usual 0644 less umask.
    struct stat old;
    mode_t mode = 0644;
    if (::stat(path.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else {
        // The umask can only be read by setting it, so it is cleared for a moment and put back.
        // With a mask of 027, 0644 becomes 0640.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);

    try {
        produce([&](const void* data, std::size_t size) {
            const char* bytes = static_cast<const char*>(data);
            std::size_t done = 0;
            // write may take only a part: of 10000 bytes it may accept 4096, and the next round
            // goes on with the other 5904.
            while (done < size) {
                const ssize_t n = ::write(fd, bytes + done, size - done);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    throw failure(path, "cannot write", errno);
                }
                done += std::size_t(n);
            }
        });
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    // Flushed before any rename, or a crash could leave the final name on a file whose data never
    // reached the disk.
    if (::fsync(fd) != 0)
        throw abandon("cannot flush to disk", errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tmp.c_str());
        throw failure(path, "cannot close the temporary file", error);
    }
    return tmp;
}

void SafeFile::install(const std::string& temporary, const std::string& path, Backup backup, const std::string& asidePath)
{
    // A non-empty `asidePath` takes precedence: no ".bak" is made then, even with KEEP_BACKUP.
    if (!asidePath.empty())
        keepAside(path, asidePath);
    else if (backup == KEEP_BACKUP)
        keepBackup(path);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        throw failure(path, "cannot replace the file", errno);
    // Make the rename itself durable.
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    // The new file is already in place here, so a folder that cannot be opened or flushed does not
    // count as a failed replacement.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void SafeFile::replace(const std::string& path, const void* data, std::size_t size, Backup backup)
{
    const std::string tmp = writeTemporary(path, data, size);
    try {
        install(tmp, path, backup);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
}
