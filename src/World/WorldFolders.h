#pragma once

#include <functional>
#include <string>

/** Moving between world folders: making a new world with the world tool, copying what belongs
    to a world besides the files a save writes (its own images, its ground layers' file, its
    settings) into another folder for "Save as...", and carrying the render settings over to a
    world that has none. */
class WorldFolders {
public:
    // The world tool beside the editor (worldtool in a build, world-editor-tool installed).
    static std::string toolPath();
    // Runs `tool new folder --size WxH --height H` and waits: "" or the tool's message.
    static std::string make(const std::string& tool, const std::string& folder, long width, long height, long ground);
    // Prepares `target` for "Save as...": it must be missing, empty or hold no world; its
    // Media/ is made and gets the files of `source`/Media that a save does not write (the
    // world's own images, layers.cfg), without autosaves, backups and damaged files; `settings`
    // names files of `source` to copy beside Media/ (editor.cfg, ogre.cfg). "" or what failed.
    static std::string prepareCopy(const std::string& source, const std::string& target, bool withSettings);
    // Copies ogre.cfg and editor.cfg from `from` into `to` where `to` has none.
    static void carrySettings(const std::string& from, const std::string& to);
    // "Save as...": prepares `target` (prepareCopy), makes it the current folder (the world's
    // Media/ is found relative to it) and saves with `save`. When that fails, the current folder
    // is `world` again and a folder made here is removed. "" or what failed.
    static std::string saveAs(const std::string& world, const std::string& target, bool withSettings,
                              const std::function<bool()>& save);
};
