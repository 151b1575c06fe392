/*
 * Checks that a world folder's files fit together and writes new worlds into it. The reading side
 * takes the world's size from the header of terrain.png; callers then pass that size to the checks
 * of mapa.bin and terrain2.png. The writing side starts at create, which repeats checkNewTarget
 * and then either builds a folder beside its place and renames it in, or swaps files one by one
 * inside a Media/ that already has entries. The object holds only the root path, so each call
 * looks at the disk as it is then.
 */
#include "WorldFolder.h"
#include "LayerImage.h"
#include "SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// False for a plain file, and for a folder with any entry at all, even one that is not a world's
// file.
bool missingOrEmptyFolder(const fs::path& path)
{
    std::error_code error;
    if (!fs::exists(path, error))
        return true;
    return fs::is_directory(path, error) && fs::is_empty(path, error);
}

// The path without a trailing separator ("world/" -> "world"), so that it has a name to put a
// temporary folder beside.
fs::path withoutTrailingSeparator(const fs::path& path)
{
    // "world/" has no file name but has a relative path, so its parent "world" is taken; "/" has
    // neither and is kept.
    return path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
}

// A new empty folder "<place>/.<name>.new-XXXXXX".
fs::path makeStagingFolder(const fs::path& place, const std::string& name)
{
    std::string pattern = (place / ("." + name + ".new-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> chars(pattern.begin(), pattern.end());
    chars.push_back('\0');
    if (!::mkdtemp(chars.data()))
        throw std::system_error(errno, std::generic_category(),
                                place.string() + ": cannot make a temporary folder in it");
    return fs::path(chars.data());
}

// Makes the folder's entries (files created or renamed in it) durable.
void syncFolder(const fs::path& folder)
{
    // Best effort: a folder that cannot be opened or synced raises no error, and the caller goes
    // on.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

WorldFolder::WorldFolder(fs::path root) : root_(withoutTrailingSeparator(root)) {}

std::string WorldFolder::sideLimits()
{
    return std::to_string(smallestSide) + " to " + std::to_string(largestSide) + " samples a side";
}

void WorldFolder::requireMedia() const
{
    // With an error code, is_directory returns false instead of throwing, so a path that cannot be
    // looked up gets the same message as a missing one.
    std::error_code error;
    if (!fs::is_directory(root_, error))
        throw std::runtime_error(root_.string() + ": no such world folder");
    if (!fs::is_directory(media(), error))
        throw std::runtime_error(root_.string() + ": not a world folder (it has no Media/ folder)");
}

LayerImage WorldFolder::layerImage() const
{
    LayerImage image;
    try {
        image = LayerImage::readHeader(layers().string());
    } catch (const std::runtime_error& e) {
        // readHeader leaves the file name out of its messages, so it is put in front here.
        throw std::runtime_error(layers().string() + ": " + e.what() +
                                 "; the world's size is its layer image's");
    }
    if (!sideFits(image.width) || !sideFits(image.height))
        throw std::runtime_error(layers().string() + ": is " + std::to_string(image.width) + " x " +
                                 std::to_string(image.height) + " pixels; a world is " + sideLimits());
    return image;
}

GridSize WorldFolder::size() const
{
    const LayerImage image = layerImage();
    return {image.width, image.height};
}

void WorldFolder::checkMap(GridSize size) const
{
    std::error_code error;
    // A missing map passes. A caller that needs the heights has to test for the file itself, as
    // worldInfo does.
    if (!fs::exists(map(), error))
        return;
    const std::uintmax_t bytes = fs::file_size(map(), error);
    // On failure file_size returns the largest uintmax_t, so the error must be tested before the
    // number is compared.
    if (error)
        throw std::runtime_error(map().string() + ": cannot read its size (" + error.message() + ")");
    // Two bytes a sample: 1000 x 1000 needs exactly 2000000 bytes, and one byte more or less is
    // refused.
    const std::uintmax_t expected = 2u * std::uintmax_t(size.width) * std::uintmax_t(size.height);
    if (bytes != expected)
        throw std::runtime_error(map().string() + ": is " + std::to_string(bytes) +
                                 " bytes, but the layer image " + layers().string() + " is " + std::to_string(size.width) + " x " +
                                 std::to_string(size.height) + " pixels, which needs " +
                                 std::to_string(expected) + " (2 x width x height)");
}

std::optional<LayerImage> WorldFolder::secondLayerImage(GridSize size) const
{
    const fs::path path = secondLayers();
    if (!SafeFile::exists(path.string()))
        return std::nullopt;
    // Ends all three messages below, so the user learns the whole requirement whichever check
    // fails first.
    const std::string what = "the layer image of ground layers 5-8 is an 8-bit RGBA PNG of the world's size";
    LayerImage image;
    try {
        image = LayerImage::readHeader(path.string());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path.string() + ": " + e.what() + "; " + what);
    }
    if (!image.isRgba8())
        throw std::runtime_error(path.string() + ": is " + image.formatName() + "; " + what);
    if (image.width != size.width || image.height != size.height)
        throw std::runtime_error(path.string() + ": is " + std::to_string(image.width) + " x " +
                                 std::to_string(image.height) + " pixels, but the world is " +
                                 std::to_string(size.width) + " x " + std::to_string(size.height) +
                                 " (its " + layers().filename().string() + "'s size); " + what);
    return image;
}

std::string WorldFolder::existingFiles() const
{
    std::string names;
    std::error_code error;
    for (const fs::path& file : {map(), layers(), scene(), secondLayers(), layerList()}) {
        // Gives for example "Media/mapa.bin, Media/scene.xml". The optional files count too, so a
        // Media/ with only a layers.cfg already needs --force.
        if (fs::exists(file, error))
            names += (names.empty() ? "" : ", ") + ("Media/" + file.filename().string());
    }
    return names;
}

void WorldFolder::checkNewTarget(bool force) const
{
    std::error_code error;
    // A bare "world" has no parent path; its parent is the current folder.
    const fs::path parent = root_.has_parent_path() ? root_.parent_path() : fs::path(".");
    if (!fs::is_directory(parent, error))
        throw std::runtime_error(parent.string() +
                                 ": no such folder (new makes the world folder, not the ones above it)");
    if (fs::exists(root_, error) && !fs::is_directory(root_, error))
        throw std::runtime_error(root_.string() + ": is a file, not a folder");
    if (fs::exists(media(), error) && !fs::is_directory(media(), error))
        throw std::runtime_error(media().string() + ": is a file, not a folder");
    const std::string existing = existingFiles();
    if (!existing.empty() && !force)
        throw std::runtime_error(root_.string() + ": already holds a world (" + existing +
                                 "); give --force to replace it, keeping each file replaced as .bak");
}

void WorldFolder::create(const Files& files, bool force) const
{
    // newWorld runs this check before it reads its input; here it runs again on the disk as it is
    // now, and covers a caller that did not.
    checkNewTarget(force);
    // A root with other files but no Media/ still goes by rename, of Media/ alone. replaceEach is
    // left for a Media/ that has entries, even unrelated ones.
    if (missingOrEmptyFolder(root_) || missingOrEmptyFolder(media()))
        createByRename(files);
    else
        replaceEach(files);
}

void WorldFolder::createByRename(const Files& files) const
{
    // The world folder itself when it is missing or empty, else its Media/ folder.
    const bool wholeFolder = missingOrEmptyFolder(root_);
    const fs::path target = wholeFolder ? root_ : media();
    // The temporary folder goes in the target's own parent, because a rename cannot move a folder
    // to another filesystem.
    const fs::path place = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const fs::path staging = makeStagingFolder(place, target.filename().string());
    try {
        // The staging folder becomes either the world folder, and then needs a Media/ inside, or
        // Media/ itself.
        const fs::path stagedMedia = wholeFolder ? staging / "Media" : staging;
        if (wholeFolder)
            fs::create_directory(stagedMedia);
        SafeFile::replace((stagedMedia / "mapa.bin").string(), files.map);
        SafeFile::replace((stagedMedia / "terrain.png").string(), files.layers);
        SafeFile::replace((stagedMedia / "scene.xml").string(), files.scene);
        syncFolder(staging);
        // mkdtemp makes the folder for its owner only; the world gets the usual permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // The umask can be read only by setting one, hence the two calls above. A mask of 022
        // gives 0777 & ~022 = 0755.
        fs::permissions(staging, static_cast<fs::perms>(0777 & ~mask));
        // The rename may take the place of an empty folder but fails on one with entries, so files
        // that appeared there meanwhile are not lost.
        fs::rename(staging, target);
        syncFolder(place);
    } catch (const fs::filesystem_error& e) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        // Names the target, since the temporary folder the exception may name has just been
        // removed.
        throw std::runtime_error(target.string() + ": cannot make it (" + e.code().message() + ")");
    } catch (...) {
        // Errors of the clean-up are dropped so that the first exception is the one that gets out.
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
}

void WorldFolder::moveAside(const fs::path& path) const
{
    if (!SafeFile::exists(path.string()))
        return;
    const std::string backup = SafeFile::backupPath(path.string());
    // rename replaces an older .bak in one step, with no moment when neither file is there.
    if (::rename(path.c_str(), backup.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), path.string() + ": cannot move it aside as " + backup);
    syncFolder(path.parent_path());
}

void WorldFolder::replaceEach(const Files& files) const
{
    // The order matters: index i links each entry to its temporary file, and terrain.png's turn
    // also moves terrain2.png aside.
    const std::vector<std::pair<fs::path, const std::string*>> writes = {
        {map(), &files.map}, {layers(), &files.layers}, {scene(), &files.scene}};
    std::vector<std::string> temporaries;
    try {
        // Writing all the contents first means that a failure here, such as a full disk, leaves
        // the old world's files as they were.
        for (const auto& [path, bytes] : writes)
            temporaries.push_back(SafeFile::writeTemporary(path.string(), bytes->data(), bytes->size()));
        for (std::size_t i = 0; i < writes.size(); ++i) {
            SafeFile::install(temporaries[i], writes[i].first.string(), SafeFile::KEEP_BACKUP);
            // An empty name marks a temporary file as installed, so the handler below passes over
            // it.
            temporaries[i].clear();
            // The old second layer image goes with the old terrain.png, so that the two never
            // weight different worlds longer than between these two renames.
            if (writes[i].first == layers())
                moveAside(secondLayers());
        }
    } catch (...) {
        // If the second install throws, entry 0 is already empty and entries 1 and 2 are unlinked.
        // A file installed before that stays in place, with the one it replaced as its .bak.
        for (const std::string& temporary : temporaries)
            if (!temporary.empty())
                ::unlink(temporary.c_str());
        throw;
    }
}
