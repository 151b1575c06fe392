/*
 * Reads, checks and writes autosave folders whose text list decides what belongs to them. A reader
 * first parses the list, then has the parsed result checked against the disk, and may then clear
 * away what the list does not name. Both ways of writing go through writeFiles, which puts the
 * list down last, so that a list never names a file that was not written before it. The writers
 * return failures as text, with an empty string for success, and fill in the output fields of the
 * contents so that the caller can continue the chain later.
 */
#include "AutosaveFolder.h"

#include "BlockChanges.h"
#include "InstanceFile.h"
#include "Instances.h"
#include "LayersTextures.h"
#include "SafeFile.h"
#include "World.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreImage.h>
#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

const char* const AutosaveFolder::INFO = "autosave.info";
const char* const AutosaveFolder::WHOLE_SCENE = "scene.xml";

namespace {

// The error number is a parameter so that a caller can save errno before further system calls
// overwrite it.
std::runtime_error fileFailure(const std::string& path, const std::string& what, int error)
{
    return std::runtime_error(path + ": " + what + " (" + std::strerror(error) + ")");
}

// Flushes the folder's own entries: on POSIX systems a rename may be lost in a power cut until its
// folder is synced. This is best effort, so a folder that cannot be opened is passed over.
void syncFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool endsWith(const std::string& name, const std::string& end)
{
    // The length is compared first because the subtraction is unsigned and would wrap for a name
    // shorter than the ending.
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// A PNG's picture (damaged files raise the engine's exception).
Ogre::Image decodePng(const std::string& bytes)
{
    LayersTextures::checkPng(bytes);
    Ogre::Image image;
    // The stream reads straight from the string's memory, opened read-only and told not to free
    // it, so the bytes must outlive the load.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size(), false, true));
    image.load(stream, "png");
    return image;
}

} // namespace

bool AutosaveFolder::Listing::isBlocks(const std::string& name) { return endsWith(name, ".blocks"); }

// Searching backwards from position 0 tests for a prefix. Both "scene.xml" and "scene-12.xml"
// match.
bool AutosaveFolder::Listing::isScene(const std::string& name) { return name.rfind("scene", 0) == 0 && endsWith(name, ".xml"); }

bool AutosaveFolder::Listing::isGround(const std::string& name) { return name.rfind("layers", 0) == 0 && endsWith(name, ".cfg"); }
bool AutosaveFolder::Listing::isInstances(const std::string& name)
{
    return name.rfind("instances", 0) == 0 && endsWith(name, ".bin");
}

// For "changes-12.blocks" the text after the last dash is "12.blocks", and atoi stops at the dot,
// giving 12.
int AutosaveFolder::Listing::number(const std::string& name)
{
    const size_t dash = name.rfind('-');
    return dash == std::string::npos ? 0 : std::atoi(name.c_str() + dash + 1);
}

std::vector<std::string> AutosaveFolder::Listing::named(bool (*kind)(const std::string&)) const
{
    std::vector<std::string> names;
    for (const Listed& file : files)
        if (kind(file.name))
            names.push_back(file.name);
    return names;
}

// Order in the list decides, not the number in the name.
std::string AutosaveFolder::Listing::last(bool (*kind)(const std::string&)) const
{
    const std::vector<std::string> names = named(kind);
    return names.empty() ? std::string() : names.back();
}

std::string AutosaveFolder::Listing::scene() const { return format >= 2 ? last(isScene) : std::string(WHOLE_SCENE); }

std::string AutosaveFolder::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Comment lines and the "written" line are skipped; the Autosaver takes the time from the list
// file's modification time instead. A list without a "format" line keeps the default form 1.
AutosaveFolder::Listing AutosaveFolder::list(const std::string& folder)
{
    Listing listing;
    std::istringstream lines(read(folder + "/" + INFO));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        if (line.empty() || line[0] == '#' || !(words >> name) || name == "written")
            continue;
        if (name == "format") {
            words >> listing.format;
            continue;
        }
        if (name == "base") {
            // The line is kept word for word because the Autosaver compares it as text with a
            // freshly made one.
            listing.bases.push_back(line);
            continue;
        }
        // A line with no readable number after its name is dropped and does not count as a listed
        // file.
        long long size = -1;
        if (words >> size)
            listing.files.push_back({name, size});
    }
    return listing;
}

// Goes from cheap checks to costly ones: presence and size of the files first, then the entries
// the form requires, then the parsing of contents. The first problem found is returned, so later
// checks may assume that the earlier ones passed.
std::string AutosaveFolder::problem(const std::string& folder, const Listing& listing)
{
    // Each listed file must be there with the listed size.
    std::set<std::string> listed;
    for (const Listed& entry : listing.files) {
        struct stat file;
        // A name with a slash would lead out of this folder, so it is reported as missing without
        // being looked up.
        if (entry.name.find('/') != std::string::npos || ::stat((folder + "/" + entry.name).c_str(), &file) != 0)
            return entry.name + " is missing";
        if (file.st_size != entry.size)
            return entry.name + " has " + std::to_string(file.st_size) + " bytes, not the " + std::to_string(entry.size) +
                   " that were written";
        listed.insert(entry.name);
    }
    const bool changes = listing.format >= 2;
    if (changes && listing.last(Listing::isScene).empty())
        return std::string(INFO) + " lists no scene file";
    if (!changes)
        for (const char* name : {"mapa.bin", "terrain.png", WHOLE_SCENE})
            if (!listed.count(name))
                return std::string(INFO) + " does not list " + name;

    // And each must be readable as what it stands for, of one world's size.
    try {
        if (changes) {
            // Stays -1 when the heightmap's base line is absent or says "none", and the size
            // comparison below is then skipped. With "base mapa.bin 526338 ...", blocks of a 513 x
            // 513 world pass, since 2 x 513 x 513 = 526338.
            long long heightsBytes = -1;
            for (const std::string& base : listing.bases) {
                std::istringstream words(base);
                std::string word, name, size;
                words >> word >> name >> size;
                if (name == "mapa.bin" && size != "none")
                    heightsBytes = std::atoll(size.c_str());
            }
            for (const std::string& name : listing.named(Listing::isBlocks)) {
                long width = 0, height = 0;
                // An inner try, so that the message names the file of blocks at fault; the outer
                // handlers do not know which file was being read.
                try {
                    BlockChanges::check(read(folder + "/" + name), width, height);
                } catch (const std::exception& e) {
                    return name + ": " + e.what();
                }
                if (heightsBytes >= 0 && 2LL * width * height != heightsBytes)
                    return name + " holds blocks of a world of " + std::to_string(width) + " x " + std::to_string(height) +
                           " samples, not of the world of Media/mapa.bin";
            }
        } else {
            const Ogre::Image image = decodePng(read(folder + "/terrain.png"));
            struct stat heights;
            // The picture gives the world's dimensions, one pixel a sample: a picture of 513 x 513
            // calls for a heightmap of 526338 bytes.
            const long long expected = 2LL * image.getWidth() * image.getHeight();
            if (::stat((folder + "/mapa.bin").c_str(), &heights) != 0 || heights.st_size != expected)
                return "mapa.bin is not a heightmap of " + std::to_string(image.getWidth()) + " x " +
                       std::to_string(image.getHeight()) + " samples, the size of its terrain.png";
            if (listed.count(World::MORE_LAYERS_FILE)) {
                const Ogre::Image second = decodePng(read(folder + "/" + World::MORE_LAYERS_FILE));
                if (second.getWidth() != image.getWidth() || second.getHeight() != image.getHeight())
                    return std::string(World::MORE_LAYERS_FILE) + " is not of the size of its terrain.png";
            }
        }
        const std::string instances = listing.last(Listing::isInstances);
        if (!instances.empty()) {
            // Parsed into a throwaway object, since just the error text matters here; recovery
            // parses the file again into the world.
            Instances check;
            const std::string wrong = InstanceFile::parse(read(folder + "/" + instances), check);
            if (!wrong.empty())
                return instances + ": " + wrong;
        }
        TiXmlDocument doc;
        doc.Parse(read(folder + "/" + listing.scene()).c_str());
        if (doc.Error() || !doc.RootElement() || std::string(doc.RootElement()->Value()) != "scene")
            return listing.scene() + " is not a scene document";
    } catch (const Ogre::Exception& e) {
        return "terrain.png: " + e.getDescription();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

void AutosaveFolder::removeUnlisted(const std::string& folder, const Listing& listing)
{
    // The list does not name itself, so it is added here; otherwise it would be removed as an
    // extra file.
    std::set<std::string> listed{INFO};
    for (const Listed& file : listing.files)
        listed.insert(file.name);
    if (DIR* dir = ::opendir(folder.c_str())) {
        // Names are gathered first and removed after the folder is closed, so that the folder does
        // not change while it is being walked.
        std::vector<std::string> extra;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && !listed.count(name))
                extra.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : extra)
            ::unlink((folder + "/" + name).c_str());
    }
}

// Identifies a file by size and modification time instead of reading it, for example "base
// mapa.bin 526338 1700000000 123456789". The nanoseconds tell apart two saves within one second.
// Changing the wording or the order would make existing autosaves look as if their Media/ files
// had changed.
std::string AutosaveFolder::baseLine(const std::string& media, const std::string& name)
{
    struct stat file;
    if (::stat((media + "/" + name).c_str(), &file) != 0)
        return "base " + name + " none";
    return "base " + name + " " + std::to_string(file.st_size) + " " + std::to_string(file.st_mtim.tv_sec) + " " +
           std::to_string(file.st_mtim.tv_nsec);
}

// Does not descend into subfolders: rmdir fails on a folder that still holds something, and that
// failure is ignored, as is a path that does not exist.
void AutosaveFolder::remove(const std::string& path)
{
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                ::unlink((path + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(path.c_str());
}

void AutosaveFolder::make(const std::string& path)
{
    // The search starts at 1 to skip a leading slash. For "/home/u/a" it makes "/home", "/home/u"
    // and "/home/u/a" in turn, and a level that already exists counts as done. New levels are open
    // to the user alone.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw fileFailure(part, "cannot create the folder", errno);
        if (slash == std::string::npos)
            return;
    }
}

// Writes the new files under the contents' number, then the list that makes them count. For an
// addition, the number must be higher than those already in the folder, or a file the old list
// still names would be overwritten.
void AutosaveFolder::writeFiles(const std::string& into, Contents& contents)
{
    const std::string number = std::to_string(contents.index);
    // The earlier files of blocks come first and the new one is appended, because they apply in
    // list order and a later file must win over an earlier one. The byte total likewise starts
    // from the earlier files.
    contents.changes = contents.earlier;
    contents.bytes = 0;
    for (const Listed& file : contents.earlier)
        contents.bytes += file.size;
    if (contents.blockCount) {
        const std::string name = "changes-" + number + ".blocks";
        SafeFile::replace(into + "/" + name, contents.blocks.data(), contents.blocks.size());
        contents.changes.push_back({name, (long long)contents.blocks.size()});
        contents.bytes += (long long)contents.blocks.size();
    }
    contents.sceneName = "scene-" + number + ".xml";
    SafeFile::replace(into + "/" + contents.sceneName, contents.scene);
    contents.bytes += (long long)contents.scene.size();
    contents.groundName.clear();
    if (!contents.ground.empty()) {
        contents.groundName = "layers-" + number + ".cfg";
        SafeFile::replace(into + "/" + contents.groundName, contents.ground);
        contents.bytes += (long long)contents.ground.size();
    }
    contents.instancesName.clear();
    if (contents.withInstances) {
        contents.instancesName = "instances-" + number + ".bin";
        SafeFile::replace(into + "/" + contents.instancesName, contents.instances);
        contents.bytes += (long long)contents.instances.size();
    }
    std::ostringstream info;
    info << "# Autosave of the world editor: changes to the Media/ files named \"base\" (size, time),\n"
         << "# then its files and their sizes; the files of blocks apply in their order.\n"
         << "format 2\n"
         << "written " << std::time(nullptr) << "\n"
         << contents.bases;
    for (const Listed& file : contents.changes)
        info << file.name << " " << file.size << "\n";
    info << contents.sceneName << " " << contents.scene.size() << "\n";
    if (!contents.groundName.empty())
        info << contents.groundName << " " << contents.ground.size() << "\n";
    if (!contents.instancesName.empty())
        info << contents.instancesName << " " << contents.instances.size() << "\n";
    // This replacement is the moment the autosave takes effect. An interruption before it leaves
    // the old list with its files in place, plus some unlisted ones that removeUnlisted clears.
    SafeFile::replace(into + "/" + INFO, info.str());
}

// Builds the autosave beside the current one and swaps it in by renames, so the previous autosave
// exists under one name or the other until the new one is in place. It resets the earlier files
// and the number itself, since a whole autosave stands alone.
std::string AutosaveFolder::writeWhole(const std::string& current, Contents& contents)
{
    const std::string next = current + "-new", old = current + "-old";
    try {
        remove(next);
        if (::mkdir(next.c_str(), 0755) != 0)
            throw fileFailure(next, "cannot create the folder", errno);
        contents.earlier.clear();
        contents.index = 1;
        writeFiles(next, contents);

        // The new autosave takes the previous one's place.
        remove(old);
        // A kill between the two renames leaves no current folder but a whole "-old" one, which
        // Autosaver::inspectFolder renames back.
        const bool hadPrevious = SafeFile::exists(current);
        if (hadPrevious && ::rename(current.c_str(), old.c_str()) != 0)
            throw fileFailure(current, "cannot move the previous autosave aside", errno);
        if (::rename(next.c_str(), current.c_str()) != 0) {
            // Saved now because the rename that restores the previous autosave may change errno.
            const int error = errno;
            if (hadPrevious)
                ::rename(old.c_str(), current.c_str());
            throw fileFailure(current, "cannot put the new autosave in place", error);
        }
        // The renames changed entries of the parent folder, so it is the parent that is flushed.
        syncFolder(current.substr(0, current.find_last_of('/')));
        remove(old);
        return std::string();
    } catch (const std::exception& e) {
        remove(next);
        return e.what();
    }
}

// Works inside the live folder without renaming it. Old files are unlinked after the new list is
// in place, as the old list needs them until then.
std::string AutosaveFolder::add(const std::string& folder, Contents& contents)
{
    const std::string number = std::to_string(contents.index);
    try {
        writeFiles(folder, contents);
        // The new list is in place: the scene and layers' files it no longer names go.
        for (const std::string& name : contents.replaced)
            if (name != contents.sceneName && name != contents.groundName && name != contents.instancesName)
                ::unlink((folder + "/" + name).c_str());
        syncFolder(folder);
        return std::string();
    } catch (const std::exception& e) {
        // The previous list still holds; what this addition wrote is not listed.
        for (const std::string& name : {"changes-" + number + ".blocks", "scene-" + number + ".xml", "layers-" + number + ".cfg",
                                       "instances-" + number + ".bin"})
            ::unlink((folder + "/" + name).c_str());
        return e.what();
    }
}
