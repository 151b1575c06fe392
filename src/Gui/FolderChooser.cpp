/*
 * Lets the user walk the folder tree in a window and hands the chosen folder to a callback. open()
 * stores the callback and lists the starting folder; a click in the list goes through pick() to
 * show(), which rewrites both the path field and the list. The path field is the one record of the
 * current folder: pick() and accept() read it back through folder(). The string the callback
 * returns decides whether accept() closes the window or shows a problem.
 */
#include "FolderChooser.h"

#include "ProgramFolders.h"
#include "WindowPlacing.h"

#include <MyGUI.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Gui {

namespace {

// entries() writes this prefix and pick() tells worlds by it, so both must use the same text.
const char* const WORLD_MARK = "[world] ";

} // namespace

FolderChooser::FolderChooser(MyGUI::Gui* gui) : gui(gui)
{
    // With false, findWidget() gives null instead of throwing, so the layout is loaded only when
    // its window is not there yet.
    if (!gui->findWidget<MyGUI::Window>("folders", false))
        MyGUI::LayoutManager::getInstance().loadLayout("worlds.layout");
    window = gui->findWidget<MyGUI::Window>("folders");
    path = gui->findWidget<MyGUI::EditBox>("folders/path");
    list = gui->findWidget<MyGUI::ListBox>("folders/list");
    recentList = gui->findWidget<MyGUI::ListBox>("folders/recent");
    problem = gui->findWidget<MyGUI::TextBox>("folders/problem");
    ok = gui->findWidget<MyGUI::Button>("folders/ok");
    cancel = gui->findWidget<MyGUI::Button>("folders/cancel");
    list->eventListChangePosition += MyGUI::newDelegate(this, &FolderChooser::listClicked);
    recentList->eventListChangePosition += MyGUI::newDelegate(this, &FolderChooser::recentClicked);
    ok->eventMouseButtonClick += MyGUI::newDelegate(this, &FolderChooser::buttonClicked);
    cancel->eventMouseButtonClick += MyGUI::newDelegate(this, &FolderChooser::buttonClicked);
    window->eventWindowButtonPressed += MyGUI::newDelegate(this, &FolderChooser::closed);
}

FolderChooser::~FolderChooser()
{
    // The widgets belong to the layout, which may be gone with the GUI already.
    if (MyGUI::Gui::getInstancePtr() != gui || gui->findWidget<MyGUI::Widget>("folders", false) != window)
        return;
    list->eventListChangePosition -= MyGUI::newDelegate(this, &FolderChooser::listClicked);
    recentList->eventListChangePosition -= MyGUI::newDelegate(this, &FolderChooser::recentClicked);
    ok->eventMouseButtonClick -= MyGUI::newDelegate(this, &FolderChooser::buttonClicked);
    cancel->eventMouseButtonClick -= MyGUI::newDelegate(this, &FolderChooser::buttonClicked);
    window->eventWindowButtonPressed -= MyGUI::newDelegate(this, &FolderChooser::closed);
}

std::vector<std::string> FolderChooser::entries(const std::string& folder)
{
    std::vector<std::string> names, shown;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code kind;
        // An entry that cannot be examined counts as no folder and is left out; a link to a folder
        // is followed and listed.
        if (name.empty() || name[0] == '.' || !entry.is_directory(kind))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // "/home/a" has the relative part "home/a" and gets ".."; "/" has none. It is added after the
    // sort, so it stays on top.
    if (fs::path(folder).has_relative_path())
        shown.push_back("..");
    for (const std::string& name : names)
        shown.push_back(ProgramFolders::holdsWorld(folder + "/" + name) ? WORLD_MARK + name : name + "/");
    return shown;
}

void FolderChooser::open(const std::string& caption, const std::string& action, const std::string& folder,
                         const std::vector<std::string>& worlds, std::function<std::string(const std::string&)> chosen)
{
    window->setCaption(caption);
    ok->setCaption(action);
    onChosen = std::move(chosen);
    recent = worlds;
    recentList->removeAllItems();
    for (const std::string& world : recent)
        recentList->addItem(world);
    problem->setCaption("");
    show(folder);
    WindowPlacing::showCentred(window);
}

bool FolderChooser::shown() const { return window->getVisible(); }

void FolderChooser::close()
{
    window->setVisible(false);
    // Without a callback accept() does nothing until the next open(), and whatever the callback
    // captured is let go.
    onChosen = nullptr;
}

void FolderChooser::show(const std::string& folder)
{
    std::error_code error;
    // The path is made absolute so that ".." can climb from it: "/home/a/../b" becomes "/home/b".
    // The weak form also takes a path whose last parts do not exist yet.
    const fs::path full = fs::weakly_canonical(fs::absolute(folder, error), error);
    // setOnlyText() takes the text literally, so a '#' in a folder name is not read as a MyGUI
    // colour tag; folder() reads it back with getOnlyText().
    path->setOnlyText(full.string());
    list->removeAllItems();
    for (const std::string& entry : entries(full.string()))
        list->addItem(entry);
}

std::string FolderChooser::folder() const { return path->getOnlyText().asUTF8(); }

void FolderChooser::pick(std::size_t index)
{
    if (index >= list->getItemCount())
        return;
    std::string name = list->getItemNameAt(index).asUTF8();
    if (name == "..") {
        show(fs::path(folder()).parent_path().string());
        return;
    }
    // rfind() from position 0 matches only at the start of the name. Such a row has no trailing
    // '/', so it must be handled before the pop_back() below.
    if (name.rfind(WORLD_MARK, 0) == 0) {
        // A world: chosen by the path field (OK opens it), not gone into.
        path->setOnlyText((fs::path(folder()) / name.substr(std::string(WORLD_MARK).size())).string());
        return;
    }
    name.pop_back(); // the '/'
    show((fs::path(folder()) / name).string());
}

void FolderChooser::pickRecent(std::size_t index)
{
    // The path comes from the stored copy, whose order is that of the rows, not from the row's
    // text.
    if (index < recent.size())
        path->setOnlyText(recent[index]);
}

void FolderChooser::accept()
{
    if (!shown() || !onChosen)
        return;
    // The callback runs while the window is still open; close() must wait for its return, since it
    // clears the very function being called.
    const std::string why = onChosen(folder());
    if (why.empty())
        close();
    else
        problem->setCaption(why);
}

void FolderChooser::listClicked(MyGUI::ListBox*, std::size_t index)
{
    if (index != MyGUI::ITEM_NONE)
        pick(index);
}

void FolderChooser::recentClicked(MyGUI::ListBox*, std::size_t index)
{
    if (index != MyGUI::ITEM_NONE)
        pickRecent(index);
}

void FolderChooser::buttonClicked(MyGUI::Widget* sender)
{
    if (sender == ok)
        accept();
    else
        close();
}

void FolderChooser::closed(MyGUI::Window*, const std::string&) { close(); }

} // namespace Gui
