#pragma once

#include <functional>
#include <string>

namespace MyGUI {
class Button;
class EditBox;
class Gui;
class TextBox;
class Widget;
class Window;
}

namespace Gui {

/** The window of "New world..." (layout "worlds.layout", window "newworld"): the new world's
    folder, its size in samples ("1000x1000") and its flat height. "Create" hands them to the
    owner, who makes the world; what cannot be used is shown in the window. */
class NewWorldWindow {
public:
    // What the user asks for.
    struct Request {
        std::string folder;
        long width = 1000, height = 1000;
        long ground = 0;
    };

    explicit NewWorldWindow(MyGUI::Gui* gui);
    ~NewWorldWindow();
    NewWorldWindow(const NewWorldWindow&) = delete;
    NewWorldWindow& operator=(const NewWorldWindow&) = delete;

    // Shows the window with `folder` proposed; "Create" calls `create` with a request whose
    // fields parse (else says what is wrong), and the window closes when `create` returns "" and
    // shows what it returns otherwise.
    void open(const std::string& folder, std::function<std::string(const Request&)> create);
    bool shown() const;
    void close();
    // Reads the fields; false with what is wrong in `why`.
    bool read(Request& request, std::string& why) const;
    // As a click on "Create".
    void accept();
    void set(const std::string& folder, const std::string& size, const std::string& height);
    std::string problemText() const;

private:
    void buttonClicked(MyGUI::Widget* sender);
    void closed(MyGUI::Window* sender, const std::string& button);

    MyGUI::Gui* gui;
    MyGUI::Window* window;
    MyGUI::EditBox* folder;
    MyGUI::EditBox* size;
    MyGUI::EditBox* height;
    MyGUI::TextBox* problem;
    MyGUI::Button* create;
    MyGUI::Button* cancel;
    std::function<std::string(const Request&)> onCreate;
};

} // namespace Gui
