/*
 * Keeps unsaved edits on disk by writing the blocks of the world that changed since the last save,
 * with the scene and other small data. World notifications stamp changed blocks with a growing
 * counter, and a chain record remembers which stamps the autosave on disk already holds. The
 * frame's tick drives one background job at a time in two stages: a thread makes the buffer, the
 * frame copies the world into it, and a second thread writes the copy. At start-up, the folders
 * are inspected before recovery or discarding is chosen, and the recovered world is then attached.
 * A user's save moves the baseline and removes the autosaves.
 */
#include "Autosaver.h"

#include "InstanceFile.h"

#include "AutosaveFolder.h"
#include "DotSceneLoader.h"
#include "DotSceneSaver.h"
#include "EditHistory.h"
#include "EditorSettings.h"
#include "InstanceFile.h"
#include "LayersTextures.h"
#include "SafeFile.h"
#include "World.h"
#include "Terrain.h"
#include "WorldFile.h"

#include <OgreLogManager.h>
#include <OgreStringConverter.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

const char* const Autosaver::FOLDER = ".autosave";
const char* const Autosaver::INFO = AutosaveFolder::INFO;

namespace {

// Before the engine's log manager exists, messages are dropped.
void logLine(const std::string& message)
{
    if (Ogre::LogManager::getSingletonPtr())
        Ogre::LogManager::getSingleton().logMessage(message);
}

// The user's autosave folder of the world whose save folder is `media`: named after the world's
// folder, with a hash of its full path so that two worlds of one name keep apart.
std::string userFolder(const std::string& media, const std::string& stateHome)
{
    // The folder passed in wins, then XDG_STATE_HOME if it is an absolute path, then
    // ".local/state" under HOME, and under /tmp when HOME is unset or empty.
    std::string home = stateHome;
    if (home.empty()) {
        const char* state = std::getenv("XDG_STATE_HOME");
        const char* user = std::getenv("HOME");
        if (state && state[0] == '/')
            home = state;
        else
            home = std::string(user && user[0] ? user : "/tmp") + "/.local/state";
    }
    // Resolving links makes different routes to one folder give the same name. Resolving fails for
    // a path that does not exist; a relative one is then completed with the working directory.
    char resolved[PATH_MAX];
    std::string world = ::realpath(media.c_str(), resolved) ? std::string(resolved) : media;
    if (world.empty() || world[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            world = std::string(cwd) + "/" + world;
    }
    // The world is the folder that holds Media/.
    const size_t slash = world.find_last_of('/');
    // A slash at position 0 is left alone, since cutting there would leave an empty path.
    if (slash != std::string::npos && slash > 0)
        world = world.substr(0, slash);
    // Folds each byte in by xor and a multiplication that wraps at 64 bits, so a path gives the
    // same id in every run. Other numbers here would rename the folder, and autosaves already
    // written would no longer be found.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : world) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // A world in "/home/u/My World" gets the name "My_World", followed by a dash and the id's 16
    // hex digits; the 17th byte of the buffer ends the string.
    std::string name = world.substr(world.find_last_of('/') + 1);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    }
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
    return home + "/world-editor/autosave/" + (name.empty() ? std::string("world") : name) + "-" + id;
}

} // namespace

// The world's changes as they were in one frame, in plain memory that only the writing thread
// touches: what the autosave writes, and whether it adds to the chain in `folder` (else it is
// written whole).
struct Autosaver::Snapshot : AutosaveFolder::Contents {
    // The revision is the edit history's and tells whether there is anything new to write; the
    // mark is the block counter's and tells which blocks the copy covers.
    std::uint64_t revision = 0;
    std::uint64_t mark = 0;
    bool adds = false;
    std::string folder;
};

// Shared by the frame and one thread. The thread holds a raw pointer to it, so the job must stay
// alive until that thread is joined. The atomic flag is set last, after the buffers or the outcome
// are written, so the frame may read them once it sees the flag.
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

// Waits for a running thread, which still uses the job, and which std::thread requires to be
// joined before destruction. Nothing new is written here; that is the task of quit. An attached
// world must still exist, because the listener is taken off it.
Autosaver::~Autosaver()
{
    if (worker.joinable())
        worker.join();
    if (world)
        world->removeListener(this);
}

// The caller owns the returned object. An interval of 0 or less turns the timed autosave off.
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
    // The condition splits on whether the user's folder has an offer. If so, it wins when Media/
    // has none or an older one, and equal times favour Media/. If not, its finding is used just
    // when Media/ has nothing at all, so an unusable or outdated autosave in Media/ is still
    // reported.
    if (inHome.state == Found::OFFERED ? inMedia.state != Found::OFFERED || inHome.written > inMedia.written
                                       : inMedia.state == Found::NONE)
        chosen = inHome;
    recoverFrom = chosen.state == Found::OFFERED ? chosen.folder : std::string();
    return chosen;
}

// Tidies up interrupted replacements before judging the folder. The order matters: "-old" is first
// put back if the current folder is gone, and just then can a remaining "-old" be deleted as
// superseded.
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
        AutosaveFolder::remove(next);
    }
    if (SafeFile::exists(old))
        AutosaveFolder::remove(old);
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
    // The list is the last file written, so its modification time stands for the time of the whole
    // autosave.
    found.written = info.st_mtime;
    AutosaveFolder::Listing listing;
    try {
        listing = AutosaveFolder::list(current);
    } catch (const std::exception& e) {
        return unusable(e.what());
    }
    const std::string problem = AutosaveFolder::problem(current, listing);
    if (!problem.empty())
        return unusable(problem);

    // The changes apply to the Media/ files they were made against, and to no others.
    for (const std::string& base : listing.bases) {
        std::istringstream words(base);
        std::string word, name;
        words >> word >> name;
        // Size and time are compared as one text. A base of "none" also has to hold: if the file
        // has appeared since, the line differs and the autosave is not offered.
        if (AutosaveFolder::baseLine(media, name) != base) {
            found.state = Found::OLDER;
            found.reason = media + "/" + name + " changed since the autosave was written";
            logLine("Autosave: " + current + " holds changes to an earlier " + media + "/" + name +
                    "; it is not offered (delete it, or save, to be rid of it)");
            return found;
        }
    }
    // Older than the world it would replace (Media/ was changed after it was written): kept, not offered.
    for (const char* name : {"mapa.bin", "terrain.png", AutosaveFolder::WHOLE_SCENE, World::MORE_LAYERS_FILE,
                             GroundLayers::FILE_NAME, InstanceFile::FILE_NAME}) {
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
    if (listing.format >= 2)
        AutosaveFolder::removeUnlisted(current, listing);
    found.state = Found::OFFERED;
    return found;
}

// Just records the decision; recoverWorld and recoverScene act on it later. Without an offer from
// inspect, the folder in Media/ is assumed.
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
    AutosaveFolder::remove(offered);
    recoverFrom.clear();
    logLine("Autosave: discarded " + offered);
}

bool Autosaver::recovering() const { return recover; }

// For an autosave of changes, the target must already hold Media/'s world, because the files
// contain just the blocks that differ. Besides filling the world, it rebuilds the chain and the
// block marks as if this program run had written the autosave, so that the next one can add to it.
// A bad file raises an exception and may leave the world partly changed.
void Autosaver::recoverWorld(World* target)
{
    if (!recover)
        return;
    const AutosaveFolder::Listing listing = AutosaveFolder::list(recoverFrom);
    blocks.reset(target->width(), target->height());
    target->changingAll(World::HEIGHTS);
    target->changingAll(World::LAYERS);
    if (listing.format >= 2) {
        // Media/'s world with the changes applied in the order they were made.
        chain = Chain();
        chain.folder = recoverFrom;
        for (const std::string& name : listing.named(AutosaveFolder::Listing::isBlocks)) {
            try {
                // Applied with mark 1 while savedMark is 0 and chain.mark is 1: a whole autosave
                // will include these blocks, as Media/ lacks them, but an addition will not, as
                // the folder holds them already.
                blocks.apply(AutosaveFolder::read(recoverFrom + "/" + name), *target, 1);
            } catch (const std::exception& e) {
                throw std::runtime_error(recoverFrom + "/" + name + ": " + e.what());
            }
        }
        for (const AutosaveFolder::Listed& file : listing.files) {
            chain.bytes += file.size;
            if (AutosaveFolder::Listing::isBlocks(file.name))
                chain.changes.push_back(file);
            // The highest number over all the files, not just those of blocks: an addition without
            // block changes still writes a scene. With "changes-3.blocks" and "scene-5.xml" the
            // index is 5, and the next addition gets 6.
            chain.index = std::max(chain.index, AutosaveFolder::Listing::number(file.name));
        }
        chain.scene = listing.scene();
        chain.ground = listing.last(AutosaveFolder::Listing::isGround);
        chain.mark = 1;
        changes = 1;
        savedMark = 0;
        if (!chain.ground.empty())
            target->setGroundLayers(GroundLayers::load(recoverFrom + "/" + chain.ground));
        chain.instances = listing.last(AutosaveFolder::Listing::isInstances);
        if (!chain.instances.empty()) {
            const std::string path = recoverFrom + "/" + chain.instances;
            const std::string wrong = InstanceFile::parse(AutosaveFolder::read(path), target->instances());
            if (!wrong.empty())
                throw std::runtime_error(path + ": " + wrong);
        }
    } else {
        ::Terrain* terrain = target->terrain();
        const std::string heights = AutosaveFolder::read(recoverFrom + "/" + terrain->name);
        // Checked before the copy, which would otherwise run past the end of one of the two
        // buffers.
        if (heights.size() != 2 * size_t(terrain->w) * size_t(terrain->h))
            throw std::runtime_error(recoverFrom + "/" + terrain->name + ": not a heightmap of the world's size");
        std::memcpy(terrain->getTerrainDataPtr(), heights.data(), heights.size());
        LayersTextures* layers = target->layers();
        layers->load(AutosaveFolder::read(recoverFrom + "/" + layers->name));
        const std::string more = recoverFrom + "/" + World::MORE_LAYERS_FILE;
        if (SafeFile::exists(more)) {
            // Loaded into a separate object first, so that a picture of the wrong size is refused
            // before the world is given its second layer image.
            LayersTextures recovered(World::MORE_LAYERS_FILE, 1, 1);
            recovered.load(AutosaveFolder::read(more));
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
    return recoverFrom.empty() ? std::string() : recoverFrom + "/" + AutosaveFolder::list(recoverFrom).scene();
}

// False tells the caller that no recovery was chosen and the scene was not loaded here.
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
    // Reset just for a world of another size, so the marks that recoverWorld has set survive.
    // Without them, a later whole autosave would lack the recovered blocks.
    if (blocks.width() != world->width() || blocks.height() != world->height())
        blocks.reset(world->width(), world->height());
    // Records Media/'s files as they are now. If they change behind the editor's back, the
    // autosaves written with these lines will not be offered.
    base = baseLines();
    world->addListener(this);
    if (recover && history) {
        // The recovered world is not in Media/ yet, and the autosave folder already holds it.
        history->markUnsaved();
        haveWritten = true;
        writtenRevision = history->revision();
    }
}

// Each accepted notification gets a new counter value, which becomes the mark of the blocks it
// touches. Ground layers need no marks, because a snapshot takes their text whole. A change of
// layers marks both layer images, since the notification does not say which one it concerns.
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
        lines += AutosaveFolder::baseLine(media, name) + "\n";
    return lines;
}

// Decides between a small addition and a fresh start. If a whole autosave would take 10 MiB,
// additions continue while the chain holds at most 2 x 10 + 4 = 24 MiB. The constant 4 MiB keeps
// small worlds from being rewritten constantly, and the index limit bounds the number of files to
// read back.
bool Autosaver::adds() const
{
    if (chain.folder.empty() || chain.index >= 64)
        return false;
    // Written whole again once the additions outweigh a fresh autosave.
    const long long fresh = (long long)blocks.bytesSince(*world, savedMark);
    return chain.bytes <= 2 * fresh + (4LL << 20);
}

// With savedMark 5 and chain.mark 9, an addition takes blocks marked after 9, while a whole
// autosave takes those after 5, which is everything Media/ lacks.
std::uint64_t Autosaver::since() const { return adds() ? std::max(savedMark, chain.mark) : savedMark; }

void Autosaver::prepare()
{
    // The copy's buffer is made and touched on a thread: the first touch of fresh memory costs
    // the frame several times the copy itself.
    job.reset(new Job);
    job->preparing = true;
    job->copy.reset(new Snapshot);
    Job* running = job.get();
    // Measured here because the thread must not touch the world. It is a forecast: edits may
    // follow before the copy is made, so snapshot counts the blocks again.
    const size_t bytes = blocks.bytesSince(*world, since());
    worker = std::thread([running, bytes] {
        running->copy->blocks.assign(bytes, 0);
        running->done = true;
    });
}

// Must run on the thread that edits the world, so that blocks, scene and instances are of one
// moment. The prepared buffer is reused when there is one. Revision and mark are taken with the
// data, so edits made while the copy is being written still count as unwritten.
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
    // The instances whole while they differ from Media/'s (a few megabytes at most).
    copy->withInstances = world->instancesChanged();
    if (copy->withInstances)
        copy->instances = InstanceFile::bytes(world->instances());
    copy->bases = base;
    if (copy->adds) {
        copy->folder = chain.folder;
        // The next number keeps the new files apart from the listed ones. The earlier files of
        // blocks stay in use, while the scene, ground and instance files are superseded and go
        // once the new list stands.
        copy->index = chain.index + 1;
        copy->earlier = chain.changes;
        for (const std::string& name : {chain.scene, chain.ground, chain.instances})
            if (!name.empty())
                copy->replaced.push_back(name);
    }
    return copy;
}

// Uses nothing but its arguments, so it can run on the thread or directly. An empty folder in the
// outcome means nothing was written; a folder together with a problem means the first place failed
// and the second took the autosave.
Autosaver::Outcome Autosaver::writeSomewhere(const std::string& first, const std::string& second, Snapshot& copy)
{
    Outcome outcome;
    if (copy.adds) {
        // A failed addition does not try the other folder, because its blocks make sense just on
        // top of this chain. The report drops the chain and a whole autosave follows.
        outcome.problem = AutosaveFolder::add(copy.folder, copy);
        if (outcome.problem.empty())
            outcome.folder = copy.folder;
        return outcome;
    }
    outcome.problem = AutosaveFolder::writeWhole(first, copy);
    if (outcome.problem.empty()) {
        outcome.folder = first;
        // An older autosave in the user's folder would only be offered against this one.
        AutosaveFolder::remove(second);
        return outcome;
    }
    std::string problem;
    try {
        // Just the parent is created; the folder itself appears when the finished "-new" one is
        // renamed.
        AutosaveFolder::make(second.substr(0, second.find_last_of('/')));
        problem = AutosaveFolder::writeWhole(second, copy);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (problem.empty()) {
        outcome.folder = second;
        // An earlier autosave in the first folder is now out of date, and is removed so that it
        // does not compete with this one.
        AutosaveFolder::remove(first);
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
    // The paths are copied into the thread, which then reads no member of the autosaver while
    // frames go on.
    const std::string first = folder(), second = fallback;
    worker = std::thread([running, first, second] {
        // Below the frames' thread: writing must not take the CPU from drawing.
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
        running->outcome = writeSomewhere(first, second, *running->copy);
        running->done = true;
    });
}

// Joining waits if the thread is still writing; tick avoids the wait by calling this once the job
// is done, whereas finish accepts it. The job is taken out of the member before the report, so
// callbacks find no job pending.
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
        // Makes the interval count as elapsed, so the next tick with unsaved edits starts the
        // whole autosave instead of waiting another interval.
        elapsed = seconds;
        return;
    }
    std::string problem;
    if (!outcome.folder.empty()) {
        haveWritten = true;
        // The copy's revision, not the current one: edits made during the writing leave the two
        // different, and the timer runs on for them.
        writtenRevision = copy.revision;
        ++written;
        last = outcome.folder;
        lastIncremental = copy.adds;
        long long earlier = 0;
        for (const AutosaveFolder::Listed& file : copy.earlier)
            earlier += file.size;
        // The copy's total includes the earlier files of blocks, so they are taken off: a total of
        // 1500 bytes with 1000 from before means 500 written now.
        lastWritten = std::size_t(copy.bytes - earlier);
        chain.folder = outcome.folder;
        chain.index = copy.index;
        chain.changes = copy.changes;
        chain.scene = copy.sceneName;
        chain.ground = copy.groundName;
        chain.instances = copy.instancesName;
        chain.bytes = copy.bytes;
        chain.mark = copy.mark;
        logLine("Autosave: the world's changes were written to " + outcome.folder + " (" + std::to_string(lastWritten) +
                " bytes" + (copy.adds ? ", added to the previous autosave)" : ")"));
        if (outcome.problem.empty()) {
            // Forgetting the failure lets the same one be reported again if it returns after this
            // success.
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

// Passes the job from its first stage to its second. The join has to come first: it ends the
// thread that filled the buffer, and assigning a new thread to one still joinable would terminate
// the program.
void Autosaver::copyPrepared()
{
    worker.join();
    std::unique_ptr<Snapshot> copy = snapshot(std::move(job->copy));
    job.reset();
    start(std::move(copy));
}

// Called every frame, it advances the job by at most one stage. The copying frame returns at once
// and does not add its time to the interval.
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
    // Time keeps adding up while a job runs, but a second job waits for the first. With an
    // interval of 60 s, an edit made at 100 s is picked up by the first tick at or after about 160
    // s.
    if (elapsed < seconds || job)
        return;
    elapsed = 0;
    prepare();
}

bool Autosaver::writeNow()
{
    // A copy not taken yet is not needed: this one is written now.
    if (job && job->preparing) {
        // The preparing thread writes into the job's copy, so it is joined before the job is
        // freed.
        worker.join();
        job.reset();
    }
    // Two writers must not work in the same folder, so an autosave being written is completed
    // first.
    finish();
    if (!world || !saver)
        return false;
    std::unique_ptr<Snapshot> copy = snapshot();
    Outcome outcome = writeSomewhere(folder(), fallback, *copy);
    if (copy->adds && outcome.folder.empty()) {
        // The report clears the chain, which makes the second snapshot a whole one that can also
        // go to the fallback folder.
        report(outcome, *copy);
        copy = snapshot();
        outcome = writeSomewhere(folder(), fallback, *copy);
    }
    report(outcome, *copy);
    return !outcome.folder.empty();
}

// Returns true when there was nothing left to write, or when autosaving is off and the edits are
// deliberately not written. Finishing comes first, because a job under way may already hold the
// latest revision.
bool Autosaver::quit()
{
    finish();
    if (seconds <= 0 || !history || !history->unsaved() || (haveWritten && writtenRevision == history->revision()))
        return true;
    logLine("Autosave: quitting with unsaved edits; writing them to " + folder());
    return writeNow();
}

// To be called when a user's save copies the world, before savedByUser reports that save as
// complete. If the copy was made at counter 40 and edits reach 43 meanwhile, savedMark becomes 40
// and the later changes are still autosaved.
void Autosaver::saveCopied()
{
    copiedMark = changes;
    saveCopiedSeen = true;
}

void Autosaver::savedByUser()
{
    // Completed before anything is reset: its report would otherwise bring back the old chain, and
    // its thread could be writing in a folder removed below.
    finish();
    recover = false;
    haveWritten = false;
    elapsed = 0;
    recoverFrom.clear();
    // Media/ now holds the world as the save copied it; later changes stay to be autosaved.
    savedMark = saveCopiedSeen ? copiedMark : changes;
    saveCopiedSeen = false;
    // The chain's blocks were relative to the Media/ files just replaced, so the next autosave has
    // to be a whole one.
    chain = Chain();
    if (world)
        base = baseLines();
    for (const std::string& place : {folder(), fallback}) {
        if (SafeFile::exists(place)) {
            AutosaveFolder::remove(place);
            logLine("Autosave: the world was saved; removed " + place);
        }
    }
}

// Blocks the caller until the disk work is over. A job still preparing is first turned into a
// writing one, which the second step then waits for and reports.
void Autosaver::finish()
{
    // An autosave that is due is written: its copy is taken now if it was not yet.
    if (job && job->preparing)
        copyPrepared();
    if (job)
        collect();
}

// False while the buffer is being prepared, as no file is touched in that stage, and false again
// once the thread is done, even if its result has not been collected.
bool Autosaver::writing() const { return job && !job->preparing && !job->done; }

std::string Autosaver::lastFailure() const { return failure; }

int Autosaver::autosavesWritten() const { return written; }
