/*
 * Asks for a new world's folder, size and flat height and hands them to a callback given to open.
 * A click on the create button leads through accept to read, which checks the fields, and then to
 * the callback; an error text from either one appears in the window, and an empty one closes it.
 * The callback is held only while the window is open.
 */
#include "NewWorldWindow.h"

#include "WindowPlacing.h"
#include "World.h"

#include <MyGUI.h>

#include <charconv>

namespace Gui {

namespace {

// The whole of `text` as a number from `low` to `high`.
bool readWhole(const std::string& text, long low, long high, long& value)
{
    const char* end = text.data() + text.size();
    // from_chars takes no leading spaces or plus sign and stops at the first foreign character, so
    // "1000a" fails because the end is not reached. A number too big for long sets ec. The value
    // may be written even when the limits then reject it.
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

} // namespace

NewWorldWindow::NewWorldWindow(MyGUI::Gui* gui) : gui(gui)
{
    // The layout is loaded only if its window is not there yet, so a second object does not create
    // the widgets twice.
    if (!gui->findWidget<MyGUI::Window>("newworld", false))
        MyGUI::LayoutManager::getInstance().loadLayout("worlds.layout");
    window = gui->findWidget<MyGUI::Window>("newworld");
    folder = gui->findWidget<MyGUI::EditBox>("newworld/folder");
    size = gui->findWidget<MyGUI::EditBox>("newworld/size");
    height = gui->findWidget<MyGUI::EditBox>("newworld/height");
    problem = gui->findWidget<MyGUI::TextBox>("newworld/problem");
    create = gui->findWidget<MyGUI::Button>("newworld/create");
    cancel = gui->findWidget<MyGUI::Button>("newworld/cancel");
    create->eventMouseButtonClick += MyGUI::newDelegate(this, &NewWorldWindow::buttonClicked);
    cancel->eventMouseButtonClick += MyGUI::newDelegate(this, &NewWorldWindow::buttonClicked);
    window->eventWindowButtonPressed += MyGUI::newDelegate(this, &NewWorldWindow::closed);
}

NewWorldWindow::~NewWorldWindow()
{
    // The stored gui is compared with the living instance before it is used, and the window is
    // looked up again, because the widgets may be gone by now and the delegates with them.
    if (MyGUI::Gui::getInstancePtr() != gui || gui->findWidget<MyGUI::Widget>("newworld", false) != window)
        return;
    create->eventMouseButtonClick -= MyGUI::newDelegate(this, &NewWorldWindow::buttonClicked);
    cancel->eventMouseButtonClick -= MyGUI::newDelegate(this, &NewWorldWindow::buttonClicked);
    window->eventWindowButtonPressed -= MyGUI::newDelegate(this, &NewWorldWindow::closed);
}

void NewWorldWindow::open(const std::string& proposed, std::function<std::string(const Request&)> made)
{
    onCreate = std::move(made);
    set(proposed, "1000x1000", "0");
    problem->setCaption("");
    WindowPlacing::showCentred(window);
}

bool NewWorldWindow::shown() const { return window->getVisible(); }

void NewWorldWindow::close()
{
    window->setVisible(false);
    // Dropping the callback frees what it captured and makes a later accept do nothing.
    onCreate = nullptr;
}

void NewWorldWindow::set(const std::string& f, const std::string& s, const std::string& h)
{
    folder->setOnlyText(f);
    size->setOnlyText(s);
    height->setOnlyText(h);
}

std::string NewWorldWindow::problemText() const { return problem->getCaption().asUTF8(); }

bool NewWorldWindow::read(Request& request, std::string& why) const
{
    request.folder = folder->getOnlyText().asUTF8();
    if (request.folder.empty()) {
        why = "Give the new world's folder.";
        return false;
    }
    const std::string text = size->getOnlyText().asUTF8();
    const size_t x = text.find_first_of("xX");
    const std::string limits = std::to_string(World::MIN_SIDE) + " to " + std::to_string(World::MAX_SIDE);
    // For "1000x500" the split is at index 4, giving "1000" and "500". A second x stays in the
    // right part and makes it fail, and so does an empty part. The missing x is tested first,
    // since both substrings depend on its position.
    if (x == std::string::npos || !readWhole(text.substr(0, x), World::MIN_SIDE, World::MAX_SIDE, request.width) ||
        !readWhole(text.substr(x + 1), World::MIN_SIDE, World::MAX_SIDE, request.height)) {
        why = "The size is WIDTHxHEIGHT in samples, each " + limits + " (1000x1000).";
        return false;
    }
    // These limits are those of a signed 16-bit number. On failure the request may already hold
    // the fields read before.
    if (!readWhole(height->getOnlyText().asUTF8(), -32768, 32767, request.ground)) {
        why = "The flat height is a whole number from -32768 to 32767.";
        return false;
    }
    return true;
}

void NewWorldWindow::accept()
{
    if (!shown() || !onCreate)
        return;
    Request request;
    std::string why;
    if (read(request, why))
        why = onCreate(request);
    // An empty text means success for both read and the callback. Closing waits until the callback
    // has returned, because close destroys the function object.
    if (why.empty())
        close();
    else
        problem->setCaption(why);
}

void NewWorldWindow::buttonClicked(MyGUI::Widget* sender)
{
    if (sender == create)
        accept();
    else
        close();
}

void NewWorldWindow::closed(MyGUI::Window*, const std::string&) { close(); }

} // namespace Gui
