#pragma once

#include <string>
#include <vector>

/** Where the editor finds its own media and keeps what belongs to the user: the world folder it
    opens (which holds Media/), the folder of the render settings and editor.cfg, and that of the
    logs. Run from its build folder (./run, the tests) everything but the media is the world
    folder, as it always was; installed (PREFIX/bin beside PREFIX/share/world-editor), the
    settings go to $XDG_CONFIG_HOME/world-editor, the logs to $XDG_STATE_HOME/world-editor, and
    with no world given it opens $XDG_DATA_HOME/world-editor/worlds/default, made from the
    installed media on first use. */
class ProgramFolders {
public:
    // The program's name in the user's folders ("world-editor").
    static const char* const NAME;

    // Each holds engine/, gui/, world/, objects/, otherobjects/ and seed/ (the checkout's media
    // and what the build generated, or the installed copy).
    std::vector<std::string> media;
    // The current folder until find() says otherwise (the tests' applications run in theirs).
    std::string world = ".";
    std::string settings = ".";
    std::string logs = ".";
    bool installed = false;

    // The folders for world folder `world` (empty: the default one, the current folder in a
    // build). False, with one line for the user in `error`, when the folder is missing or holds no
    // world (no Media/ folder), or the user's folders cannot be made.
    static bool find(const std::string& world, ProgramFolders& folders, std::string& error);
    // Whether `folder` holds a world: a Media/ folder.
    static bool holdsWorld(const std::string& folder);
    // The user's folder of `kind` ("XDG_CONFIG_HOME" and so on) for the program, from the
    // environment or its default under $HOME (`fallback`, e.g. ".config").
    static std::string userFolder(const char* kind, const char* fallback);

    std::string pluginsFile() const { return settings + "/plugins.cfg"; }
    std::string resourcesFile() const { return settings + "/resources.cfg"; }
    std::string renderSettingsFile() const { return settings + "/ogre.cfg"; }
    std::string editorSettingsFile() const { return settings + "/editor.cfg"; }
    std::string engineLog() const { return logs + "/Ogre.log"; }
    std::string guiLog() const { return logs + "/MyGUI.log"; }
    // The world's name: its folder's.
    std::string worldName() const;

    // Writes plugins.cfg and resources.cfg for these media (installed: every start, into the
    // settings folder; in a build only when the world folder lacks them, as ./run writes its
    // own). Raises std::runtime_error "<path>: <reason>" when it cannot.
    void writeEngineFiles() const;
    // Copies the default world's files (media seed/) into `folder`/Media where they are missing.
    void seedWorld(const std::string& folder) const;
};
