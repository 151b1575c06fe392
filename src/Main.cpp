#include "ProgramFolders.h"
#include "RecentWorlds.h"
#include "TutorialApplication.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const CAPTION = "An exception has occured!";
// The title of the message window, so that a user (and a test) can tell it among others.
const char* const WINDOW_TITLE = "World editor: start-up failed";

// Where there is a display, the message also gets a small window of its own: a user who started
// the editor from a desktop menu has no console. xmessage (X11 utilities) is started without a
// shell, the text as one argument, and left to the user: the editor does not wait for it.
void showWindow(const std::string& text)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    // xmessage does not wrap: lines are broken at the last space before 90 characters.
    std::string message = std::string(CAPTION) + "\n\n";
    size_t column = 0, lastSpace = std::string::npos;
    for (char c : text) {
        message += c;
        if (c == '\n') {
            column = 0;
            lastSpace = std::string::npos;
            continue;
        }
        if (c == ' ')
            lastSpace = message.size() - 1;
        if (++column > 90 && lastSpace != std::string::npos) {
            message[lastSpace] = '\n';
            column = message.size() - 1 - lastSpace;
            lastSpace = std::string::npos;
        }
    }
    const char* argv[] = {"xmessage", "-title", WINDOW_TITLE, "-center", "-buttons", "OK:0", "-default", "OK",
                          message.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xmessage", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        std::cerr << "(xmessage could not be started to show this in a window)" << std::endl;
}

// The fatal-error message: caption, then the full description, on standard error.
void reportFatal(const std::string& description)
{
    std::cerr << CAPTION << "\n" << description << std::endl;
    showWindow(description);
}

const char* const USAGE =
    "usage: world-editor [--render-settings] [WORLD_DIR]\n"
    "       world-editor --help | --version\n"
    "\n"
    "Opens the world in WORLD_DIR: a folder holding Media/ with the heightmap (mapa.bin), the\n"
    "layer images (terrain.png, terrain2.png for layers 5-8), the ground layers (layers.cfg) and\n"
    "the scene (scene.xml). Saves write there, keeping each file replaced as <name>.bak.\n"
    "\n"
    "  --render-settings  show the rendering settings dialog (it comes by itself on a first start)\n"
    "  --help             print this and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Run from its build folder, the editor keeps its render settings (ogre.cfg), editor.cfg and\n"
    "logs (Ogre.log, MyGUI.log) in the world folder, and opens the current folder without\n"
    "WORLD_DIR. Installed, they go to $XDG_CONFIG_HOME/world-editor/ (ogre.cfg, editor.cfg) and\n"
    "$XDG_STATE_HOME/world-editor/ (logs), and without WORLD_DIR it opens\n"
    "$XDG_DATA_HOME/world-editor/worlds/default. Autosaves go to Media/.autosave/ in the world,\n"
    "or to $XDG_STATE_HOME/world-editor/autosave/ when Media/ cannot be written. Recent worlds\n"
    "are kept in $XDG_CONFIG_HOME/world-editor/recent-worlds.\n";

// A malformed command line: one line on standard error, status 2, no window.
int usageError(const std::string& what)
{
    std::cerr << "world-editor: " << what << " (world-editor --help for the usage)" << std::endl;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool askRenderSettings = false;
    std::string world;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << USAGE;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "world-editor " << EDITOR_VERSION << std::endl;
            return 0;
        }
        if (arg == "--render-settings")
            askRenderSettings = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return usageError("unknown option \"" + arg + "\"");
        else if (!world.empty())
            return usageError("one world folder at a time (\"" + world + "\" and \"" + arg + "\")");
        else
            world = arg;
    }
    ProgramFolders folders;
    std::string problem;
    if (!ProgramFolders::find(world, folders, problem))
        return usageError(problem);
    if (::chdir(folders.world.c_str()) != 0)
        return usageError(folders.world + ": cannot open the folder (" + std::strerror(errno) + ")");
    // "Open world..." offers it among the recent ones from now on.
    RecentWorlds::add(RecentWorlds::userFile(), folders.world);
    int status = 0;
    std::string next;
    {
        TutorialApplication app;
        app.mAskRenderSettings = askRenderSettings;
        app.mFolders = folders;
        try {
            folders.writeEngineFiles();
            app.go();
            next = app.mNextWorld;
        } catch (const Ogre::Exception& e) {
            reportFatal(e.getFullDescription());
            status = 1;
        } catch (const std::exception& e) {
            // GUI and input libraries report their failures as standard exceptions.
            reportFatal(e.what());
            status = 1;
        }
    }
    if (status == 0 && !next.empty()) {
        // Another world was chosen: the editor starts again on it, as from the command line.
        std::vector<char*> again = {argv[0], const_cast<char*>(next.c_str()), nullptr};
        ::execv("/proc/self/exe", again.data());
        std::cerr << "world-editor: cannot start again on " << next << " (" << std::strerror(errno) << ")" << std::endl;
        return 1;
    }
    return status;
}
