/*
 * Asks what to do with a found autosave, asks before a quit that loses edits, and shows autosave
 * failures in a corner notice. The start-up question blocks: offer() runs its own frame loop until
 * a click sets `chosen`, then tells the autosaver the answer. The quit question and the notice do
 * not block; they work through callbacks while the editor's normal frames go on. All the widgets
 * come from one layout, which the constructor loads before looking them up.
 */
#include "RecoverWindow.h"

#include "Autosaver.h"
#include "WindowPlacing.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <MyGUI.h>
#include <OIS.h>
#include <Ogre.h>

#include <ctime>

namespace Gui {

namespace {

// While the question is open, the keyboard and mouse go to the GUI alone: the editor behind it
// is not there yet.
class GuiOnlyInput : public OIS::MouseListener, public OIS::KeyListener {
public:
    bool mouseMoved(const OIS::MouseEvent& arg) override
    {
        MyGUI::InputManager::getInstance().injectMouseMove(arg.state.X.abs, arg.state.Y.abs, arg.state.Z.abs);
        // Returning true lets OIS go on delivering the events still buffered; false would end that
        // round.
        return true;
    }
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override
    {
        // The cast works because OIS and MyGUI both number the left, right and middle buttons 0, 1
        // and 2.
        MyGUI::InputManager::getInstance().injectMousePress(arg.state.X.abs, arg.state.Y.abs, MyGUI::MouseButton::Enum(id));
        return true;
    }
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override
    {
        MyGUI::InputManager::getInstance().injectMouseRelease(arg.state.X.abs, arg.state.Y.abs, MyGUI::MouseButton::Enum(id));
        return true;
    }
    // Keys are swallowed, not passed on, so the question can only be answered with the mouse.
    bool keyPressed(const OIS::KeyEvent&) override { return true; }
    bool keyReleased(const OIS::KeyEvent&) override { return true; }
};

// Breaks a text at the first space after `width` characters of a line (the labels do not wrap).
std::string wrapLines(const std::string& text, size_t width)
{
    std::string wrapped;
    size_t column = 0;
    for (char c : text) {
        // The break replaces the space, and a word is never split, so a line can run past `width`.
        // With width 5, "autosave failed now" becomes three lines: the count is 8 at the first
        // space and 6 at the second. The count is in bytes, so a UTF-8 character outside ASCII
        // counts more than once.
        if (c == ' ' && column > width) {
            wrapped += '\n';
            column = 0;
            continue;
        }
        wrapped += c;
        // A break already in the text starts a new line for the count too.
        column = c == '\n' ? 0 : column + 1;
    }
    return wrapped;
}

} // namespace

RecoverWindow::RecoverWindow(MyGUI::Gui* gui) : gui(gui), chosen(NONE)
{
    MyGUI::LayoutManager::getInstance().loadLayout("recover.layout");
    window = gui->findWidget<MyGUI::Window>("recover");
    message = gui->findWidget<MyGUI::TextBox>("recover/text");
    notice = gui->findWidget<MyGUI::TextBox>("autosave/notice");
    for (const char* name : {"recover/recover", "recover/discard"})
        gui->findWidget<MyGUI::Button>(name)->eventMouseButtonClick += MyGUI::newDelegate(this, &RecoverWindow::clicked);
    quitWindow = gui->findWidget<MyGUI::Window>("quit");
    quitMessage = gui->findWidget<MyGUI::TextBox>("quit/text");
    for (const char* name : {"quit/anyway", "quit/cancel"})
        gui->findWidget<MyGUI::Button>(name)->eventMouseButtonClick += MyGUI::newDelegate(this, &RecoverWindow::quitClicked);
}

void RecoverWindow::askQuit(const std::string& why)
{
    quitMessage->setCaption("The unsaved edits could not be kept in an autosave:\n" + wrapLines(why, 60) +
                            "\n\nQuit anyway: quit and lose them.\nCancel: go back to the editor (save elsewhere or free space).");
    WindowPlacing::showCentred(quitWindow);
}

bool RecoverWindow::askingQuit() const { return quitWindow->getVisible(); }

std::string RecoverWindow::quitText() const { return quitMessage->getCaption().asUTF8(); }

void RecoverWindow::quitClicked(MyGUI::Widget* sender)
{
    // Closed before the callback, so askingQuit() is already false when it runs.
    quitWindow->setVisible(false);
    if (sender->getName() == "quit/anyway" && onQuitAnyway)
        onQuitAnyway();
}

std::string RecoverWindow::describe(std::time_t written, std::time_t now, const std::string& folder)
{
    char when[64];
    std::tm local;
    localtime_r(&written, &local);
    std::strftime(when, sizeof when, "%H:%M:%S on %d %b %Y", &local);
    // A write time later than `now`, as after the clock was set back, counts as 0 minutes. The
    // division drops the rest: 119 seconds are "1 minute ago", 7199 seconds "119 minutes ago" and
    // 7200 seconds "2 hours ago", so a single hour never needs a wording of its own.
    const long minutes = long(now > written ? now - written : 0) / 60;
    std::string ago = minutes < 1 ? "less than a minute ago"
                      : minutes < 120 ? std::to_string(minutes) + (minutes == 1 ? " minute ago" : " minutes ago")
                                      : std::to_string(minutes / 60) + " hours ago";
    return "The editor keeps unsaved edits in " + folder + ".\nThe last autosave was written at\n" +
           std::string(when) + " (" + ago + "),\nafter the world in Media/ was saved.\n\n"
           "Recover: open the autosave (save to keep it).\nDiscard: delete it and open Media/ as it is.";
}

void RecoverWindow::ask(std::time_t written, std::time_t now, const std::string& folder)
{
    // offer() waits for this to change, so an answer left from an earlier question would end its
    // loop at once.
    chosen = NONE;
    message->setCaption(describe(written, now, folder));
    WindowPlacing::showCentred(window);
    MyGUI::PointerManager::getInstance().setVisible(true);
}

RecoverWindow::Answer RecoverWindow::answer() const { return chosen; }

bool RecoverWindow::asking() const { return window->getVisible(); }

std::string RecoverWindow::text() const { return message->getCaption().asUTF8(); }

// Setting `chosen` is what ends the loop in offer(); this runs inside that loop, from the mouse
// capture.
void RecoverWindow::clicked(MyGUI::Widget* sender)
{
    chosen = sender->getName() == "recover/recover" ? RECOVER : DISCARD;
    window->setVisible(false);
}

bool RecoverWindow::offer(Autosaver& autosaver, Ogre::Root* root, Ogre::RenderWindow* renderWindow, OIS::Mouse* mouse,
                          OIS::Keyboard* keyboard)
{
    // With nothing to offer, start-up goes on without a window: true means "carry on", not
    // "recovered".
    const Autosaver::Found found = autosaver.inspect();
    if (found.state != Autosaver::Found::OFFERED)
        return true;
    Ogre::LogManager::getSingleton().logMessage("Autosave: offering " + found.folder + " (Recover or Discard)");
    // Media/'s own autosave by its short name; the user's folder in full.
    ask(found.written, std::time(nullptr), found.folder == autosaver.folder() ? std::string("Media/.autosave/") : found.folder + "/");

    // The load screen shares the top layer and would take the clicks meant for the window.
    MyGUI::Widget* cover = gui->findWidgetT("loading", false);
    // The cover may be missing, and it may not have taken the mouse before; its own setting is
    // kept so that exactly that is put back.
    const bool coverTookMouse = cover && cover->getNeedMouseFocus();
    if (cover)
        cover->setNeedMouseFocus(false);

    GuiOnlyInput relay;
    // The relay lives only as long as this call, so the devices must get their former listeners
    // back before the function returns to a running editor.
    OIS::MouseListener* editorMouse = mouse->getEventCallback();
    OIS::KeyListener* editorKeys = keyboard->getEventCallback();
    mouse->setEventCallback(&relay);
    keyboard->setEventCallback(&relay);
    while (chosen == NONE) {
        // The pump comes first because it delivers the window's close event, and the check after
        // it must see that before the devices are read or a frame is drawn. The captures then send
        // the buffered clicks through the relay to the GUI, where clicked() may set the answer;
        // one more frame is drawn before the loop ends.
        OgreBites::WindowEventUtilities::messagePump();
        // Closing the window quits; the application has already let go of the devices.
        if (renderWindow->isClosed())
            return false;
        keyboard->capture();
        mouse->capture();
        root->renderOneFrame();
    }
    mouse->setEventCallback(editorMouse);
    keyboard->setEventCallback(editorKeys);
    if (cover)
        cover->setNeedMouseFocus(coverTookMouse);

    // The answer is carried out here and not in clicked(), so the autosaver does its work after
    // the loop, with the editor's input back in place.
    if (chosen == RECOVER)
        autosaver.chooseRecover();
    else
        autosaver.discard();
    return true;
}

void RecoverWindow::follow(Autosaver& autosaver)
{
    // Both callbacks capture this object, so it must live as long as the autosaver may call them.
    autosaver.onFailure = [this](const std::string& failure) { showNotice(failure); };
    autosaver.onWritten = [this] { hideNotice(); };
}

void RecoverWindow::showNotice(const std::string& failure)
{
    // The place is worked out at each showing, so it fits the view's present size. In a view of
    // 1280 x 720, a notice of 400 x 60 goes to 870, 650, which leaves 10 pixels to both edges.
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    notice->setCoord(view.width - notice->getWidth() - 10, view.height - notice->getHeight() - 10, notice->getWidth(),
                     notice->getHeight());
    notice->setCaption(wrapLines(failure, 70));
    notice->setVisible(true);
}

void RecoverWindow::hideNotice() { notice->setVisible(false); }

bool RecoverWindow::noticeShown() const { return notice->getVisible(); }

std::string RecoverWindow::noticeText() const { return notice->getCaption().asUTF8(); }

} // namespace Gui
