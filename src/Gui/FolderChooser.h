#pragma once

#include <functional>
#include <string>
#include <vector>

namespace MyGUI {
class Button;
class EditBox;
class Gui;
class ListBox;
class TextBox;
class Widget;
class Window;
}

namespace Gui {

/** The folder chooser of "Open world..." and "Save as..." (layout "worlds.layout", window
    "folders"): the folder typed or reached by clicking through the list, whose entries mark the
    folders that hold a world, and the recent worlds. What the chosen folder is for is the owner's
    business. */
class FolderChooser {
public:
    explicit FolderChooser(MyGUI::Gui* gui);
    ~FolderChooser();
    FolderChooser(const FolderChooser&) = delete;
    FolderChooser& operator=(const FolderChooser&) = delete;

    // Shows the window with `caption` and the OK button's `action` ("Open", "Save here") at
    // `folder`, offering `recent`; OK calls `chosen` with the folder of the path field (the window
    // stays open when `chosen` returns a problem to show, and closes when it returns "").
    void open(const std::string& caption, const std::string& action, const std::string& folder,
              const std::vector<std::string>& recent, std::function<std::string(const std::string&)> chosen);
    bool shown() const;
    void close();
    // Goes into `folder`: the path field and the list show it.
    void show(const std::string& folder);
    std::string folder() const;
    // The list's entries for `folder`: ".." (but at the root), then its folders sorted, those
    // that hold a world as "[world] <name>", others as "<name>/"; hidden folders are left out.
    static std::vector<std::string> entries(const std::string& folder);
    // As a click on entry `index` of the list / of the recent worlds, and on OK.
    void pick(std::size_t index);
    void pickRecent(std::size_t index);
    void accept();

private:
    void listClicked(MyGUI::ListBox* sender, std::size_t index);
    void recentClicked(MyGUI::ListBox* sender, std::size_t index);
    void buttonClicked(MyGUI::Widget* sender);
    void closed(MyGUI::Window* sender, const std::string& button);

    MyGUI::Gui* gui;
    MyGUI::Window* window;
    MyGUI::EditBox* path;
    MyGUI::ListBox* list;
    MyGUI::ListBox* recentList;
    MyGUI::TextBox* problem;
    MyGUI::Button* ok;
    MyGUI::Button* cancel;
    std::vector<std::string> recent;
    std::function<std::string(const std::string&)> onChosen;
};

} // namespace Gui
