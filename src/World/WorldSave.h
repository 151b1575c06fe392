#pragma once

#include "FileBatch.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class World;

namespace Ogre {
class DotSceneSaver;
}

/** "Save map and scene": the heightmap, the layer images, the scene file and the instances written as one save
    into the folder the world is saved to (the user's Media/), all of them or none (FileBatch),
    each keeping the version it replaces as "<name>.bak".

    A file the world could read only in part at start-up (a damaged scene file) is kept aside as
    "<name>.damaged-<date>" by the save that first replaces it, and its backup is left as it is:
    the backup stays the last good save instead of becoming the damaged file. */
class WorldSave {
public:
    static const char* const SCENE_FILE;
    static const char* const JOURNAL;

    struct Result {
        bool saved = false;
        // What could not be written, one "<path>: <reason>" each; on failure nothing was replaced.
        std::vector<std::string> failures;
        // The damaged files kept aside by this save.
        std::vector<std::string> keptAside;
        // A rename failed after others were done (the next start completes the save).
        bool partlyReplaced = false;
    };

    WorldSave(World* world, Ogre::DotSceneSaver* scene);
    // Waits for a save in progress.
    ~WorldSave();
    WorldSave(const WorldSave&) = delete;
    WorldSave& operator=(const WorldSave&) = delete;

    // Marks a world file (by its name, "scene.xml") as read only in part.
    void readInPart(const std::string& name);
    bool damaged(const std::string& name) const;

    // Saves the world before returning (after a save in progress is done).
    Result save();
    // Saves in the background: the world is frozen now (`onCopied` is called before this
    // returns) and its files encoded and written on a thread, each block the user edits
    // meanwhile kept aside first, so edits made from now on are not in the files and the save
    // costs no second copy of the world. False (nothing started) while a save is running.
    bool start(std::function<void()> onCopied = nullptr);
    bool busy() const;
    // Whether the running save has taken its copy of the world (edits from then on are not in it).
    bool copied() const;
    // The running save's share done, 0 to 1 (1 when none runs).
    float progress() const;
    // In the frame: true, with the outcome in `result`, once the background save has finished
    // (its files are whole, or it failed and replaced nothing); false while it runs or when none does.
    bool collect(Result& result);
    // Waits for the background save; false when none was running.
    bool finish(Result& result);

    // The folder the world is saved to (the first folder of the resource group "General").
    static std::string folder();
    // At start-up, before the world is read: completes a save that a kill interrupted between two
    // of its renames (see FileBatch).
    static FileBatch::Completion finishInterrupted();
    // "<path>.damaged-<date and time>", not taken yet.
    static std::string asideName(const std::string& path);

private:
    struct Copy;
    struct Job;
    // In the frame: the files a save writes, the small ones' bytes, and the world frozen.
    std::unique_ptr<Copy> freeze();
    // Encodes and writes the copy as one batch; reads the frozen world and touches nothing else,
    // so it may run on any thread.
    static Result write(Copy& copy, const std::string& journal, std::atomic<float>* progress);
    // In the frame, after write: the log, and what the world and this save know to be on disk.
    void report(const Copy& copy, const Result& result);

    World* world;
    Ogre::DotSceneSaver* scene;
    std::set<std::string> partial;
    std::unique_ptr<Job> job;
    std::atomic<float> progressShown{0};
};
