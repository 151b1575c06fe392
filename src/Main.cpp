#include "TutorialApplication.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <spawn.h>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    bool askRenderSettings = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--render-settings") {
            askRenderSettings = true;
        } else {
            std::cerr << "editor: unknown argument \"" << arg << "\"\nusage: editor [--render-settings]\n"
                      << "  --render-settings  show the rendering settings dialog (it comes by itself on a first start)"
                      << std::endl;
            return 2;
        }
    }
    int status = 0;
    {
        TutorialApplication app;
        app.mAskRenderSettings = askRenderSettings;
        try {
            app.go();
        } catch (const Ogre::Exception& e) {
            reportFatal(e.getFullDescription());
            status = 1;
        } catch (const std::exception& e) {
            // GUI and input libraries report their failures as standard exceptions.
            reportFatal(e.what());
            status = 1;
        }
    }
    return status;
}
