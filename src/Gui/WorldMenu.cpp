/*
 * Carries out the menu's New, Open, Save and Save as through functions the owner supplies in
 * `actions`. New and Open both go through leave(), which lets the user save, discard or stay
 * before another world is opened. The folder windows take callbacks that return text: the reason
 * when a folder is refused, empty when it was accepted. Much of the work thus runs after the menu
 * method has returned, so this object and its `actions` must still exist then.
 */
#include "WorldMenu.h"

#include "FolderChooser.h"
#include "ProgramFolders.h"
#include "QuestionWindow.h"

#include <MyGUI.h>

#include <filesystem>

namespace Gui {

namespace {

// The constructor fills `items` in this order, and the destructor pairs the two by index.
const char* const ITEMS[] = {"pop/new", "pop/open", "pop/save", "pop/saveas"};

} // namespace

WorldMenu::WorldMenu(MyGUI::Gui* gui, QuestionWindow* question, Actions actions, std::string world)
    : gui(gui), question(question), actions(std::move(actions)), world(std::move(world)),
      chooser(new FolderChooser(gui)), maker(new NewWorldWindow(gui))
{
    for (const char* name : ITEMS) {
        MyGUI::Widget* item = gui->findWidget<MyGUI::Widget>(name);
        item->eventMouseButtonClick += MyGUI::newDelegate(this, &WorldMenu::clicked);
        items.push_back(item);
    }
}

WorldMenu::~WorldMenu()
{
    if (MyGUI::Gui::getInstancePtr() != gui)
        return;
    // Each item is looked up again and compared before its pointer is used, since the menu's
    // widgets may be gone while the GUI still exists.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (gui->findWidget<MyGUI::Widget>(ITEMS[i], false) == items[i])
            items[i]->eventMouseButtonClick -= MyGUI::newDelegate(this, &WorldMenu::clicked);
}

void WorldMenu::clicked(MyGUI::Widget* sender)
{
    const std::string& name = sender->getName();
    if (name == "pop/new")
        newWorld();
    else if (name == "pop/open")
        openWorld();
    else if (name == "pop/save")
        save();
    else if (name == "pop/saveas")
        saveAs();
}

// `then` runs at once when nothing is unsaved, otherwise only after the answer; the lambda keeps a
// copy because this call has returned by then.
void WorldMenu::leave(std::function<void()> then)
{
    if (!actions.unsaved || !actions.unsaved())
        return then();
    question->ask("Unsaved edits", "The world has edits that are not saved.\nSave them before leaving it?",
                  {"Save", "Discard", "Cancel"}, [this, then](std::size_t answer) {
                      // A save that fails does not run `then`, so the world stays open with its
                      // edits. Cancel, answer 2, matches neither branch and does nothing.
                      if (answer == 0 && actions.save && actions.save())
                          then();
                      else if (answer == 1) {
                          if (actions.discard)
                              actions.discard();
                          then();
                      }
                  });
}

void WorldMenu::newWorld()
{
    // The new folder is suggested beside the present world: for "/worlds/one" it is
    // "/worlds/new-world".
    const std::filesystem::path here(world);
    maker->open((here.parent_path() / "new-world").string(), [this](const NewWorldWindow::Request& request) {
        // The world is made before leave() asks, so a Cancel there keeps the present world open
        // while the new one stays on disk.
        const std::string why = actions.make ? actions.make(request) : std::string("cannot make worlds");
        if (!why.empty())
            return why;
        std::error_code error;
        // The error_code form reports a failure without throwing. The path is made absolute and
        // tidied: "a/../b" under "/w" becomes "/w/b".
        const std::string made = std::filesystem::absolute(request.folder, error).lexically_normal().string();
        leave([this, made] { actions.open(made); });
        return std::string();
    });
}

void WorldMenu::openWorld()
{
    const std::vector<std::string> recent = actions.recent ? actions.recent() : std::vector<std::string>();
    chooser->open("Open world", "Open", std::filesystem::path(world).parent_path().string(), recent,
                  [this](const std::string& folder) {
                      // Checked before leave(), so nobody is asked about unsaved edits for a
                      // folder that cannot be opened.
                      if (!ProgramFolders::holdsWorld(folder))
                          return folder + " holds no world (no Media/ folder).";
                      leave([this, folder] { actions.open(folder); });
                      return std::string();
                  });
}

void WorldMenu::save()
{
    if (actions.save)
        actions.save();
}

void WorldMenu::saveAs()
{
    const std::vector<std::string> recent = actions.recent ? actions.recent() : std::vector<std::string>();
    // The action's own text goes back to the chooser unchanged, so a failed save can give its
    // reason there.
    chooser->open("Save world as (type a new folder's name)", "Save here", std::filesystem::path(world).parent_path().string(),
                  recent, [this](const std::string& folder) { return actions.saveAs ? actions.saveAs(folder) : std::string(); });
}

} // namespace Gui
