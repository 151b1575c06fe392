/*
 * Drives the scatter sheet through its own widgets and compares two views of the result: the
 * settings handed to the change callback and those the panel returns when asked. SetUp puts the
 * sheet in front and records each report in told_ and changes_. Within a test the steps build on
 * each other, since they all act on one panel, so their order matters.
 */
#include "WindowsFixture.h"

#include "ScatterPanel.h"

#include <functional>

namespace {

// The interface's Scatter sheet in front, with scatter.cfg's three templates.
class ScatterPanelTest : public WindowsFixture {
protected:
    void SetUp() override
    {
        WindowsFixture::SetUp();
        // A fatal failure in the base set-up leaves only that function, so without this check
        // panel() would go through an interface that was not made.
        if (HasFatalFailure())
            return;
        panel()->onChange = [this](const ScatterSettings& s) {
            told_ = s;
            ++changes_;
        };
        panel()->setTemplates({"Tree", "Pine", "Rock"});
        auto* tabs = widget<MyGUI::TabControl>("tabs");
        // Without the fade the new sheet is at full strength at once, and two frames are enough
        // before clicks are aimed at it.
        tabs->setSmoothShow(false);
        tabs->setIndexSelected(3);
        renderFrames(2);
    }
    Gui::ScatterPanel* panel() { return inter_->scatter; }
    // MyGUI raises no event when code sets a scroll position, so the handler is called by hand as
    // a real drag would cause it.
    void moveBar(const char* name, size_t position)
    {
        auto* bar = widget<MyGUI::ScrollBar>(name);
        bar->setScrollPosition(position);
        bar->eventScrollChangePosition(bar, position);
    }

    ScatterSettings told_;
    int changes_ = 0;
};

TEST_F(ScatterPanelTest, EveryWidgetChangesTheSettingsItShows)
{
    const ScatterSettings start = panel()->settings();
    EXPECT_FALSE(start.on);
    EXPECT_EQ(start.templates, std::vector<std::string>{"Tree"}) << "the first template is chosen";
    EXPECT_TRUE(start.randomTurn);
    EXPECT_FALSE(start.alignToSlope);
    EXPECT_FLOAT_EQ(start.density, 1);
    EXPECT_EQ(widget<MyGUI::TextBox>("tb4/label/density")->getCaption(), "Density (1.0 per 100 x 100)");

    struct Row {
        const char* what;
        std::function<void()> act;
        std::function<bool(const ScatterSettings&)> holds;
    };
    // The rows run in order on one panel: Rock joins Tree, then the click on Tree leaves Rock
    // alone. The density is (position + 1) / 10, so position 24 gives 2.5 and 99 gives 10, while
    // the slope bar's position is the angle itself. Setting the minimum scale leaves the maximum
    // at 1.2 until the next row changes it.
    const Row rows[] = {
        {"scatter on", [&] { click(widget("tb4/on")); }, [](const ScatterSettings& s) { return s.on; }},
        {"Rock as well", [&] { click(widget("tb4/template/Rock")); },
         [](const ScatterSettings& s) { return s.templates == std::vector<std::string>{"Tree", "Rock"}; }},
        {"Tree no more", [&] { click(widget("tb4/template/Tree")); },
         [](const ScatterSettings& s) { return s.templates == std::vector<std::string>{"Rock"}; }},
        {"no random turn", [&] { click(widget("tb4/turn")); }, [](const ScatterSettings& s) { return !s.randomTurn; }},
        {"align to slope", [&] { click(widget("tb4/align")); }, [](const ScatterSettings& s) { return s.alignToSlope; }},
        {"density 2.5", [&] { moveBar("tb4/bar/density", 24); },
         [](const ScatterSettings& s) { return s.density == 2.5f; }},
        {"densest", [&] { moveBar("tb4/bar/density", 99); }, [](const ScatterSettings& s) { return s.density == 10; }},
        {"steepest slope 45", [&] { moveBar("tb4/bar/slope", 45); },
         [](const ScatterSettings& s) { return s.maxSlope == 45; }},
        {"scale from 0.5", [&] { type(widget<MyGUI::EditBox>("tb4/scale/min"), "0.5"); },
         [](const ScatterSettings& s) { return s.minScale == 0.5f && s.maxScale == 1.2f; }},
        {"scale to 2", [&] { type(widget<MyGUI::EditBox>("tb4/scale/max"), "2"); },
         [](const ScatterSettings& s) { return s.minScale == 0.5f && s.maxScale == 2; }},
    };
    for (const Row& row : rows) {
        const int before = changes_;
        row.act();
        // More than one report is fine: type() sends a key at a time, and each key may change the
        // settings.
        EXPECT_GT(changes_, before) << row.what;
        EXPECT_TRUE(row.holds(told_)) << row.what;
        EXPECT_TRUE(row.holds(panel()->settings())) << row.what;
    }
    EXPECT_TRUE(panel()->isOn());
    EXPECT_EQ(widget<MyGUI::TextBox>("tb4/label/density")->getCaption(), "Density (10.0 per 100 x 100)");
    EXPECT_EQ(widget<MyGUI::TextBox>("tb4/label/slope")->getCaption(), "Steepest slope (45 degrees)");
}

TEST_F(ScatterPanelTest, UnusableScalesAreMarkedAndKeepTheLastRange)
{
    struct Row {
        const char* min;
        const char* max;
        bool minMarked, maxMarked;
        float keptMin, keptMax;
    };
    // Each row starts from the range and the field texts the row before left. "2" with "1.4" marks
    // both fields, because each is a number but the minimum is above the maximum. In the "17" row
    // the first key gives 1 to 1, which is accepted, and that range stays when the second key
    // makes the maximum unusable.
    const Row rows[] = {
        {"0.6", "1.4", false, false, 0.6f, 1.4f}, {"abc", "1.4", true, false, 0.6f, 1.4f},
        {"0", "1.4", true, false, 0.6f, 1.4f},    {"2", "1.4", true, true, 0.6f, 1.4f},
        // Each key counts: the "1" of "17" was a usable maximum.
        {"1", "17", false, true, 1, 1},           {"0.9", "1.3", false, false, 0.9f, 1.3f},
    };
    for (const Row& row : rows) {
        type(widget<MyGUI::EditBox>("tb4/scale/min"), row.min);
        type(widget<MyGUI::EditBox>("tb4/scale/max"), row.max);
        SCOPED_TRACE(std::string(row.min) + " to " + row.max);
        // The argument picks the field: false asks about the minimum, true about the maximum.
        EXPECT_EQ(panel()->scaleMarked(false), row.minMarked);
        EXPECT_EQ(panel()->scaleMarked(true), row.maxMarked);
        EXPECT_FLOAT_EQ(panel()->settings().minScale, row.keptMin);
        EXPECT_FLOAT_EQ(panel()->settings().maxScale, row.keptMax);
    }
}

TEST_F(ScatterPanelTest, EditObjectsShowsTheScatterSheetWhileScattering)
{
    auto* tabs = widget<MyGUI::TabControl>("tabs");
    inter_->clickMenu(widget("button3"));
    EXPECT_EQ(tabs->getIndexSelected(), 2u);
    tabs->setIndexSelected(3);
    renderFrames(1);
    click(widget("tb4/on"));
    ASSERT_TRUE(panel()->isOn());
    // The same button3 that led to sheet 2 above must now lead to sheet 3, the difference being
    // that scattering is on.
    inter_->clickMenu(widget("button4"));
    inter_->clickMenu(widget("button3"));
    EXPECT_EQ(tabs->getIndexSelected(), 3u);
    EXPECT_EQ(data()->freeMode, 4u);
}

} // namespace
