#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AutosaveFolder.h"
#include "BlockChanges.h"
#include "World.h"

namespace Ogre {
class DotSceneLoader;
class DotSceneSaver;
class SceneManager;
}
class EditHistory;

// Keeps the unsaved edits of the world in "<Media>/.autosave/", so that a crash, a kill or a quit
// never costs more than one interval of work. When that folder cannot be written (a read-only or
// missing Media/, a full disk), the autosave goes to a folder of the user's instead, one per
// world: "$XDG_STATE_HOME/world-editor/autosave/<world>-<id>/" (by default under ~/.local/state),
// and says so once. The start-up looks in both places.
//
// An autosave holds what differs from Media/'s files, not the whole world: the blocks of heights
// and layer pixels changed since the world was read or saved ("changes-N.blocks", see
// BlockChanges), the scene file ("scene-N.xml") and the ground layers' file when it changed
// ("layers-N.cfg"). "autosave.info", written last, lists them with their sizes and names the
// Media/ files they apply to (size and time), so a recovery applies them to nothing else.
//
// The first autosave after a read or a save is written whole into ".autosave-new/" and takes the
// place of the previous one by two renames (previous to ".autosave-old/", new to ".autosave/");
// the start-up puts the previous one back when a kill fell between them. The next ones only add
// the blocks changed since the one before and a new scene file, and then replace the list: a kill
// before that leaves the previous list and its files, after it the new ones. Once the added files
// outweigh a fresh one, the autosave is written whole again. So the folder always holds one whole
// autosave or none, the frame copies only the blocks that changed, and the user's own files are
// never written. The copy is written on a background thread, which touches nothing else.
class Autosaver : public World::Listener {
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
    // With recovery chosen: the autosave's heights and layer pixels are written over those
    // loaded from Media/, and its scene file is loaded (false when not recovering: load Media/'s
    // scene). std::runtime_error when the autosave does not fit the world.
    void recoverWorld(World* world);
    bool recoverScene(Ogre::DotSceneLoader* loader, Ogre::SceneManager* sceneMgr);
    // The scene file of the autosave chosen for recovery.
    std::string recoveredSceneFile() const;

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
    // A save takes its copy of the world now (the world is in Media/ as it is now once
    // savedByUser follows); without it, savedByUser counts the world as saved as it is then.
    void saveCopied();
    // After "Save map and scene" wrote the world whole: the autosave is no longer needed.
    void savedByUser();
    // Waits for the background write in progress, if any, and reports it.
    void finish();
    // Whether an autosave is being written (its copy taken, its files not done yet).
    bool writing() const;
    // How many autosaves have taken their copy of the world so far.
    int copiesTaken() const { return copies; }

    // Called on the frame's thread: a failed autosave, or one that had to go to the user's folder
    // (once until one succeeds in Media/), and a written one.
    std::function<void(const std::string&)> onFailure;
    std::function<void()> onWritten;
    std::string lastFailure() const;
    int autosavesWritten() const;
    // The bytes the last autosave wrote, and whether it added to the previous one.
    std::size_t lastBytes() const { return lastWritten; }
    bool lastAdded() const { return lastIncremental; }

    void worldChanged(const World::Rect& samples, World::Data what) override;

private:
    struct Snapshot;
    struct Job;
    // The autosave on disk that the next one may add to: its folder (empty: none), the number of
    // its last files, its files of blocks in order, its scene and ground layers' files, and the
    // change count it holds up to.
    struct Chain {
        std::string folder;
        int index = 0;
        std::vector<AutosaveFolder::Listed> changes;
        std::string scene, ground, instances;
        long long bytes = 0;
        std::uint64_t mark = 0;
    };

    // What a write did: where the autosave went (empty: nowhere), and what failed on the way.
    struct Outcome {
        std::string folder;
        std::string problem;
    };

    // Whether the next autosave adds to the chain, and the change count its blocks start after.
    bool adds() const;
    std::uint64_t since() const;
    // The world copied into `copy`'s buffers (made by prepare) or new ones.
    std::unique_ptr<Snapshot> snapshot(std::unique_ptr<Snapshot> copy = nullptr);
    // Starts making the buffers of the next copy on the thread; once they are made, the world is
    // copied into them and the write starts.
    void prepare();
    void copyPrepared();
    // What Media/'s heightmap and layer images are now: the list's "base" lines.
    std::string baseLines() const;
    // Writes to the first folder, else to the second; the folder not written loses its older
    // autosave. Runs on any thread.
    static Outcome writeSomewhere(const std::string& first, const std::string& second, Snapshot& copy);
    // Checks one autosave folder (an interrupted replacement is repaired first).
    Found inspectFolder(const std::string& current);
    void start(std::unique_ptr<Snapshot> copy);
    void collect();
    void report(const Outcome& outcome, const Snapshot& copy);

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
    // Changes counted (each notice of the world's), and the count Media/'s files hold up to.
    std::uint64_t changes = 0;
    std::uint64_t savedMark = 0;
    std::uint64_t copiedMark = 0;
    bool saveCopiedSeen = false;
    BlockChanges blocks;
    Chain chain;
    std::string base;
    std::size_t lastWritten = 0;
    int copies = 0;
    bool lastIncremental = false;
    std::unique_ptr<Job> job;
    std::thread worker;
};
