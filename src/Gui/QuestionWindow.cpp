/*
 * Puts a question on widgets loaded once from a layout and reports the choice through a callback.
 * ask() fills and shows the window; a click, the window's own title button and cancel() all end in
 * answer(), which hides it and passes on the index. Whether a question is open is read from the
 * window's visibility, so there is no second flag to keep in step.
 */
#include "QuestionWindow.h"

#include "WindowPlacing.h"

#include <MyGUI.h>

#include <algorithm>

namespace Gui {

QuestionWindow::QuestionWindow(MyGUI::Gui* gui) : gui(gui)
{
    MyGUI::LayoutManager::getInstance().loadLayout("question.layout");
    window = gui->findWidget<MyGUI::Window>("question");
    message = gui->findWidget<MyGUI::TextBox>("question/text");
    // The layout counts its buttons from 1, the indexes here from 0: buttons[0] is
    // "question/answer1".
    for (std::size_t i = 0; i < MAX_ANSWERS; ++i) {
        buttons[i] = gui->findWidget<MyGUI::Button>("question/answer" + std::to_string(i + 1));
        buttons[i]->eventMouseButtonClick += MyGUI::newDelegate(this, &QuestionWindow::clicked);
    }
    window->eventWindowButtonPressed += MyGUI::newDelegate(this, &QuestionWindow::closed);
}

QuestionWindow::~QuestionWindow()
{
    // The widgets belong to the layout, which may be gone with the GUI already.
    if (MyGUI::Gui::getInstancePtr() != gui || gui->findWidget<MyGUI::Widget>("question", false) != window)
        return;
    // The delegates hold a plain pointer to this object, so a layout that outlives it must not
    // keep them.
    for (MyGUI::Button* button : buttons)
        button->eventMouseButtonClick -= MyGUI::newDelegate(this, &QuestionWindow::clicked);
    window->eventWindowButtonPressed -= MyGUI::newDelegate(this, &QuestionWindow::closed);
}

void QuestionWindow::closed(MyGUI::Window*, const std::string&) { cancel(); }

void QuestionWindow::ask(const std::string& caption, const std::string& text, const std::vector<std::string>& answers,
                         std::function<void(std::size_t)> answered)
{
    shownAnswers = std::min(answers.size(), MAX_ANSWERS);
    onAnswer = std::move(answered);
    window->setCaption(caption);
    message->setCaption(text);
    // The buttons shown stand side by side in the middle.
    const int width = buttons[0]->getWidth(), gap = 8;
    // Three buttons 100 wide give a row of 3 * 100 + 2 * 8 = 316; in a client area 400 wide they
    // start at 42, 150 and 258.
    const int row = int(shownAnswers) * width + (int(shownAnswers) - 1) * gap;
    const int left = (window->getClientCoord().width - row) / 2;
    for (std::size_t i = 0; i < MAX_ANSWERS; ++i) {
        buttons[i]->setVisible(i < shownAnswers);
        if (i < shownAnswers) {
            buttons[i]->setCaption(answers[i]);
            buttons[i]->setPosition(left + int(i) * (width + gap), buttons[i]->getTop());
        }
    }
    WindowPlacing::showCentred(window);
}

bool QuestionWindow::asking() const { return window->getVisible(); }

void QuestionWindow::cancel()
{
    if (asking() && shownAnswers > 0)
        answer(shownAnswers - 1);
}

std::string QuestionWindow::text() const { return message->getCaption().asUTF8(); }

std::vector<std::string> QuestionWindow::answers() const
{
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < shownAnswers; ++i)
        shown.push_back(buttons[i]->getCaption().asUTF8());
    return shown;
}

void QuestionWindow::answer(std::size_t index)
{
    if (!asking() || index >= shownAnswers)
        return;
    // Hidden before the callback runs, since hiding afterwards would also close a question the
    // callback had just asked.
    window->setVisible(false);
    // The callback may ask the next question.
    std::function<void(std::size_t)> answered = std::move(onAnswer);
    // Cleared before the call for the same reason: a nested ask() stores its own callback here,
    // which must survive.
    onAnswer = nullptr;
    if (answered)
        answered(index);
}

void QuestionWindow::clicked(MyGUI::Widget* sender)
{
    for (std::size_t i = 0; i < shownAnswers; ++i)
        if (sender == buttons[i])
            return answer(i);
}

} // namespace Gui
