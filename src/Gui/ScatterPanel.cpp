/*
 * Turns the state of the Scatter sheet's widgets into one settings value and hands it to the
 * owner. The widgets are the source: each handler ends in changed(), which reads all of them
 * again, rebuilds `current` and calls onChange. The scale fields are the exception, as text that
 * cannot be used leaves the last usable range in `current`. The template boxes are created here at
 * run time; the other widgets must exist before the panel is constructed.
 */
#include "ScatterPanel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Gui {

namespace {

const int TEMPLATES_A_ROW = 3;
const int TEMPLATE_HEIGHT = 20;

// "%g" drops trailing zeros, so 1.0 is shown as "1" and 0.5 as "0.5".
std::string shortNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

} // namespace

ScatterPanel::ScatterPanel(MyGUI::Gui* gui)
    : gui(gui),
      on(gui->findWidget<MyGUI::Button>("tb4/on")),
      templateBox(gui->findWidget<MyGUI::Widget>("tb4/templates")),
      density(gui->findWidget<MyGUI::ScrollBar>("tb4/bar/density")),
      slope(gui->findWidget<MyGUI::ScrollBar>("tb4/bar/slope")),
      turn(gui->findWidget<MyGUI::Button>("tb4/turn")),
      align(gui->findWidget<MyGUI::Button>("tb4/align")),
      scale{gui->findWidget<MyGUI::EditBox>("tb4/scale/min"), gui->findWidget<MyGUI::EditBox>("tb4/scale/max")},
      plainColour(MyGUI::Colour::Black)
{
    // Remembered so that markScale() can take the red off again; a field without a text part
    // leaves the black set above.
    if (MyGUI::ISubWidgetText* text = scale[0]->getClientWidget()->getSubWidgetText())
        plainColour = text->getTextColour();
    for (MyGUI::Button* box : {on, turn, align})
        box->eventMouseButtonClick += MyGUI::newDelegate(this, &ScatterPanel::toggled);
    for (MyGUI::ScrollBar* bar : {density, slope})
        bar->eventScrollChangePosition += MyGUI::newDelegate(this, &ScatterPanel::barMoved);
    for (MyGUI::EditBox* field : scale)
        field->eventEditTextChange += MyGUI::newDelegate(this, &ScatterPanel::scaleEdited);

    // The widgets show the defaults.
    on->setStateSelected(current.on);
    turn->setStateSelected(current.randomTurn);
    align->setStateSelected(current.alignToSlope);
    // The inverse of densityAt(): a density of 2.5 gives 25 - 1 = position 24, and densityAt(24)
    // is 2.5 again. Rounding keeps a float just under 25 from landing one step lower.
    density->setScrollPosition(size_t(std::lround(current.density * 10)) - 1);
    slope->setScrollPosition(size_t(std::lround(current.maxSlope)));
    scale[0]->setCaption(shortNumber(current.minScale));
    scale[1]->setCaption(shortNumber(current.maxScale));
    // Called by hand to fill the labels. This has to come after all the widgets are set, because
    // barMoved() ends in changed(), which would otherwise read unset widgets over the defaults.
    barMoved(density, density->getScrollPosition());
    barMoved(slope, slope->getScrollPosition());
}

ScatterPanel::~ScatterPanel()
{
    // Only the boxes made by setTemplates() are destroyed here, and only while the GUI that owns
    // them is still the current one.
    if (MyGUI::Gui::getInstancePtr() == gui)
        for (MyGUI::Button* box : templateBoxes)
            gui->destroyWidget(box);
}

void ScatterPanel::setTemplates(const std::vector<std::string>& names)
{
    for (MyGUI::Button* box : templateBoxes)
        gui->destroyWidget(box);
    templateBoxes.clear();
    const int width = templateBox->getWidth() / TEMPLATES_A_ROW;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With three a row, box 4 goes to column 1 of row 1, at x = width and y = 20.
        const MyGUI::IntCoord place(int(i % TEMPLATES_A_ROW) * width, int(i / TEMPLATES_A_ROW) * TEMPLATE_HEIGHT, width,
                                    TEMPLATE_HEIGHT);
        MyGUI::Button* box = templateBox->createWidget<MyGUI::Button>("ui.CheckBox", place, MyGUI::Align::Default,
                                                                     "tb4/template/" + names[i]);
        box->setCaption(names[i]);
        box->setStateSelected(i == 0);
        box->eventMouseButtonClick += MyGUI::newDelegate(this, &ScatterPanel::toggled);
        templateBoxes.push_back(box);
    }
    // The new choice is reported at once; an empty `names` gives an empty template list.
    changed();
}

// Position 0 gives 0.1 and position 9 gives 1.0, so the bar cannot reach a density of zero.
float ScatterPanel::densityAt(std::size_t position) { return float(position + 1) / 10.0f; }

std::string ScatterPanel::densityText(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "Density (%.1f per 100 x 100)", double(value));
    return text;
}

bool ScatterPanel::readScale(const std::string& text, float& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double read = std::strtod(begin, &end);
    while (end && *end == ' ')
        ++end;
    // Empty text leaves `end` at the start, and "1.5x" stops at the x; spaces around the number
    // are accepted. NaN needs the isfinite() test, as both range comparisons are false for it. On
    // failure `value` stays untouched, which changed() relies on.
    if (end == begin || !end || *end != '\0' || !std::isfinite(read) || read < MIN_SCALE || read > MAX_SCALE)
        return false;
    value = float(read);
    return true;
}

void ScatterPanel::toggled(MyGUI::Widget* sender)
{
    // A MyGUI button does not change its selected state on a click, so the check box is flipped
    // here.
    MyGUI::Button* box = sender->castType<MyGUI::Button>();
    box->setStateSelected(!box->getStateSelected());
    changed();
}

void ScatterPanel::barMoved(MyGUI::ScrollBar* sender, size_t position)
{
    if (sender == density)
        gui->findWidget<MyGUI::TextBox>("tb4/label/density")->setCaption(densityText(densityAt(position)));
    else
        gui->findWidget<MyGUI::TextBox>("tb4/label/slope")
            ->setCaption("Steepest slope (" + std::to_string(position) + " degrees)");
    changed();
}

void ScatterPanel::markScale(int which, bool bad)
{
    marked[which] = bad;
    scale[which]->setTextColour(bad ? MyGUI::Colour::Red : plainColour);
}

void ScatterPanel::scaleEdited(MyGUI::EditBox*) { changed(); }

void ScatterPanel::changed()
{
    current.on = on->getStateSelected();
    current.randomTurn = turn->getStateSelected();
    current.alignToSlope = align->getStateSelected();
    current.density = densityAt(density->getScrollPosition());
    current.maxSlope = float(slope->getScrollPosition());
    // A field that holds no usable scale is marked and keeps the last usable one; so are both
    // when the range runs backwards.
    float typed[2] = {current.minScale, current.maxScale};
    // `typed` starts with the last usable range, and readScale() overwrites only what it can read.
    // From 0.5 to 2, typing "abc" and "3" marks the first field and gives 0.5 to 3; typing "4" and
    // "3" marks both and keeps 0.5 to 2.
    bool usable[2];
    for (int i = 0; i < 2; ++i)
        usable[i] = readScale(scale[i]->getOnlyText(), typed[i]);
    const bool ordered = typed[0] <= typed[1];
    for (int i = 0; i < 2; ++i)
        markScale(i, !usable[i] || !ordered);
    if (ordered) {
        current.minScale = typed[0];
        current.maxScale = typed[1];
    }
    // Rebuilt in the order of the boxes, so the list follows the order of names given to
    // setTemplates().
    current.templates.clear();
    for (MyGUI::Button* box : templateBoxes)
        if (box->getStateSelected())
            current.templates.push_back(box->getCaption().asUTF8());
    if (onChange)
        onChange(current);
}

} // namespace Gui
