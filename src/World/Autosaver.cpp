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

// The world as it was in one frame, in plain memory that only the writing thread touches.
struct Autosaver::Snapshot {
    std::uint64_t revision = 0;
    std::string heightsName;
    std::vector<short> heights;
    // A layer image's weights (8-bit RGBA) and the format of its file.
    struct Weights {
        std::string name;
        std::vector<unsigned char> pixels;
        std::uint32_t width = 0, height = 0;
        Ogre::PixelFormat fileFormat = Ogre::PF_UNKNOWN;

        void copy(const LayersTextures& image)
        {
            name = image.name;
            // Into buffers made beforehand when they fit (see prepare), else new ones.
            if (pixels.size() == image.map.getSize())
                std::memcpy(pixels.data(), image.map.getData(), pixels.size());
            else
                pixels.assign(image.map.getData(), image.map.getData() + image.map.getSize());
            width = image.map.getWidth();
            height = image.map.getHeight();
            fileFormat = image.fileFormat;
        }
        std::string encode(const std::string& path)
        {
            Ogre::Image image;
            image.loadDynamicImage(pixels.data(), width, height, 1, LayersTextures::FORMAT);
            return LayersTextures::encodeWeights(image, fileFormat, path);
        }
    };
    Weights layers;
    // The second layer image, when the world has one to save (no name otherwise).
    Weights more;
    std::string scene;
    // The ground layers' file, when the layers differ from Media/'s (empty otherwise).
    std::string ground;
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
    std::istringstream lines(readAll(infoPath));
    std::string line;
    std::set<std::string> listed;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        long long size = -1;
        if (line.empty() || line[0] == '#' || !(words >> name >> size) || name == "written")
            continue;
        struct stat file;
        if (::stat((current + "/" + name).c_str(), &file) != 0)
            return unusable(name + " is missing");
        if (file.st_size != size)
            return unusable(name + " has " + std::to_string(file.st_size) + " bytes, not the " + std::to_string(size) +
                            " that were written");
        listed.insert(name);
    }
    for (const char* name : {"mapa.bin", "terrain.png", SCENE_FILE})
        if (!listed.count(name))
            return unusable(std::string(INFO) + " does not list " + name);

    // And each must be readable as what it stands for; the heightmap has the layer image's size.
    try {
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
        TiXmlDocument doc;
        doc.Parse(readAll(current + "/" + SCENE_FILE).c_str());
        if (doc.Error() || !doc.RootElement() || std::string(doc.RootElement()->Value()) != "scene")
            return unusable(std::string(SCENE_FILE) + " is not a scene document");
    } catch (const Ogre::Exception& e) {
        return unusable("terrain.png: " + e.getDescription());
    } catch (const std::exception& e) {
        return unusable(e.what());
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
    // Ground layers the autosave changed come back too (kept unsaved, like the rest).
    if (SafeFile::exists(recoverFrom + "/" + GroundLayers::FILE_NAME))
        target->setGroundLayers(GroundLayers::load(recoverFrom + "/" + GroundLayers::FILE_NAME));
    target->changedAll(World::HEIGHTS);
    target->changedAll(World::LAYERS);
}

bool Autosaver::recoverScene(Ogre::DotSceneLoader* loader, Ogre::SceneManager* sceneMgr)
{
    if (!recover)
        return false;
    loader->parseDotSceneFile(recoverFrom + "/" + SCENE_FILE, "General", sceneMgr);
    return true;
}

void Autosaver::attach(World* target, Ogre::DotSceneSaver* sceneSaver, EditHistory* edits)
{
    world = target;
    saver = sceneSaver;
    history = edits;
    if (recover && history) {
        // The recovered world is not in Media/ yet, and the autosave folder already holds it.
        history->markUnsaved();
        haveWritten = true;
        writtenRevision = history->revision();
    }
}

void Autosaver::prepare()
{
    // The copy's buffers are made and touched on a thread: on a large world the first touch of
    // fresh memory costs the frame several times the copy itself.
    job.reset(new Job);
    job->preparing = true;
    job->copy.reset(new Snapshot);
    Job* running = job.get();
    const size_t samples = size_t(world->terrain()->w) * size_t(world->terrain()->h);
    const size_t pixels = world->layers()->map.getSize();
    const size_t more = world->savesMoreLayers() ? world->moreLayers()->map.getSize() : 0;
    worker = std::thread([running, samples, pixels, more] {
        running->copy->heights.assign(samples, 0);
        running->copy->layers.pixels.assign(pixels, 0);
        running->copy->more.pixels.assign(more, 0);
        running->done = true;
    });
}

std::unique_ptr<Autosaver::Snapshot> Autosaver::snapshot(std::unique_ptr<Snapshot> copy)
{
    if (!copy)
        copy.reset(new Snapshot);
    copy->revision = history ? history->revision() : 0;
    ::Terrain* terrain = world->terrain();
    copy->heightsName = terrain->name;
    const short* samples = terrain->getTerrainDataPtr();
    const size_t count = size_t(terrain->w) * size_t(terrain->h);
    if (copy->heights.size() == count)
        std::memcpy(copy->heights.data(), samples, count * sizeof(short));
    else
        copy->heights.assign(samples, samples + count);
    copy->layers.copy(*world->layers());
    if (world->savesMoreLayers())
        copy->more.copy(*world->moreLayers());
    copy->scene = saver->sceneToXML();
    if (world->groundLayersChanged())
        copy->ground = world->groundLayers().text();
    return copy;
}

std::string Autosaver::write(const std::string& current, Snapshot& copy)
{
    const std::string next = current + "-new", old = current + "-old";
    try {
        removeFolder(next);
        if (::mkdir(next.c_str(), 0755) != 0)
            throw fileFailure(next, "cannot create the folder", errno);
        // Each file the way the real save writes it, into the new folder.
        SafeFile::replace(next + "/" + copy.heightsName, copy.heights.data(), copy.heights.size() * sizeof(short));
        const std::string layers = copy.layers.encode(next + "/" + copy.layers.name);
        SafeFile::replace(next + "/" + copy.layers.name, layers);
        std::string more;
        if (!copy.more.name.empty()) {
            more = copy.more.encode(next + "/" + copy.more.name);
            SafeFile::replace(next + "/" + copy.more.name, more);
        }
        SafeFile::replace(next + "/" + SCENE_FILE, copy.scene);
        if (!copy.ground.empty())
            SafeFile::replace(next + "/" + GroundLayers::FILE_NAME, copy.ground);
        std::ostringstream info;
        info << "# Autosave of the world editor: the files of this folder and their sizes.\n"
             << "written " << std::time(nullptr) << "\n"
             << copy.heightsName << " " << copy.heights.size() * sizeof(short) << "\n"
             << copy.layers.name << " " << layers.size() << "\n"
             << SCENE_FILE << " " << copy.scene.size() << "\n";
        if (!more.empty())
            info << copy.more.name << " " << more.size() << "\n";
        if (!copy.ground.empty())
            info << GroundLayers::FILE_NAME << " " << copy.ground.size() << "\n";
        SafeFile::replace(next + "/" + INFO, info.str());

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

Autosaver::Outcome Autosaver::writeSomewhere(const std::string& first, const std::string& second, Snapshot& copy)
{
    Outcome outcome;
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
        // Below the frames' thread: encoding the layer image must not take the CPU from drawing.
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
    report(finished->outcome, finished->copy->revision);
}

void Autosaver::report(const Outcome& outcome, std::uint64_t revision)
{
    std::string problem;
    if (!outcome.folder.empty()) {
        haveWritten = true;
        writtenRevision = revision;
        ++written;
        last = outcome.folder;
        logLine("Autosave: the world was written to " + outcome.folder);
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
    const Outcome outcome = writeSomewhere(folder(), fallback, *copy);
    report(outcome, copy->revision);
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

void Autosaver::savedByUser()
{
    finish();
    recover = false;
    haveWritten = false;
    elapsed = 0;
    recoverFrom.clear();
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
