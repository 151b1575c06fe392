#include "WorldSave.h"

#include "DotSceneSaver.h"
#include "FrozenWorld.h"
#include "InstanceFile.h"
#include "LayersTextures.h"
#include "PngWriter.h"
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

// What one save writes: the world frozen in the frame (its heights and layer images read on the
// save's thread, blocks kept aside only where the user edits meanwhile) and the small files'
// bytes, so that the files can be encoded and written on another thread.
struct WorldSave::Copy {
    struct File {
        std::string name, path, aside;
        // A small file's bytes, or the frozen image the file is made of (heights, a layer image).
        std::string bytes;
        bool frozen = false;
        BlockChanges::Image image = BlockChanges::HEIGHTS;
        Ogre::PixelFormat fileFormat = Ogre::PF_UNKNOWN;
    };
    std::vector<File> files;
    std::unique_ptr<FrozenWorld> world;
    std::vector<std::string> failures;
    // What the world is marked with once the files are whole.
    bool groundWritten = false;
    GroundLayers ground;
    bool moreWritten = false;
    bool instancesWritten = false;
    unsigned long instancesRevision = 0;
    std::string savedNames;
};

struct WorldSave::Job {
    std::unique_ptr<Copy> copy;
    Result result;
    std::thread thread;
    // The files are written (or the save failed).
    std::atomic<bool> done{false};
};

WorldSave::~WorldSave()
{
    Result ignored;
    finish(ignored);
}

std::unique_ptr<WorldSave::Copy> WorldSave::freeze()
{
    std::unique_ptr<Copy> copy(new Copy);
    auto file = [&](const std::string& name) -> Copy::File& {
        Copy::File f;
        f.name = name;
        f.path = WorldFile::savePath(name, "General");
        // A file read only in part at start-up is kept aside instead of becoming the backup.
        const bool unusable = damaged(name) || (name == World::MORE_LAYERS_FILE && !world->loadProblems().empty()) ||
                              (name == InstanceFile::FILE_NAME && !world->instancesProblem().empty());
        if (unusable && SafeFile::exists(f.path))
            f.aside = asideName(f.path);
        copy->files.push_back(std::move(f));
        return copy->files.back();
    };
    auto frozen = [&](const std::string& name, BlockChanges::Image image, Ogre::PixelFormat format) {
        Copy::File& f = file(name);
        f.frozen = true;
        f.image = image;
        f.fileFormat = format;
    };
    Terrain* terrain = world->terrain();
    frozen(terrain->name, BlockChanges::HEIGHTS, Ogre::PF_UNKNOWN);
    frozen(world->layers()->name, BlockChanges::LAYERS, world->layers()->fileFormat);
    // The weights of layers 5 to 8 when the world has them (a world of four layers or fewer
    // never had the file, and stays without it).
    copy->moreWritten = world->savesMoreLayers();
    if (copy->moreWritten)
        frozen(world->makeMoreLayers()->name, BlockChanges::MORE_LAYERS, world->moreLayers()->fileFormat);
    Copy::File& sceneFile = file(SCENE_FILE);
    try {
        if (!scene)
            throw std::runtime_error(sceneFile.path + ": there is no scene to save");
        sceneFile.bytes = scene->sceneToXML();
    } catch (const std::exception& e) {
        const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
        copy->failures.push_back(ogre ? ogre->getDescription() : e.what());
    }
    // The ground layers' file only when they were changed: a world without the file stays
    // without it, and a file as the user wrote it keeps its comments.
    copy->groundWritten = world->groundLayersChanged();
    if (copy->groundWritten) {
        copy->ground = world->groundLayers();
        file(GroundLayers::FILE_NAME).bytes = copy->ground.text();
    }
    // The instances' file once the world has instances or had the file (a world that never had
    // any stays without it).
    const std::string instancesPath = WorldFile::savePath(InstanceFile::FILE_NAME, "General");
    copy->instancesWritten = !world->instances().empty() || SafeFile::exists(instancesPath);
    if (copy->instancesWritten) {
        copy->instancesRevision = world->instances().revision();
        file(InstanceFile::FILE_NAME).bytes = InstanceFile::bytes(world->instances());
    }
    copy->savedNames = WorldFile::savePath(terrain->name, "General") + ", " +
                       WorldFile::savePath(world->layers()->name, "General") +
                       (copy->moreWritten ? ", " + WorldFile::savePath(world->moreLayers()->name, "General") : "") +
                       (copy->instancesWritten ? ", " + instancesPath : "") + " and " +
                       WorldFile::savePath(SCENE_FILE, "General");
    copy->world.reset(new FrozenWorld(*world, copy->moreWritten));
    return copy;
}

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

WorldSave::Result WorldSave::write(Copy& copy, const std::string& journal, std::atomic<float>* progress)
{
    Result result;
    result.failures = copy.failures;
    FileBatch batch(journal);
    FrozenWorld& frozen = *copy.world;
    const long w = frozen.width(), h = frozen.height();
    // Rows to go: the heights once, each layer image once to look for alpha and once to encode.
    double total = 0, done = 0;
    for (const Copy::File& f : copy.files)
        total += !f.frozen ? 0 : f.image == BlockChanges::HEIGHTS ? 0.3 * h : 1.2 * h;
    auto advance = [&](double rows) {
        done += rows;
        if (progress && total > 0)
            progress->store(0.95f * float(done / total));
    };
    std::vector<unsigned char> line(std::size_t(w) * 4);
    for (Copy::File& f : copy.files) {
        SafeFile::Producer produce;
        if (!f.frozen) {
            produce = [&f](const std::function<void(const void*, std::size_t)>& out) { out(f.bytes.data(), f.bytes.size()); };
        } else if (f.image == BlockChanges::HEIGHTS) {
            produce = [&](const std::function<void(const void*, std::size_t)>& out) {
                // Rows gathered into pieces of about a megabyte, one write each.
                const long rows = std::max(1L, (1L << 20) / (2 * w));
                std::vector<unsigned char> piece(std::size_t(rows) * std::size_t(w) * 2);
                for (long y = 0; y < h; y += rows) {
                    const long count = std::min(rows, h - y);
                    for (long r = 0; r < count; ++r)
                        frozen.row(BlockChanges::HEIGHTS, y + r, piece.data() + std::size_t(r) * std::size_t(w) * 2);
                    out(piece.data(), std::size_t(count) * std::size_t(w) * 2);
                    advance(0.3 * double(count));
                }
            };
        } else {
            // The format the file is written in: its own while it holds the weights whole.
            Ogre::PixelFormat format = LayersTextures::savedFormat(false, f.fileFormat);
            if (format != LayersTextures::savedFormat(true, f.fileFormat)) {
                bool alpha = false;
                for (long y = 0; y < h && !alpha; ++y) {
                    frozen.peek(f.image, y, line.data());
                    for (long x = 0; x < w && !alpha; ++x)
                        alpha = line[std::size_t(x) * 4 + 3] != 0;
                }
                format = LayersTextures::savedFormat(alpha, f.fileFormat);
            }
            advance(0.2 * h);
            const int channels = Ogre::PixelUtil::hasAlpha(format) ? 4 : 3;
            if (endsWith(f.path, ".png")) {
                produce = [&, channels](const std::function<void(const void*, std::size_t)>& out) {
                    PngWriter::write(std::uint32_t(w), std::uint32_t(h), channels, [&](std::uint32_t y, unsigned char* row) {
                        frozen.row(f.image, long(y), line.data());
                        if (channels == 4)
                            std::memcpy(row, line.data(), std::size_t(w) * 4);
                        else
                            for (long x = 0; x < w; ++x)
                                std::memcpy(row + std::size_t(x) * 3, &line[std::size_t(x) * 4], 3);
                        advance(1);
                    }, out);
                };
            } else {
                // Another format: the engine's codec encodes the whole picture.
                produce = [&, format](const std::function<void(const void*, std::size_t)>& out) {
                    Ogre::Image weights(LayersTextures::FORMAT, Ogre::uint32(w), Ogre::uint32(h));
                    for (long y = 0; y < h; ++y)
                        frozen.row(f.image, y, weights.getData() + std::size_t(y) * std::size_t(w) * 4);
                    Ogre::Image file(format, Ogre::uint32(w), Ogre::uint32(h));
                    Ogre::PixelUtil::bulkPixelConversion(weights.getPixelBox(), file.getPixelBox());
                    const std::string bytes = LayersTextures::encode(file, f.path);
                    out(bytes.data(), bytes.size());
                    advance(h);
                };
            }
        }
        try {
            if (batch.add(f.path, produce, SafeFile::KEEP_BACKUP, f.aside) && !f.aside.empty())
                result.keptAside.push_back(f.aside);
        } catch (const std::exception& e) {
            const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
            result.failures.push_back(ogre ? ogre->getDescription() : e.what());
        }
    }
    for (const std::string& problem : batch.failures())
        result.failures.push_back(problem);
    // A change the save was not told of beforehand may have torn what it read.
    if (frozen.torn())
        result.failures.push_back(WorldFile::savePath("mapa.bin", "General") +
                                  ": the world changed while the save read it, in a way it could not keep apart; "
                                  "save again");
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
    if (copy.instancesWritten)
        world->instancesSaved(copy.instancesRevision);
    for (const std::string& aside : result.keptAside)
        logLine("World: the file read only in part at start-up was kept as " + aside + "; its backup is the last good save");
    logLine("World: saved " + copy.savedNames);
}

WorldSave::Result WorldSave::save()
{
    Result result;
    finish(result);
    std::unique_ptr<Copy> copy = freeze();
    result = write(*copy, folder() + "/" + JOURNAL, nullptr);
    report(*copy, result);
    return result;
}

bool WorldSave::start(std::function<void()> onCopied)
{
    if (job)
        return false;
    job.reset(new Job);
    // The world as it is now is what the files will hold.
    job->copy = freeze();
    progressShown = 0;
    if (onCopied)
        onCopied();
    Job* running = job.get();
    const std::string journal = folder() + "/" + JOURNAL;
    running->thread = std::thread([running, journal, this] {
        running->result = write(*running->copy, journal, &progressShown);
        running->done = true;
    });
    return true;
}

bool WorldSave::busy() const { return bool(job); }

bool WorldSave::copied() const { return bool(job); }

float WorldSave::progress() const { return job ? progressShown.load() : 1.0f; }

bool WorldSave::collect(Result& result)
{
    if (!job || !job->done)
        return false;
    return finish(result);
}

bool WorldSave::finish(Result& result)
{
    if (!job)
        return false;
    if (job->thread.joinable())
        job->thread.join();
    result = job->result;
    report(*job->copy, result);
    job.reset();
    return true;
}
