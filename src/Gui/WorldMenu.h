#pragma once

#include "NewWorldWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MyGUI {
class Gui;
class Widget;
}

namespace Gui {

class FolderChooser;
class QuestionWindow;

/** The worlds' items of the menu bar: "New world...", "Open world...", "Save" and "Save as...".
    Leaving a world with unsaved edits asks "Save", "Discard" or "Cancel" first. What each step
    does to the editor (saving, going to another world, making one) is the owner's, through
    `Actions`. */
class WorldMenu {
public:
    struct Actions {
        std::function<bool()> unsaved;
        // "Save": true when the world was saved.
        std::function<bool()> save;
        // The unsaved edits are given up.
        std::function<void()> discard;
        // Goes on in world folder `folder` (one that holds a world).
        std::function<void(const std::string& folder)> open;
        // Writes the whole world into `folder` and goes on there: "" or what failed.
        std::function<std::string(const std::string& folder)> saveAs;
        // Makes a new world: "" or what failed.
        std::function<std::string(const NewWorldWindow::Request&)> make;
        // The recent worlds, newest first.
        std::function<std::vector<std::string>()> recent;
    };

    // `world` is the folder of the world open now.
    WorldMenu(MyGUI::Gui* gui, QuestionWindow* question, Actions actions, std::string world);
    ~WorldMenu();
    WorldMenu(const WorldMenu&) = delete;
    WorldMenu& operator=(const WorldMenu&) = delete;

    void newWorld();
    void openWorld();
    void save();
    void saveAs();
    // Runs `then` once the unsaved edits are saved or discarded (at once when there are none);
    // "Cancel" and a failed save run nothing.
    void leave(std::function<void()> then);
    void setWorld(const std::string& folder) { world = folder; }

    FolderChooser& folders() { return *chooser; }
    NewWorldWindow& newWindow() { return *maker; }

private:
    void clicked(MyGUI::Widget* sender);

    MyGUI::Gui* gui;
    QuestionWindow* question;
    Actions actions;
    std::string world;
    std::unique_ptr<FolderChooser> chooser;
    std::unique_ptr<NewWorldWindow> maker;
    std::vector<MyGUI::Widget*> items;
};

} // namespace Gui
