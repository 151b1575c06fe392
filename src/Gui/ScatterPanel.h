#pragma once

#include "ScatterSettings.h"

#include <MyGUI.h>

#include <functional>
#include <string>
#include <vector>

namespace Gui {

// The Scatter sheet ("tb4"): whether scattering is on in "Edit objects" ("tb4/on"), the templates
// planted (a check box each in "tb4/templates"), the density bar, "Random turn", the scale range
// typed in two fields, "Align to slope" and the steepest slope's bar. Every change hands the whole
// setting to `onChange`; what it does is the owner's business.
class ScatterPanel {
public:
    explicit ScatterPanel(MyGUI::Gui* gui);
    ~ScatterPanel();
    ScatterPanel(const ScatterPanel&) = delete;
    ScatterPanel& operator=(const ScatterPanel&) = delete;

    // One check box per template name, three a row; the first is chosen.
    void setTemplates(const std::vector<std::string>& names);
    const ScatterSettings& settings() const { return current; }
    bool isOn() const { return current.on; }

    std::function<void(const ScatterSettings&)> onChange;

    // The density a bar position gives (0.1 steps from 0.1) and the label texts.
    static float densityAt(std::size_t position);
    static std::string densityText(float density);
    // A typed scale: a number from 0.05 to 16; false for anything else.
    static bool readScale(const std::string& text, float& scale);
    // Whether the scale field is marked as not usable (min or max).
    bool scaleMarked(bool max) const { return marked[max ? 1 : 0]; }

    static constexpr float MIN_SCALE = 0.05f;
    static constexpr float MAX_SCALE = 16;

private:
    void toggled(MyGUI::Widget* sender);
    void barMoved(MyGUI::ScrollBar* sender, size_t position);
    void scaleEdited(MyGUI::EditBox* sender);
    void markScale(int which, bool bad);
    void changed();

    MyGUI::Gui* gui;
    MyGUI::Button* on;
    MyGUI::Widget* templateBox;
    MyGUI::ScrollBar* density;
    MyGUI::ScrollBar* slope;
    MyGUI::Button* turn;
    MyGUI::Button* align;
    MyGUI::EditBox* scale[2];
    std::vector<MyGUI::Button*> templateBoxes;
    MyGUI::Colour plainColour;
    bool marked[2] = {false, false};
    ScatterSettings current;
};

} // namespace Gui
