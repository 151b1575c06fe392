#pragma once

#include <ctime>
#include <functional>
#include <string>

class Autosaver;

namespace MyGUI {
class Gui;
class Widget;
class Window;
class TextBox;
}
namespace OIS {
class Keyboard;
class Mouse;
}
namespace Ogre {
class RenderWindow;
class Root;
}

namespace Gui {

// The autosave's part of the GUI (layout "recover.layout"): at start-up the window that offers
// an autosave with unsaved edits ("Recover" or "Discard"; nothing is decided without the user),
// later the notice in the view's bottom right corner when an autosave fails, and the question
// when quitting would lose edits that no autosave could keep ("Quit anyway" or "Cancel").
class RecoverWindow {
public:
    enum Answer { NONE, RECOVER, DISCARD };

    explicit RecoverWindow(MyGUI::Gui* gui);

    // Start-up, before the world is loaded: asks about an autosave the autosaver finds and
    // carries out the answer; the editor's frames are drawn and its input read meanwhile.
    // False when the render window was closed instead of answering (the autosave is kept).
    bool offer(Autosaver& autosaver, Ogre::Root* root, Ogre::RenderWindow* window, OIS::Mouse* mouse,
               OIS::Keyboard* keyboard);

    // The question about an autosave in `folder` written at `written` (the time now is `now`).
    void ask(std::time_t written, std::time_t now, const std::string& folder = "Media/.autosave/");
    Answer answer() const;
    bool asking() const;
    std::string text() const;
    static std::string describe(std::time_t written, std::time_t now, const std::string& folder);

    // The quit question, with why the edits cannot be kept; "Quit anyway" calls onQuitAnyway,
    // "Cancel" only closes the window.
    void askQuit(const std::string& why);
    bool askingQuit() const;
    std::string quitText() const;
    std::function<void()> onQuitAnyway;

    // Shows the autosaver's failures in the corner until an autosave succeeds again.
    void follow(Autosaver& autosaver);
    void showNotice(const std::string& failure);
    void hideNotice();
    bool noticeShown() const;
    std::string noticeText() const;

private:
    void clicked(MyGUI::Widget* sender);
    void quitClicked(MyGUI::Widget* sender);

    MyGUI::Gui* gui;
    MyGUI::Window* window;
    MyGUI::TextBox* message;
    MyGUI::TextBox* notice;
    MyGUI::Window* quitWindow;
    MyGUI::TextBox* quitMessage;
    Answer chosen;
};

} // namespace Gui
