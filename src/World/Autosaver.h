#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class World;

namespace Ogre {
class DotSceneLoader;
class DotSceneSaver;
class SceneManager;
}
class EditHistory;

// Keeps a copy of the unsaved world in "<Media>/.autosave/" (heightmap, layer image and scene
// file in their own formats, and "autosave.info", written last, listing them), so that a crash,
// a kill or a quit never costs more than one interval of work. When that folder cannot be
// written (a read-only or missing Media/, a full disk), the autosave goes to a folder of the
// user's instead, one per world: "$XDG_STATE_HOME/world-editor/autosave/<world>-<id>/" (by
// default under ~/.local/state), and says so once. The start-up looks in both places.
//
// The world is copied in the frame (heights, layer pixels, the scene document as text) and the
// copy is encoded and written on a background thread, which touches nothing else. A new
// autosave is written whole into ".autosave-new/" and then takes the place of the previous one
// by two renames (previous to ".autosave-old/", new to ".autosave/"); the start-up puts the
// previous one back when a kill fell between them. So the folder always holds one whole autosave
// or none, and the user's own files are never written.
class Autosaver {
public:
    static const char* const FOLDER;
    static const char* const INFO;

    // What the start-up finds in the autosave folder.
    struct Found {
        enum State { NONE, UNUSABLE, OLDER, OFFERED };
        State state = NONE;
        // UNUSABLE: why; OLDER: which file of Media/ is newer.
        std::string reason;
        std::time_t written = 0;
        // The folder of the autosave found (Media/.autosave or the user's folder).
        std::string folder;
    };

    // `media` is the folder the world is saved to. The user's folder for this world comes from
    // `stateHome` (empty: $XDG_STATE_HOME, else ~/.local/state).
    Autosaver(const std::string& media, double intervalSeconds, const std::string& stateHome = std::string());
    // Waits for a write in progress.
    ~Autosaver();
    Autosaver(const Autosaver&) = delete;
    Autosaver& operator=(const Autosaver&) = delete;

    // The autosaver of the world's folder with the interval of the settings file `settingsPath`
    // (written with the defaults when missing); the settings' problems go to the log.
    static Autosaver* fromSettings(const std::string& settingsPath);
    // The folder of the world's save ("Media"), from the resource group "General".
    static std::string mediaFolder();
    // Where autosaves go: Media/.autosave, and the user's folder when that cannot be written.
    std::string folder() const;
    std::string fallbackFolder() const;
    // The folder the last autosave went to (empty before the first).
    std::string lastFolder() const;
    double interval() const;

    // Start-up, before the world is loaded: what the two folders hold (an interrupted replacement
    // is repaired first). A whole autosave newer than every file of Media/ is OFFERED; of two,
    // the newer.
    Found inspect();
    // The answers to the offered autosave: load it instead of Media/, or remove it.
    void chooseRecover();
    void discard();
    bool recovering() const;
    // With recovery chosen: the autosave's heights and layer pixels replace those loaded from
    // Media/, and its scene file is loaded (false when not recovering: load Media/'s scene).
    void recoverWorld(World* world);
    bool recoverScene(Ogre::DotSceneLoader* loader, Ogre::SceneManager* sceneMgr);

    // The world to copy and the history that tells whether it has unsaved edits. A recovered
    // world counts as unsaved until the user saves it.
    void attach(World* world, Ogre::DotSceneSaver* saver, EditHistory* history);
    // Once per frame: an autosave one interval after the first unsaved edit that the last
    // autosave does not hold; collects a finished background write.
    void tick(double seconds);
    // Copies the world and writes it before returning; false when the write failed in both places.
    bool writeNow();
    // On quitting: writes an autosave when there are unsaved edits it would not otherwise keep.
    // False when there were such edits and no autosave could be written: quitting loses them.
    bool quit();
    // After "Save map and scene" wrote the world whole: the autosave is no longer needed.
    void savedByUser();
    // Waits for the background write in progress, if any, and reports it.
    void finish();
    // Whether an autosave is being written (its copy taken, its files not done yet).
    bool writing() const;

    // Called on the frame's thread: a failed autosave, or one that had to go to the user's folder
    // (once until one succeeds in Media/), and a written one.
    std::function<void(const std::string&)> onFailure;
    std::function<void()> onWritten;
    std::string lastFailure() const;
    int autosavesWritten() const;

private:
    struct Snapshot;
    struct Job;

    // What a write did: where the autosave went (empty: nowhere), and what failed on the way.
    struct Outcome {
        std::string folder;
        std::string problem;
    };

    // The world copied into `copy`'s buffers (made by prepare) or new ones.
    std::unique_ptr<Snapshot> snapshot(std::unique_ptr<Snapshot> copy = nullptr);
    // Starts making the buffers of the next copy on the thread; once they are made, the world is
    // copied into them and the write starts.
    void prepare();
    void copyPrepared();
    // Writes the copy as the new autosave in `current`; "" or what failed. Runs on any thread.
    static std::string write(const std::string& current, Snapshot& copy);
    // Writes to the first folder, else to the second; the folder not written loses its older
    // autosave. Runs on any thread.
    static Outcome writeSomewhere(const std::string& first, const std::string& second, Snapshot& copy);
    // Checks one autosave folder (an interrupted replacement is repaired first).
    Found inspectFolder(const std::string& current);
    void start(std::unique_ptr<Snapshot> copy);
    void collect();
    void report(const Outcome& outcome, std::uint64_t revision);

    std::string media;
    std::string fallback;
    // The autosave chosen for recovery, and the folder the last autosave went to.
    std::string recoverFrom;
    std::string last;
    double seconds;
    bool recover;
    World* world;
    Ogre::DotSceneSaver* saver;
    EditHistory* history;
    double elapsed;
    // The history revision the autosave folder holds; none yet.
    bool haveWritten;
    std::uint64_t writtenRevision;
    std::string failure;
    int written;
    std::unique_ptr<Job> job;
    std::thread worker;
};
