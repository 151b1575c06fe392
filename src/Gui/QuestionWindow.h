#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace MyGUI {
class Button;
class Gui;
class TextBox;
class Widget;
class Window;
}

namespace Gui {

/** A question the user answers with one of up to three buttons (layout "question.layout"), for
    actions that need a yes or no first: removing a ground layer, leaving a world with unsaved
    edits. One question at a time; asking another replaces the one open. */
class QuestionWindow {
public:
    static constexpr std::size_t MAX_ANSWERS = 3;

    explicit QuestionWindow(MyGUI::Gui* gui);
    ~QuestionWindow();
    QuestionWindow(const QuestionWindow&) = delete;
    QuestionWindow& operator=(const QuestionWindow&) = delete;

    // Shows `caption` and `text` with a button for each of `answers` (1 to MAX_ANSWERS, the
    // last one the answer that changes nothing, e.g. "Cancel"); a click closes the window and
    // then calls `answered` with the index of the button.
    void ask(const std::string& caption, const std::string& text, const std::vector<std::string>& answers,
             std::function<void(std::size_t)> answered);
    bool asking() const;
    // Closes the window as its last answer would (Escape).
    void cancel();
    std::string text() const;
    // The answers shown, in order.
    std::vector<std::string> answers() const;
    // As a click on answer `index` (nothing when there is no such answer or no question).
    void answer(std::size_t index);

private:
    void clicked(MyGUI::Widget* sender);
    void closed(MyGUI::Window* sender, const std::string& button);

    MyGUI::Gui* gui;
    MyGUI::Window* window;
    MyGUI::TextBox* message;
    MyGUI::Button* buttons[MAX_ANSWERS];
    std::size_t shownAnswers = 0;
    std::function<void(std::size_t)> onAnswer;
};

} // namespace Gui
