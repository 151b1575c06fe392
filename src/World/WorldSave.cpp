#include "WorldSave.h"

#include "DotSceneSaver.h"
#include "LayersTextures.h"
#include "World.h"
#include "Terrain.h"
#include "SafeFile.h"
#include "WorldFile.h"

#include <OgreLogManager.h>

#include <OgreImage.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>
#include <stdexcept>
#include <vector>

const char* const WorldSave::SCENE_FILE = "scene.xml";
const char* const WorldSave::JOURNAL = ".save-journal";

namespace {

void logLine(const std::string& message)
{
    if (Ogre::LogManager::getSingletonPtr())
        Ogre::LogManager::getSingleton().logMessage(message);
}

} // namespace

WorldSave::WorldSave(World* world, Ogre::DotSceneSaver* scene) : world(world), scene(scene) {}

void WorldSave::readInPart(const std::string& name) { partial.insert(name); }

bool WorldSave::damaged(const std::string& name) const { return partial.count(name) > 0; }

std::string WorldSave::folder()
{
    const std::string path = WorldFile::savePath(SCENE_FILE, "General");
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string WorldSave::asideName(const std::string& path)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    std::string name = path + ".damaged-" + stamp;
    for (int n = 2; SafeFile::exists(name); ++n)
        name = path + ".damaged-" + stamp + "-" + std::to_string(n);
    return name;
}

FileBatch::Completion WorldSave::finishInterrupted()
{
    const std::string journal = folder() + "/" + JOURNAL;
    FileBatch::Completion done = FileBatch::finishInterrupted(journal);
    if (!done.interrupted)
        return done;
    for (const std::string& path : done.completed)
        logLine("World: the last save was interrupted; " + path + " was put in place now");
    for (const std::string& problem : done.problems)
        logLine("World: the last save was interrupted and cannot be completed: " + problem);
    return done;
}

// What one save writes, copied from the world in the frame so that the files can be encoded and
// written on another thread while the user goes on editing.
struct WorldSave::Copy {
    // A file's bytes, or the weights of a layer image to encode, and its place.
    struct File {
        std::string name, path, aside;
        // The file's bytes, or a layer image's 8-bit RGBA weights (`weights`), encoded in the
        // format of its file before it is written.
        std::string bytes;
        std::size_t size = 0;
        bool weights = false;
        std::uint32_t width = 0, height = 0;
        Ogre::PixelFormat fileFormat = Ogre::PF_UNKNOWN;
    };
    std::vector<File> files;
    std::vector<std::string> failures;
    // What the world is marked with once the files are whole.
    bool groundWritten = false;
    GroundLayers ground;
    bool moreWritten = false;
    std::string savedNames;
};

struct WorldSave::Job {
    std::unique_ptr<Copy> copy;
    Result result;
    std::thread thread;
    // The thread's part is over: the buffers are ready (before the copy) or the files written.
    std::atomic<bool> done{false};
    bool copied = false;
    std::function<void()> onCopied;
};

WorldSave::~WorldSave()
{
    Result ignored;
    finish(ignored);
}

std::unique_ptr<WorldSave::Copy> WorldSave::plan()
{
    std::unique_ptr<Copy> copy(new Copy);
    auto file = [&](const std::string& name, std::size_t size) {
        Copy::File f;
        f.name = name;
        f.path = WorldFile::savePath(name, "General");
        f.size = size;
        // A file read only in part at start-up is kept aside instead of becoming the backup.
        const bool unusable = damaged(name) || (name == World::MORE_LAYERS_FILE && !world->loadProblems().empty());
        if (unusable && SafeFile::exists(f.path))
            f.aside = asideName(f.path);
        copy->files.push_back(std::move(f));
    };
    Terrain* terrain = world->terrain();
    file(terrain->name, 2 * size_t(terrain->w) * size_t(terrain->h));
    file(world->layers()->name, world->layers()->map.getSize());
    // The weights of layers 5 to 8 when the world has them (a world of four layers or fewer
    // never had the file, and stays without it).
    copy->moreWritten = world->savesMoreLayers();
    if (copy->moreWritten)
        file(world->moreLayers()->name, world->moreLayers()->map.getSize());
    file(SCENE_FILE, 0);
    // The ground layers' file only when they were changed: a world without the file stays
    // without it, and a file as the user wrote it keeps its comments.
    copy->groundWritten = world->groundLayersChanged();
    if (copy->groundWritten)
        file(GroundLayers::FILE_NAME, 0);
    copy->savedNames = WorldFile::savePath(terrain->name, "General") + ", " +
                       WorldFile::savePath(world->layers()->name, "General") +
                       (copy->moreWritten ? ", " + WorldFile::savePath(world->moreLayers()->name, "General") : "") +
                       " and " + WorldFile::savePath(SCENE_FILE, "General");
    return copy;
}

void WorldSave::prefault(Copy& copy)
{
    // Writing every page of the new buffers here, where no frame waits, leaves the frame's copy
    // a plain memory copy: on a large world the first touch of fresh memory costs several times
    // the copy itself.
    for (Copy::File& f : copy.files)
        f.bytes.assign(f.size, '\0');
}

void WorldSave::fill(Copy& copy)
{
    auto weights = [](Copy::File& f, const LayersTextures& image) {
        std::memcpy(&f.bytes[0], image.map.getData(), std::min(f.bytes.size(), image.map.getSize()));
        f.width = image.map.getWidth();
        f.height = image.map.getHeight();
        f.fileFormat = image.fileFormat;
        f.weights = true;
    };
    for (Copy::File& f : copy.files) {
        Terrain* terrain = world->terrain();
        if (f.name == terrain->name) {
            std::memcpy(&f.bytes[0], terrain->getTerrainDataPtr(), std::min(f.bytes.size(), 2 * size_t(terrain->w) * size_t(terrain->h)));
        } else if (f.name == world->layers()->name) {
            weights(f, *world->layers());
        } else if (world->moreLayers() && f.name == world->moreLayers()->name) {
            weights(f, *world->moreLayers());
        } else if (f.name == SCENE_FILE) {
            try {
                if (!scene)
                    throw std::runtime_error(f.path + ": there is no scene to save");
                f.bytes = scene->sceneToXML();
            } catch (const std::exception& e) {
                const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
                copy.failures.push_back(ogre ? ogre->getDescription() : e.what());
            }
        } else if (f.name == GroundLayers::FILE_NAME) {
            copy.ground = world->groundLayers();
            f.bytes = copy.ground.text();
        }
    }
}

WorldSave::Result WorldSave::write(Copy& copy, const std::string& journal, std::atomic<float>* progress)
{
    Result result;
    result.failures = copy.failures;
    FileBatch batch(journal);
    // Encoding the layer images is most of the work; then each file is written and flushed.
    std::size_t total = 0, done = 0;
    for (const Copy::File& f : copy.files)
        total += f.weights ? 2 * f.bytes.size() : f.bytes.size();
    auto advance = [&](std::size_t bytes) {
        done += bytes;
        if (progress && total > 0)
            progress->store(0.95f * float(done) / float(total));
    };
    for (Copy::File& f : copy.files) {
        try {
            if (f.weights) {
                Ogre::Image image;
                image.loadDynamicImage(reinterpret_cast<Ogre::uchar*>(&f.bytes[0]), f.width, f.height, 1,
                                       LayersTextures::FORMAT);
                std::string encoded = LayersTextures::encodeWeights(image, f.fileFormat, f.path);
                advance(f.bytes.size());
                f.bytes.swap(encoded);
                f.weights = false;
            }
        } catch (const std::exception& e) {
            const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
            result.failures.push_back(ogre ? ogre->getDescription() : e.what());
            continue;
        }
        if (batch.add(f.path, f.bytes.data(), f.bytes.size(), SafeFile::KEEP_BACKUP, f.aside) && !f.aside.empty())
            result.keptAside.push_back(f.aside);
        advance(f.bytes.size());
    }
    for (const std::string& problem : batch.failures())
        result.failures.push_back(problem);
    if (result.failures.empty()) {
        try {
            if (!batch.commit())
                result.failures = batch.failures();
        } catch (const std::exception& e) {
            result.failures.push_back(e.what());
            result.partlyReplaced = true;
        }
    }
    result.saved = result.failures.empty();
    if (!result.saved)
        result.keptAside.clear();
    if (progress)
        progress->store(1);
    return result;
}

void WorldSave::report(const Copy& copy, const Result& result)
{
    if (!result.saved) {
        for (const std::string& failure : result.failures)
            logLine("Save failed: " + failure);
        if (!result.partlyReplaced)
            logLine("Save failed: nothing was replaced");
        return;
    }
    partial.clear();
    // What the files hold now: the world as it was copied (edits since stay unsaved).
    if (copy.groundWritten)
        world->groundLayersSaved(copy.ground);
    if (copy.moreWritten)
        world->moreLayersSaved();
    for (const std::string& aside : result.keptAside)
        logLine("World: the file read only in part at start-up was kept as " + aside + "; its backup is the last good save");
    logLine("World: saved " + copy.savedNames);
}

WorldSave::Result WorldSave::save()
{
    Result result;
    finish(result);
    std::unique_ptr<Copy> copy = plan();
    prefault(*copy);
    fill(*copy);
    result = write(*copy, folder() + "/" + JOURNAL, nullptr);
    report(*copy, result);
    return result;
}

bool WorldSave::start(std::function<void()> onCopied)
{
    if (job)
        return false;
    job.reset(new Job);
    job->copy = plan();
    job->onCopied = std::move(onCopied);
    progressShown = 0;
    Job* running = job.get();
    running->thread = std::thread([running] {
        prefault(*running->copy);
        running->done = true;
    });
    return true;
}

bool WorldSave::busy() const { return bool(job); }

bool WorldSave::copied() const { return job && job->copied; }

float WorldSave::progress() const { return job ? progressShown.load() : 1.0f; }

void WorldSave::copyAndWrite()
{
    Job* running = job.get();
    running->thread.join();
    fill(*running->copy);
    running->copied = true;
    running->done = false;
    if (running->onCopied)
        running->onCopied();
    const std::string journal = folder() + "/" + JOURNAL;
    running->thread = std::thread([running, journal, this] {
        running->result = write(*running->copy, journal, &progressShown);
        running->done = true;
    });
}

bool WorldSave::collect(Result& result)
{
    if (!job || !job->done)
        return false;
    // The buffers are ready: the world is copied in this frame and written on the thread.
    if (!job->copied) {
        copyAndWrite();
        return false;
    }
    return finish(result);
}

bool WorldSave::finish(Result& result)
{
    if (!job)
        return false;
    if (!job->copied) {
        // Quitting or saving again before the copy was taken: it is taken now.
        while (!job->done)
            std::this_thread::yield();
        copyAndWrite();
    }
    if (job->thread.joinable())
        job->thread.join();
    result = job->result;
    report(*job->copy, result);
    job.reset();
    return true;
}
