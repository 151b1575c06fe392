#pragma once

#include "FileBatch.h"

#include <set>
#include <string>
#include <vector>

class World;

namespace Ogre {
class DotSceneSaver;
}

/** "Save map and scene": the heightmap, the layer image and the scene file written as one save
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

    // Marks a world file (by its name, "scene.xml") as read only in part.
    void readInPart(const std::string& name);
    bool damaged(const std::string& name) const;

    Result save();

    // The folder the world is saved to (the first folder of the resource group "General").
    static std::string folder();
    // At start-up, before the world is read: completes a save that a kill interrupted between two
    // of its renames (see FileBatch).
    static FileBatch::Completion finishInterrupted();
    // "<path>.damaged-<date and time>", not taken yet.
    static std::string asideName(const std::string& path);

private:
    World* world;
    Ogre::DotSceneSaver* scene;
    std::set<std::string> partial;
};
