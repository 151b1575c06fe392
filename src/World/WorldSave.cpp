#include "WorldSave.h"

#include "DotSceneSaver.h"
#include "LayersTextures.h"
#include "World.h"
#include "Terrain.h"
#include "SafeFile.h"
#include "WorldFile.h"

#include <OgreLogManager.h>

#include <ctime>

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

WorldSave::Result WorldSave::save()
{
    Result result;
    FileBatch batch(folder() + "/" + JOURNAL);
    // The bytes of one file, or why there are none.
    auto add = [&](const std::string& name, const void* data, size_t size) {
        const std::string path = WorldFile::savePath(name, "General");
        std::string aside;
        const bool unusable = damaged(name) || (name == World::MORE_LAYERS_FILE && !world->loadProblems().empty());
        if (unusable && SafeFile::exists(path))
            aside = asideName(path);
        if (batch.add(path, data, size, SafeFile::KEEP_BACKUP, aside) && !aside.empty())
            result.keptAside.push_back(aside);
    };
    auto failed = [&](const std::exception& e) {
        const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
        result.failures.push_back(ogre ? ogre->getDescription() : e.what());
    };

    Terrain* terrain = world->terrain();
    add(terrain->name, terrain->getTerrainDataPtr(), 2 * size_t(terrain->w) * size_t(terrain->h));
    try {
        LayersTextures* layers = world->layers();
        const std::string png = layers->fileBytes(WorldFile::savePath(layers->name, "General"));
        add(layers->name, png.data(), png.size());
    } catch (const std::exception& e) {
        failed(e);
    }
    // The weights of layers 5 to 8 when the world has them (a world of four layers or fewer
    // never had the file, and stays without it).
    std::string morePng;
    try {
        if (world->savesMoreLayers()) {
            LayersTextures* more = world->moreLayers();
            morePng = more->fileBytes(WorldFile::savePath(more->name, "General"));
            add(more->name, morePng.data(), morePng.size());
        }
    } catch (const std::exception& e) {
        failed(e);
    }
    try {
        if (!scene)
            throw std::runtime_error(WorldFile::savePath(SCENE_FILE, "General") + ": there is no scene to save");
        const std::string xml = scene->sceneToXML();
        add(SCENE_FILE, xml.data(), xml.size());
    } catch (const std::exception& e) {
        failed(e);
    }
    // The ground layers' file only when they were changed: a world without the file stays
    // without it, and a file as the user wrote it keeps its comments.
    std::string groundText;
    if (world->groundLayersChanged()) {
        groundText = world->groundLayers().text();
        add(GroundLayers::FILE_NAME, groundText.data(), groundText.size());
    }
    for (const std::string& problem : batch.failures())
        result.failures.push_back(problem);

    if (result.failures.empty()) {
        try {
            if (!batch.commit())
                result.failures = batch.failures();
        } catch (const std::exception& e) {
            failed(e);
            result.partlyReplaced = true;
        }
    }
    if (!result.failures.empty()) {
        result.keptAside.clear();
        for (const std::string& failure : result.failures)
            logLine("Save failed: " + failure);
        if (!result.partlyReplaced)
            logLine("Save failed: nothing was replaced");
        return result;
    }
    result.saved = true;
    partial.clear();
    if (!groundText.empty())
        world->groundLayersSaved();
    if (!morePng.empty())
        world->moreLayersSaved();
    for (const std::string& aside : result.keptAside)
        logLine("World: the file read only in part at start-up was kept as " + aside + "; its backup is the last good save");
    logLine("World: saved " + WorldFile::savePath(terrain->name, "General") + ", " +
            WorldFile::savePath(world->layers()->name, "General") +
            (morePng.empty() ? "" : ", " + WorldFile::savePath(world->moreLayers()->name, "General")) + " and " +
            WorldFile::savePath(SCENE_FILE, "General"));
    return result;
}
