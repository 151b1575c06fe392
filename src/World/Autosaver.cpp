#include "Autosaver.h"

#include "DotSceneLoader.h"
#include "DotSceneSaver.h"
#include "EditHistory.h"
#include "EditorSettings.h"
#include "LayersTextures.h"
#include "SafeFile.h"
#include "World.h"
#include "Terrain.h"
#include "WorldFile.h"

#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreStringConverter.h>
#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

const char* const Autosaver::FOLDER = ".autosave";
const char* const Autosaver::INFO = "autosave.info";

namespace {

const char* const SCENE_FILE = "scene.xml";

void logLine(const std::string& message)
{
    if (Ogre::LogManager::getSingletonPtr())
        Ogre::LogManager::getSingleton().logMessage(message);
}

// Removes a folder of plain files (an autosave); nothing when it is not there.
void removeFolder(const std::string& path)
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

std::runtime_error fileFailure(const std::string& path, const std::string& what, int error)
{
    return std::runtime_error(path + ": " + what + " (" + std::strerror(error) + ")");
}

void syncFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Makes a folder and the folders above it that are missing.
void makeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw fileFailure(part, "cannot create the folder", errno);
        if (slash == std::string::npos)
            return;
    }
}

// The user's autosave folder of the world whose save folder is `media`: named after the world's
// folder, with a hash of its full path so that two worlds of one name keep apart.
std::string userFolder(const std::string& media, const std::string& stateHome)
{
    std::string home = stateHome;
    if (home.empty()) {
        const char* state = std::getenv("XDG_STATE_HOME");
        const char* user = std::getenv("HOME");
        if (state && state[0] == '/')
            home = state;
        else
            home = std::string(user && user[0] ? user : "/tmp") + "/.local/state";
    }
    char resolved[PATH_MAX];
    std::string world = ::realpath(media.c_str(), resolved) ? std::string(resolved) : media;
    if (world.empty() || world[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            world = std::string(cwd) + "/" + world;
    }
    // The world is the folder that holds Media/.
    const size_t slash = world.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        world = world.substr(0, slash);
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : world) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    std::string name = world.substr(world.find_last_of('/') + 1);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    }
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
    return home + "/world-editor/autosave/" + (name.empty() ? std::string("world") : name) + "-" + id;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

namespace {

// What an autosave's list says: its form (1: whole files, 2: changes to Media/'s files), when it
// was written, the Media/ files it applies to ("base" lines), and its files in order.
struct Listing {
    int format = 1;
    std::vector<std::string> bases;
    std::vector<std::pair<std::string, long long>> files;

    static bool endsWith(const std::string& name, const std::string& end)
    {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    }
    std::vector<std::string> named(bool (*kind)(const std::string&)) const
    {
        std::vector<std::string> names;
        for (const auto& file : files)
            if (kind(file.first))
                names.push_back(file.first);
        return names;
    }
    static bool isBlocks(const std::string& name) { return endsWith(name, ".blocks"); }
    static bool isScene(const std::string& name) { return name.rfind("scene", 0) == 0 && endsWith(name, ".xml"); }
    static bool isGround(const std::string& name) { return name.rfind("layers", 0) == 0 && endsWith(name, ".cfg"); }
    std::string last(bool (*kind)(const std::string&)) const
    {
        const std::vector<std::string> names = named(kind);
        return names.empty() ? std::string() : names.back();
    }
};

Listing readListing(const std::string& path)
{
    Listing listing;
    std::istringstream lines(readAll(path));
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
            listing.bases.push_back(line);
            continue;
        }
        long long size = -1;
        if (words >> size)
            listing.files.emplace_back(name, size);
    }
    return listing;
}

// The N of an autosave's file "name-N.ext" (0 for other names).
int fileNumber(const std::string& name)
{
    const size_t dash = name.rfind('-');
    return dash == std::string::npos ? 0 : std::atoi(name.c_str() + dash + 1);
}

// The "base" line of Media/'s file `name`: its size and modification time, or "none".
std::string baseLine(const std::string& media, const std::string& name)
{
    struct stat file;
    if (::stat((media + "/" + name).c_str(), &file) != 0)
        return "base " + name + " none";
    return "base " + name + " " + std::to_string(file.st_size) + " " + std::to_string(file.st_mtim.tv_sec) + " " +
           std::to_string(file.st_mtim.tv_nsec);
}

} // namespace

// The world's changes as they were in one frame, in plain memory that only the writing thread
// touches.
struct Autosaver::Snapshot {
    std::uint64_t revision = 0;
    std::uint64_t mark = 0;
    // Added to the chain in `folder` (else written whole), as files number `index`.
    bool adds = false;
    std::string folder;
    int index = 1;
    // The file of blocks (none when no block changed).
    std::vector<unsigned char> blocks;
    std::size_t blockCount = 0;
    std::string scene;
    // The ground layers' file, when the layers differ from Media/'s (empty otherwise).
    std::string ground;
    // The list's "base" lines, the chain's earlier files of blocks, and the files the new list
    // replaces (removed once it is in place).
    std::string bases;
    std::vector<Listed> earlier;
    std::vector<std::string> replaced;
    // What was written: the new list's files of blocks, scene and ground layers, and the bytes.
    std::vector<Listed> changes;
    std::string sceneName, groundName;
    long long bytes = 0;
};

struct Autosaver::Job {
    std::unique_ptr<Snapshot> copy;
    Outcome outcome;
    std::atomic<bool> done{false};
    // The thread is making the copy's buffers; the frame fills them once it is done.
    bool preparing = false;
};

Autosaver::Autosaver(const std::string& media, double intervalSeconds, const std::string& stateHome)
    : media(media), fallback(userFolder(media, stateHome)), seconds(intervalSeconds), recover(false),
      world(nullptr), saver(nullptr), history(nullptr), elapsed(0), haveWritten(false), writtenRevision(0), written(0)
{
}

Autosaver::~Autosaver()
{
    if (worker.joinable())
        worker.join();
    if (world)
        world->removeListener(this);
}

Autosaver* Autosaver::fromSettings(const std::string& settingsPath)
{
    const EditorSettings settings = EditorSettings::load(settingsPath);
    for (const std::string& problem : settings.problems)
        logLine("Settings: " + problem);
    logLine("Autosave: every " + Ogre::StringConverter::toString(Ogre::Real(settings.autosaveSeconds)) + " s while there are unsaved edits" +
            (settings.autosaveSeconds > 0 ? std::string() : std::string(" (off)")));
    return new Autosaver(mediaFolder(), settings.autosaveSeconds);
}

std::string Autosaver::mediaFolder()
{
    const std::string path = WorldFile::savePath("mapa.bin", "General");
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Autosaver::folder() const { return media + "/" + FOLDER; }

std::string Autosaver::fallbackFolder() const { return fallback; }

std::string Autosaver::lastFolder() const { return last; }

double Autosaver::interval() const { return seconds; }

Autosaver::Found Autosaver::inspect()
{
    const Found inMedia = inspectFolder(folder());
    const Found inHome = inspectFolder(fallback);
    // Of two autosaves to offer, the newer; a folder with nothing says nothing.
    Found chosen = inMedia;
    if (inHome.state == Found::OFFERED ? inMedia.state != Found::OFFERED || inHome.written > inMedia.written
                                       : inMedia.state == Found::NONE)
        chosen = inHome;
    recoverFrom = chosen.state == Found::OFFERED ? chosen.folder : std::string();
    return chosen;
}

Autosaver::Found Autosaver::inspectFolder(const std::string& current)
{
    Found found;
    found.folder = current;
    const std::string next = current + "-new", old = current + "-old";
    // A kill between the two renames of a replacement: the previous autosave is whole in "-old".
    if (!SafeFile::exists(current) && SafeFile::exists(old) && ::rename(old.c_str(), current.c_str()) == 0)
        logLine("Autosave: an interrupted autosave left the previous one aside; it is back in " + current);
    if (SafeFile::exists(next)) {
        logLine("Autosave: removed " + next + ", an autosave that was interrupted while it was written");
        removeFolder(next);
    }
    if (SafeFile::exists(old))
        removeFolder(old);
    if (!SafeFile::exists(current))
        return found;

    auto unusable = [&](const std::string& why) {
        found.state = Found::UNUSABLE;
        found.reason = why;
        logLine("Autosave: " + current + " is incomplete or unreadable and is ignored: " + why);
        return found;
    };

    struct stat info;
    const std::string infoPath = current + "/" + INFO;
    if (::stat(infoPath.c_str(), &info) != 0)
        return unusable(std::string(INFO) + " is missing (the autosave was never finished)");
    found.written = info.st_mtime;
    // Each listed file must be there with the listed size.
    Listing listing;
    try {
        listing = readListing(infoPath);
    } catch (const std::exception& e) {
        return unusable(e.what());
    }
    std::set<std::string> listed;
    for (const auto& entry : listing.files) {
        const std::string& name = entry.first;
        struct stat file;
        if (name.find('/') != std::string::npos || ::stat((current + "/" + name).c_str(), &file) != 0)
            return unusable(name + " is missing");
        if (file.st_size != entry.second)
            return unusable(name + " has " + std::to_string(file.st_size) + " bytes, not the " + std::to_string(entry.second) +
                            " that were written");
        listed.insert(name);
    }
    const bool changes = listing.format >= 2;
    if (changes) {
        if (listing.last(Listing::isScene).empty())
            return unusable(std::string(INFO) + " lists no scene file");
    } else {
        for (const char* name : {"mapa.bin", "terrain.png", SCENE_FILE})
            if (!listed.count(name))
                return unusable(std::string(INFO) + " does not list " + name);
    }

    // And each must be readable as what it stands for, of one world's size.
    const std::string sceneName = changes ? listing.last(Listing::isScene) : std::string(SCENE_FILE);
    std::string heightsName;
    long long heightsBytes = -1;
    try {
        if (changes) {
            for (const std::string& base : listing.bases) {
                std::istringstream words(base);
                std::string word, name, size;
                words >> word >> name >> size;
                if (name == "mapa.bin" && size != "none")
                    heightsBytes = std::atoll(size.c_str());
            }
            for (const std::string& name : listing.named(Listing::isBlocks)) {
                long width = 0, height = 0;
                try {
                    BlockChanges::check(readAll(current + "/" + name), width, height);
                } catch (const std::exception& e) {
                    return unusable(name + ": " + e.what());
                }
                if (heightsBytes >= 0 && 2LL * width * height != heightsBytes)
                    return unusable(name + " holds blocks of a world of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " samples, not of the world of Media/mapa.bin");
            }
        } else {
            const std::string png = readAll(current + "/terrain.png");
            LayersTextures::checkPng(png);
            Ogre::Image image;
            Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(png.data()), png.size(), false, true));
            image.load(stream, "png");
            struct stat heights;
            const long long expected = 2LL * image.getWidth() * image.getHeight();
            if (::stat((current + "/mapa.bin").c_str(), &heights) != 0 || heights.st_size != expected)
                return unusable("mapa.bin is not a heightmap of " + std::to_string(image.getWidth()) + " x " +
                                std::to_string(image.getHeight()) + " samples, the size of its terrain.png");
            if (listed.count(World::MORE_LAYERS_FILE)) {
                const std::string more = readAll(current + "/" + World::MORE_LAYERS_FILE);
                LayersTextures::checkPng(more);
                Ogre::Image second;
                Ogre::DataStreamPtr moreStream(
                    new Ogre::MemoryDataStream(const_cast<char*>(more.data()), more.size(), false, true));
                second.load(moreStream, "png");
                if (second.getWidth() != image.getWidth() || second.getHeight() != image.getHeight())
                    return unusable(std::string(World::MORE_LAYERS_FILE) + " is not of the size of its terrain.png");
            }
        }
        TiXmlDocument doc;
        doc.Parse(readAll(current + "/" + sceneName).c_str());
        if (doc.Error() || !doc.RootElement() || std::string(doc.RootElement()->Value()) != "scene")
            return unusable(sceneName + " is not a scene document");
    } catch (const Ogre::Exception& e) {
        return unusable("terrain.png: " + e.getDescription());
    } catch (const std::exception& e) {
        return unusable(e.what());
    }

    // The changes apply to the Media/ files they were made against, and to no others.
    for (const std::string& base : listing.bases) {
        std::istringstream words(base);
        std::string word, name;
        words >> word >> name;
        if (baseLine(media, name) != base) {
            found.state = Found::OLDER;
            found.reason = media + "/" + name + " changed since the autosave was written";
            logLine("Autosave: " + current + " holds changes to an earlier " + media + "/" + name +
                    "; it is not offered (delete it, or save, to be rid of it)");
            return found;
        }
    }
    // Older than the world it would replace (Media/ was changed after it was written): kept, not offered.
    for (const char* name : {"mapa.bin", "terrain.png", SCENE_FILE, World::MORE_LAYERS_FILE, GroundLayers::FILE_NAME}) {
        struct stat file;
        const std::string path = media + "/" + name;
        if (::stat(path.c_str(), &file) == 0 &&
            (file.st_mtim.tv_sec > info.st_mtim.tv_sec ||
             (file.st_mtim.tv_sec == info.st_mtim.tv_sec && file.st_mtim.tv_nsec > info.st_mtim.tv_nsec))) {
            found.state = Found::OLDER;
            found.reason = path + " is newer";
            logLine("Autosave: " + current + " is older than " + path + "; it is not offered (delete it, or save, to be rid of it)");
            return found;
        }
    }
    // What a kill left beside the listed files (an unfinished addition, temporary files) goes.
    if (changes) {
        if (DIR* dir = ::opendir(current.c_str())) {
            std::vector<std::string> extra;
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != ".." && name != INFO && !listed.count(name))
                    extra.push_back(name);
            }
            ::closedir(dir);
            for (const std::string& name : extra)
                ::unlink((current + "/" + name).c_str());
        }
    }
    found.state = Found::OFFERED;
    return found;
}

void Autosaver::chooseRecover()
{
    recover = true;
    if (recoverFrom.empty())
        recoverFrom = folder();
    logLine("Autosave: recovering the world from " + recoverFrom);
}

void Autosaver::discard()
{
    recover = false;
    const std::string offered = recoverFrom.empty() ? folder() : recoverFrom;
    removeFolder(offered);
    recoverFrom.clear();
    logLine("Autosave: discarded " + offered);
}

bool Autosaver::recovering() const { return recover; }

void Autosaver::recoverWorld(World* target)
{
    if (!recover)
        return;
    const Listing listing = readListing(recoverFrom + "/" + INFO);
    blocks.reset(target->width(), target->height());
    target->changingAll(World::HEIGHTS);
    target->changingAll(World::LAYERS);
    if (listing.format >= 2) {
        // Media/'s world with the changes applied in the order they were made.
        chain = Chain();
        chain.folder = recoverFrom;
        for (const std::string& name : listing.named(Listing::isBlocks)) {
            try {
                blocks.apply(readAll(recoverFrom + "/" + name), *target, 1);
            } catch (const std::exception& e) {
                throw std::runtime_error(recoverFrom + "/" + name + ": " + e.what());
            }
        }
        for (const auto& file : listing.files) {
            chain.bytes += file.second;
            if (Listing::isBlocks(file.first))
                chain.changes.push_back({file.first, file.second});
            chain.index = std::max(chain.index, fileNumber(file.first));
        }
        chain.scene = listing.last(Listing::isScene);
        chain.ground = listing.last(Listing::isGround);
        chain.mark = 1;
        changes = 1;
        savedMark = 0;
        if (!chain.ground.empty())
            target->setGroundLayers(GroundLayers::load(recoverFrom + "/" + chain.ground));
    } else {
        ::Terrain* terrain = target->terrain();
        const std::string heights = readAll(recoverFrom + "/" + terrain->name);
        if (heights.size() != 2 * size_t(terrain->w) * size_t(terrain->h))
            throw std::runtime_error(recoverFrom + "/" + terrain->name + ": not a heightmap of the world's size");
        std::memcpy(terrain->getTerrainDataPtr(), heights.data(), heights.size());
        LayersTextures* layers = target->layers();
        layers->load(readAll(recoverFrom + "/" + layers->name));
        const std::string more = recoverFrom + "/" + World::MORE_LAYERS_FILE;
        if (SafeFile::exists(more)) {
            LayersTextures recovered(World::MORE_LAYERS_FILE, 1, 1);
            recovered.load(readAll(more));
            if (recovered.map.getWidth() != layers->map.getWidth() || recovered.map.getHeight() != layers->map.getHeight())
                throw std::runtime_error(more + ": not a layer image of the world's size");
            LayersTextures* kept = target->makeMoreLayers();
            std::memcpy(kept->map.getData(), recovered.map.getData(), kept->map.getSize());
        }
        if (SafeFile::exists(recoverFrom + "/" + GroundLayers::FILE_NAME))
            target->setGroundLayers(GroundLayers::load(recoverFrom + "/" + GroundLayers::FILE_NAME));
        // An autosave of whole files: the next one is written whole, in the new form.
        const World::Rect all{0, 0, target->width() - 1, target->height() - 1};
        for (int image = 0; image < BlockChanges::IMAGES; ++image)
            blocks.mark(BlockChanges::Image(image), all, 1);
        changes = 1;
        savedMark = 0;
    }
    target->changedAll(World::HEIGHTS);
    target->changedAll(World::LAYERS);
}

std::string Autosaver::recoveredSceneFile() const
{
    if (recoverFrom.empty())
        return std::string();
    const Listing listing = readListing(recoverFrom + "/" + INFO);
    return recoverFrom + "/" + (listing.format >= 2 ? listing.last(Listing::isScene) : std::string(SCENE_FILE));
}

bool Autosaver::recoverScene(Ogre::DotSceneLoader* loader, Ogre::SceneManager* sceneMgr)
{
    if (!recover)
        return false;
    loader->parseDotSceneFile(recoveredSceneFile(), "General", sceneMgr);
    return true;
}

void Autosaver::attach(World* target, Ogre::DotSceneSaver* sceneSaver, EditHistory* edits)
{
    if (world)
        world->removeListener(this);
    world = target;
    saver = sceneSaver;
    history = edits;
    if (blocks.width() != world->width() || blocks.height() != world->height())
        blocks.reset(world->width(), world->height());
    base = baseLines();
    world->addListener(this);
    if (recover && history) {
        // The recovered world is not in Media/ yet, and the autosave folder already holds it.
        history->markUnsaved();
        haveWritten = true;
        writtenRevision = history->revision();
    }
}

void Autosaver::worldChanged(const World::Rect& samples, World::Data what)
{
    if (what == World::GROUND)
        return;
    ++changes;
    if (what == World::HEIGHTS) {
        blocks.mark(BlockChanges::HEIGHTS, samples, changes);
    } else {
        blocks.mark(BlockChanges::LAYERS, samples, changes);
        blocks.mark(BlockChanges::MORE_LAYERS, samples, changes);
    }
}

std::string Autosaver::baseLines() const
{
    std::string lines;
    for (const std::string& name : {world->terrain()->name, world->layers()->name, std::string(World::MORE_LAYERS_FILE)})
        lines += baseLine(media, name) + "\n";
    return lines;
}

bool Autosaver::adds() const
{
    if (chain.folder.empty() || chain.index >= 64)
        return false;
    // Written whole again once the additions outweigh a fresh autosave.
    const long long fresh = (long long)blocks.bytesSince(*world, savedMark);
    return chain.bytes <= 2 * fresh + (4LL << 20);
}

std::uint64_t Autosaver::since() const { return adds() ? std::max(savedMark, chain.mark) : savedMark; }

void Autosaver::prepare()
{
    // The copy's buffer is made and touched on a thread: the first touch of fresh memory costs
    // the frame several times the copy itself.
    job.reset(new Job);
    job->preparing = true;
    job->copy.reset(new Snapshot);
    Job* running = job.get();
    const size_t bytes = blocks.bytesSince(*world, since());
    worker = std::thread([running, bytes] {
        running->copy->blocks.assign(bytes, 0);
        running->done = true;
    });
}

std::unique_ptr<Autosaver::Snapshot> Autosaver::snapshot(std::unique_ptr<Snapshot> copy)
{
    if (!copy)
        copy.reset(new Snapshot);
    ++copies;
    copy->revision = history ? history->revision() : 0;
    copy->mark = changes;
    copy->adds = adds();
    const std::uint64_t after = since();
    copy->blockCount = blocks.countSince(*world, after);
    if (copy->blockCount)
        blocks.write(*world, after, copy->blocks);
    else
        copy->blocks.clear();
    copy->scene = saver->sceneToXML();
    if (world->groundLayersChanged())
        copy->ground = world->groundLayers().text();
    copy->bases = base;
    if (copy->adds) {
        copy->folder = chain.folder;
        copy->index = chain.index + 1;
        copy->earlier = chain.changes;
        for (const std::string& name : {chain.scene, chain.ground})
            if (!name.empty())
                copy->replaced.push_back(name);
    }
    return copy;
}

void Autosaver::writeFiles(const std::string& into, Snapshot& copy)
{
    const std::string number = std::to_string(copy.index);
    copy.changes = copy.earlier;
    copy.bytes = 0;
    for (const Listed& file : copy.earlier)
        copy.bytes += file.size;
    if (copy.blockCount) {
        const std::string name = "changes-" + number + ".blocks";
        SafeFile::replace(into + "/" + name, copy.blocks.data(), copy.blocks.size());
        copy.changes.push_back({name, (long long)copy.blocks.size()});
        copy.bytes += (long long)copy.blocks.size();
    }
    copy.sceneName = "scene-" + number + ".xml";
    SafeFile::replace(into + "/" + copy.sceneName, copy.scene);
    copy.bytes += (long long)copy.scene.size();
    copy.groundName.clear();
    if (!copy.ground.empty()) {
        copy.groundName = "layers-" + number + ".cfg";
        SafeFile::replace(into + "/" + copy.groundName, copy.ground);
        copy.bytes += (long long)copy.ground.size();
    }
    std::ostringstream info;
    info << "# Autosave of the world editor: changes to the Media/ files named \"base\" (size, time),\n"
         << "# then its files and their sizes; the files of blocks apply in their order.\n"
         << "format 2\n"
         << "written " << std::time(nullptr) << "\n"
         << copy.bases;
    for (const Listed& file : copy.changes)
        info << file.name << " " << file.size << "\n";
    info << copy.sceneName << " " << copy.scene.size() << "\n";
    if (!copy.groundName.empty())
        info << copy.groundName << " " << copy.ground.size() << "\n";
    SafeFile::replace(into + "/" + INFO, info.str());
}

std::string Autosaver::write(const std::string& current, Snapshot& copy)
{
    const std::string next = current + "-new", old = current + "-old";
    try {
        removeFolder(next);
        if (::mkdir(next.c_str(), 0755) != 0)
            throw fileFailure(next, "cannot create the folder", errno);
        copy.earlier.clear();
        copy.index = 1;
        writeFiles(next, copy);

        // The new autosave takes the previous one's place.
        removeFolder(old);
        const bool hadPrevious = SafeFile::exists(current);
        if (hadPrevious && ::rename(current.c_str(), old.c_str()) != 0)
            throw fileFailure(current, "cannot move the previous autosave aside", errno);
        if (::rename(next.c_str(), current.c_str()) != 0) {
            const int error = errno;
            if (hadPrevious)
                ::rename(old.c_str(), current.c_str());
            throw fileFailure(current, "cannot put the new autosave in place", error);
        }
        syncFolder(current.substr(0, current.find_last_of('/')));
        removeFolder(old);
        return std::string();
    } catch (const std::exception& e) {
        removeFolder(next);
        return e.what();
    }
}

std::string Autosaver::add(Snapshot& copy)
{
    const std::string number = std::to_string(copy.index);
    try {
        writeFiles(copy.folder, copy);
        // The new list is in place: the scene and layers' files it no longer names go.
        for (const std::string& name : copy.replaced)
            if (name != copy.sceneName && name != copy.groundName)
                ::unlink((copy.folder + "/" + name).c_str());
        syncFolder(copy.folder);
        return std::string();
    } catch (const std::exception& e) {
        // The previous list still holds; what this addition wrote is not listed.
        for (const std::string& name : {"changes-" + number + ".blocks", "scene-" + number + ".xml", "layers-" + number + ".cfg"})
            ::unlink((copy.folder + "/" + name).c_str());
        return e.what();
    }
}

Autosaver::Outcome Autosaver::writeSomewhere(const std::string& first, const std::string& second, Snapshot& copy)
{
    Outcome outcome;
    if (copy.adds) {
        outcome.problem = add(copy);
        if (outcome.problem.empty())
            outcome.folder = copy.folder;
        return outcome;
    }
    outcome.problem = write(first, copy);
    if (outcome.problem.empty()) {
        outcome.folder = first;
        // An older autosave in the user's folder would only be offered against this one.
        removeFolder(second);
        return outcome;
    }
    std::string problem;
    try {
        makeFolders(second.substr(0, second.find_last_of('/')));
        problem = write(second, copy);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (problem.empty()) {
        outcome.folder = second;
        removeFolder(first);
    } else {
        outcome.problem += "; and in " + second + ": " + problem;
    }
    return outcome;
}

void Autosaver::start(std::unique_ptr<Snapshot> copy)
{
    job.reset(new Job);
    job->copy = std::move(copy);
    Job* running = job.get();
    const std::string first = folder(), second = fallback;
    worker = std::thread([running, first, second] {
        // Below the frames' thread: writing must not take the CPU from drawing.
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
        running->outcome = writeSomewhere(first, second, *running->copy);
        running->done = true;
    });
}

void Autosaver::collect()
{
    if (!job)
        return;
    worker.join();
    std::unique_ptr<Job> finished = std::move(job);
    report(finished->outcome, *finished->copy);
}

void Autosaver::report(const Outcome& outcome, const Snapshot& copy)
{
    if (copy.adds && outcome.folder.empty()) {
        // The addition failed and the previous autosave still stands: the next one is written
        // whole (in either folder), at once.
        logLine("Autosave: could not add to " + copy.folder + ": " + outcome.problem + "; writing it whole");
        chain = Chain();
        elapsed = seconds;
        return;
    }
    std::string problem;
    if (!outcome.folder.empty()) {
        haveWritten = true;
        writtenRevision = copy.revision;
        ++written;
        last = outcome.folder;
        lastIncremental = copy.adds;
        long long earlier = 0;
        for (const Listed& file : copy.earlier)
            earlier += file.size;
        lastWritten = std::size_t(copy.bytes - earlier);
        chain.folder = outcome.folder;
        chain.index = copy.index;
        chain.changes = copy.changes;
        chain.scene = copy.sceneName;
        chain.ground = copy.groundName;
        chain.bytes = copy.bytes;
        chain.mark = copy.mark;
        logLine("Autosave: the world's changes were written to " + outcome.folder + " (" + std::to_string(lastWritten) +
                " bytes" + (copy.adds ? ", added to the previous autosave)" : ")"));
        if (outcome.problem.empty()) {
            failure.clear();
            if (onWritten)
                onWritten();
            return;
        }
        problem = "Autosave: " + outcome.problem + "; the unsaved edits were written to " + outcome.folder + " instead";
    } else {
        problem = "Autosave failed: " + outcome.problem + "; the previous autosave and Media/ are untouched";
    }
    // The same failure again is not repeated; the edits stay in memory either way.
    if (problem == failure)
        return;
    failure = problem;
    logLine(problem);
    if (onFailure)
        onFailure(problem);
}

void Autosaver::copyPrepared()
{
    worker.join();
    std::unique_ptr<Snapshot> copy = snapshot(std::move(job->copy));
    job.reset();
    start(std::move(copy));
}

void Autosaver::tick(double frameSeconds)
{
    if (job && job->done && job->preparing) {
        // The buffers are ready: the world is copied in this frame and written on the thread.
        copyPrepared();
        return;
    }
    if (job && job->done)
        collect();
    if (seconds <= 0 || !world || !saver || !history)
        return;
    // The interval runs from the first edit the autosave does not hold yet.
    if (!history->unsaved() || (haveWritten && writtenRevision == history->revision())) {
        elapsed = 0;
        return;
    }
    elapsed += frameSeconds;
    if (elapsed < seconds || job)
        return;
    elapsed = 0;
    prepare();
}

bool Autosaver::writeNow()
{
    // A copy not taken yet is not needed: this one is written now.
    if (job && job->preparing) {
        worker.join();
        job.reset();
    }
    finish();
    if (!world || !saver)
        return false;
    std::unique_ptr<Snapshot> copy = snapshot();
    Outcome outcome = writeSomewhere(folder(), fallback, *copy);
    if (copy->adds && outcome.folder.empty()) {
        report(outcome, *copy);
        copy = snapshot();
        outcome = writeSomewhere(folder(), fallback, *copy);
    }
    report(outcome, *copy);
    return !outcome.folder.empty();
}

bool Autosaver::quit()
{
    finish();
    if (seconds <= 0 || !history || !history->unsaved() || (haveWritten && writtenRevision == history->revision()))
        return true;
    logLine("Autosave: quitting with unsaved edits; writing them to " + folder());
    return writeNow();
}

void Autosaver::saveCopied()
{
    copiedMark = changes;
    saveCopiedSeen = true;
}

void Autosaver::savedByUser()
{
    finish();
    recover = false;
    haveWritten = false;
    elapsed = 0;
    recoverFrom.clear();
    // Media/ now holds the world as the save copied it; later changes stay to be autosaved.
    savedMark = saveCopiedSeen ? copiedMark : changes;
    saveCopiedSeen = false;
    chain = Chain();
    if (world)
        base = baseLines();
    for (const std::string& place : {folder(), fallback}) {
        if (SafeFile::exists(place)) {
            removeFolder(place);
            logLine("Autosave: the world was saved; removed " + place);
        }
    }
}

void Autosaver::finish()
{
    // An autosave that is due is written: its copy is taken now if it was not yet.
    if (job && job->preparing)
        copyPrepared();
    if (job)
        collect();
}

bool Autosaver::writing() const { return job && !job->preparing && !job->done; }

std::string Autosaver::lastFailure() const { return failure; }

int Autosaver::autosavesWritten() const { return written; }
