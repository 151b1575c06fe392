#include "WindowsFixture.h"

#include "ColourPanel.h"
#include "EditHistory.h"

#include <OgreLight.h>

#include <chrono>
#include <thread>

namespace {

class ColourPanelTest : public WindowsFixture {
protected:
    Gui::ColourPanel* panel() { return inter_->cp; }
    // The marker widget is placed by its top left corner, while the picked point is its middle.
    // The result is relative to the widget's parent, so (0, 0) means white and (160, 160) the
    // bottom right of the square.
    MyGUI::IntPoint markerCentre()
    {
        MyGUI::Widget* m = panel()->mImageColourPicker;
        return MyGUI::IntPoint(m->getLeft() + m->getWidth() / 2, m->getTop() + m->getHeight() / 2);
    }
    std::string edits()
    {
        return panel()->mEditRed->getOnlyText() + " " + panel()->mEditGreen->getOnlyText() + " " +
               panel()->mEditBlue->getOnlyText();
    }
    // Lets the GUI's fades run to their end (they follow the wall clock).
    void settle()
    {
        // Thirty frames with 20 ms sleeps give at least 600 ms of real time; frames alone could
        // pass too fast for a fade to finish.
        for (int i = 0; i < 30; ++i) {
            renderFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
public:
    // Has to be public: the test bodies are derived classes, and C++ does not let them form a
    // pointer to a protected member through the base class name.
    void accept(Gui::ColourPanel* sender)
    {
        EXPECT_EQ(sender, panel());
        ++accepted_;
    }
    int accepted_ = 0;

protected:
    // Reads back the whole screen for one pixel. x and y are absolute screen positions from the
    // top left and must lie inside it.
    Ogre::ColourValue pixel(int x, int y)
    {
        std::vector<Ogre::uint8> bytes(size_t(screen_->getWidth()) * screen_->getHeight() * 4);
        Ogre::PixelBox box(screen_->getWidth(), screen_->getHeight(), 1, Ogre::PF_BYTE_RGBA, bytes.data());
        screen_->copyContentsToMemory(box, box);
        return box.getColourAt(size_t(x), size_t(y), 0);
    }
};

void expectColour(const MyGUI::Colour& actual, float r, float g, float b, const std::string& what)
{
    EXPECT_NEAR(actual.red, r, 1e-4) << what;
    EXPECT_NEAR(actual.green, g, 1e-4) << what;
    EXPECT_NEAR(actual.blue, b, 1e-4) << what;
}

TEST_F(ColourPanelTest, StartsHiddenWithTheStripAndMarkerApplied)
{
    EXPECT_FALSE(panel()->wi->getVisible());
    EXPECT_EQ(panel()->mScrollRange->getScrollRange(), 1200u);
    // Strip at 0 (red), marker at the square's centre: half white, half dark.
    expectColour(panel()->mBaseColour, 1, 0, 0, "base");
    EXPECT_EQ(markerCentre(), MyGUI::IntPoint(80, 80));
    // Halfway across mixes red with half white, giving (1, 0.5, 0.5), and halfway down halves
    // that. The edits drop the fraction: 0.5 * 255 = 127.5 shows 127.
    expectColour(panel()->getColour(), 0.5f, 0.25f, 0.25f, "picked");
    EXPECT_EQ(edits(), "127 63 63");
}

TEST_F(ColourPanelTest, HueStripSectors)
{
    struct Case { size_t position; float r, g, b; };
    // One channel moves per sector of 200. From 0 to 200 blue rises, so 200 is magenta; in the
    // last sector green falls, so 1100 gives 1 - 100 / 200 = 0.5 and 1199 gives 0.005, just short
    // of red again.
    const Case cases[] = {{0, 1, 0, 0}, {200, 1, 0, 1}, {600, 0, 1, 1}, {1100, 1, 0.5f, 0}, {1199, 1, 0.005f, 0}};
    for (const Case& c : cases) {
        panel()->mScrollRange->eventScrollChangePosition(panel()->mScrollRange, c.position);
        expectColour(panel()->mBaseColour, c.r, c.g, c.b, "strip at " + std::to_string(c.position));
    }
}

TEST_F(ColourPanelTest, SetColourShowsValuesHueStripAndMarker)
{
    struct Case {
        Ogre::ColourValue in;
        const char* edits;
        float br, bg, bb;
        size_t strip;
        MyGUI::IntPoint marker;
    };
    // The square is 160 x 160 and the strip has 1200 positions (200 per sector).
    const Case cases[] = {
        {Ogre::ColourValue(0.5f, 0.25f, 0, 1), "127 63 0", 1, 0.5f, 0, 1100, {160, 80}},
        {Ogre::ColourValue(0.4f, 0.4f, 0.4f, 1), "102 102 102", 1, 0, 0, 0, {0, 96}},
        {Ogre::ColourValue(1.7f, 0, -3, 1), "255 0 0", 1, 0, 0, 0, {160, 0}},
        {Ogre::ColourValue(0.25f, 0.5f, 1, 1), "63 127 255", 0, 1.0f / 3, 1, 466, {120, 0}},
        // Black: no hue and no saturation; the marker goes to the bottom left corner.
        {Ogre::ColourValue(0, 0, 0, 1), "0 0 0", 1, 0, 0, 0, {0, 160}},
    };
    for (const Case& c : cases) {
        const std::string what = Ogre::StringConverter::toString(c.in);
        panel()->setColour(c.in);
        EXPECT_EQ(edits(), c.edits) << what;
        expectColour(panel()->mBaseColour, c.br, c.bg, c.bb, what);
        EXPECT_EQ(panel()->mScrollRange->getScrollPosition(), c.strip) << what;
        EXPECT_EQ(markerCentre(), c.marker) << what;
        // The colour as given is kept unclamped, even where edits and picked colour are cut to
        // 0..1.
        EXPECT_EQ(panel()->incolour, c.in) << what;
        Ogre::ColourValue clamped = c.in;
        clamped.saturate();
        expectColour(panel()->getColour(), clamped.r, clamped.g, clamped.b, what);
    }
}

TEST_F(ColourPanelTest, TypedValuesAreCutTo255AndNonNumbersReadZero)
{
    panel()->setColour(Ogre::ColourValue(0, 0, 0, 1));
    struct Case { MyGUI::EditBox* edit; const char* typed; const char* shown; };
    const Case cases[] = {{panel()->mEditRed, "300", "255"}, {panel()->mEditGreen, "abc", "0"},
                          {panel()->mEditBlue, "128", "128"}, {panel()->mEditGreen, "12x", "12"},
                          {panel()->mEditGreen, "64", "64"}};
    for (const Case& c : cases) {
        type(c.edit, c.typed);
        EXPECT_EQ(c.edit->getOnlyText(), c.shown) << c.typed;
    }
    // The colour follows the three values: (255, 64, 128).
    expectColour(panel()->getColour(), 1, 64.0f / 255, 128.0f / 255, "typed");
    // The smallest channel is taken off and the rest stretched: (255 - 64, 0, 128 - 64) / 191.
    expectColour(panel()->mBaseColour, 1, 0, 64.0f / 191, "typed hue");
}

// A visit of the panel: OK applies the colour as one step and closes the panel; Cancel closes it
// and leaves the colour and the history as they were before it opened.
TEST_F(ColourPanelTest, OkAppliesOneStepAndClosesAndCancelLeavesEverythingAsItWas)
{
    EditHistory history;
    data()->history = &history;
    const Ogre::ColourValue start(0.3f, 0.3f, 0.3f);
    scene_->setAmbientLight(start);

    // Cancel, after the values, the strip and the square were changed.
    click(widget("pop/ambient"));
    settle();
    ASSERT_TRUE(panel()->wi->getVisible());
    EXPECT_EQ(edits(), "76 76 76");
    type(panel()->mEditRed, "255");
    panel()->mScrollRange->eventScrollChangePosition(panel()->mScrollRange, 300);
    click(panel()->mColourRect);
    click(panel()->mCancel);
    EXPECT_FALSE(panel()->wi->getVisible());
    EXPECT_EQ(scene_->getAmbientLight(), start);
    EXPECT_EQ(history.size(), 0u);
    EXPECT_FALSE(panel()->envAmbient);

    // OK: the colour shown, one step, the panel closed and disarmed.
    click(widget("pop/ambient"));
    settle();
    EXPECT_EQ(edits(), "76 76 76");
    const Ogre::ColourValue bright(1, 1, 128.0f / 255);
    type(panel()->mEditRed, "255");
    type(panel()->mEditGreen, "255");
    type(panel()->mEditBlue, "128");
    click(panel()->mOk);
    EXPECT_EQ(scene_->getAmbientLight(), bright);
    EXPECT_FALSE(panel()->wi->getVisible());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.nextUndoName(), "ambient colour");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(scene_->getAmbientLight(), start);
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(scene_->getAmbientLight(), bright);
    // Disarmed: OK now changes nothing.
    scene_->setAmbientLight(Ogre::ColourValue::Black);
    panel()->notifyMouseButtonClick(panel()->mOk);
    EXPECT_EQ(scene_->getAmbientLight(), Ogre::ColourValue::Black);
    EXPECT_EQ(history.size(), 1u);
    data()->history = nullptr;
}

// A value field that gets the focus by a click or Tab is selected whole: what is typed replaces it.
TEST_F(ColourPanelTest, TypingReplacesTheValueOfAFieldThatJustGotTheFocus)
{
    struct Case { Ogre::ColourValue start; MyGUI::EditBox* field; const char* typed; const char* shown; };
    const Case cases[] = {
        {Ogre::ColourValue(0, 0, 0), panel()->mEditRed, "40", "40 0 0"},
        {Ogre::ColourValue(1, 1, 1), panel()->mEditGreen, "7", "255 7 255"},
        {Ogre::ColourValue(0, 0, 0.5f), panel()->mEditBlue, "250", "0 0 250"},
    };
    panel()->show();
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        panel()->setColour(c.start);
        // Away from the field first, so that the click gives it the focus.
        MyGUI::InputManager::getInstance().resetKeyFocusWidget();
        const MyGUI::IntCoord box = c.field->getAbsoluteCoord();
        // Right of the text, where a click alone puts the caret after it.
        clickAt(box.right() - 10, box.top + box.height / 2);
        ASSERT_EQ(MyGUI::InputManager::getInstance().getKeyFocusWidget(), c.field);
        typeChars(c.typed);
        EXPECT_EQ(edits(), c.shown);
    }
    expectColour(panel()->getColour(), 0, 0, 250.0f / 255, "typed");
}

TEST_F(ColourPanelTest, TabAndShiftTabGoRoundTheThreeFields)
{
    panel()->show();
    panel()->setColour(Ogre::ColourValue(0.2f, 0.4f, 0.6f));
    settle();
    auto& input = MyGUI::InputManager::getInstance();
    const std::string shown = edits();
    click(panel()->mEditRed);
    struct Step { bool shift; MyGUI::EditBox* focus; };
    const Step steps[] = {{false, panel()->mEditGreen}, {false, panel()->mEditBlue}, {false, panel()->mEditRed},
                          {true, panel()->mEditBlue},   {true, panel()->mEditGreen}, {true, panel()->mEditRed},
                          {true, panel()->mEditBlue}};
    for (const Step& step : steps) {
        if (step.shift)
            input.injectKeyPress(MyGUI::KeyCode::LeftShift, 0);
        // OIS reports Tab with its character.
        press(MyGUI::KeyCode::Tab, MyGUI::Char('\t'));
        if (step.shift)
            input.injectKeyRelease(MyGUI::KeyCode::LeftShift);
        EXPECT_EQ(input.getKeyFocusWidget(), step.focus) << step.focus->getName();
        EXPECT_EQ(edits(), shown) << "a Tab changed a value";
    }
    // The field reached by Tab is selected whole.
    typeChars("9");
    EXPECT_EQ(panel()->mEditBlue->getOnlyText(), "9");
}

TEST_F(ColourPanelTest, OkAppliesToEveryArmedTargetAndDisarmsThem)
{
    Ogre::Light* lamp = scene_->createLight("lamp");
    lamp->setDiffuseColour(Ogre::ColourValue::White);
    lamp->setSpecularColour(Ogre::ColourValue::White);
    accepted_ = 0;
    panel()->eventColourAccept = MyGUI::newDelegate(static_cast<ColourPanelTest*>(this), &ColourPanelTest::accept);

    panel()->setAmbientColour(scene_);
    panel()->setSpecularColour(lamp);
    panel()->setColour(Ogre::ColourValue(0, 0, 1));
    panel()->notifyMouseButtonClick(panel()->mOk);
    EXPECT_EQ(accepted_, 1);
    EXPECT_EQ(scene_->getAmbientLight(), Ogre::ColourValue(0, 0, 1));
    EXPECT_EQ(lamp->getSpecularColour(), Ogre::ColourValue(0, 0, 1));
    EXPECT_EQ(lamp->getDiffuseColour(), Ogre::ColourValue::White);

    EXPECT_FALSE(panel()->envAmbient);
    EXPECT_EQ(panel()->light, nullptr);
    panel()->setColour(Ogre::ColourValue(1, 0, 0));
    panel()->notifyMouseButtonClick(panel()->mOk);
    EXPECT_EQ(accepted_, 2);
    EXPECT_EQ(scene_->getAmbientLight(), Ogre::ColourValue(0, 0, 1));

    // A light about to be destroyed is forgotten; the ambient target stays.
    panel()->setAmbientColour(scene_);
    panel()->setSpecularColour(lamp);
    panel()->forgetLight(lamp);
    panel()->setColour(Ogre::ColourValue(0, 1, 0));
    panel()->notifyMouseButtonClick(panel()->mOk);
    EXPECT_EQ(scene_->getAmbientLight(), Ogre::ColourValue(0, 1, 0));
    EXPECT_EQ(lamp->getSpecularColour(), Ogre::ColourValue(0, 0, 1));
}

TEST_F(ColourPanelTest, SquareShowsTheGradientAndPicksWhereClicked)
{
    panel()->show();
    panel()->setColour(Ogre::ColourValue(0, 0, 1));
    settle();
    const MyGUI::IntCoord square = panel()->mColourRect->getAbsoluteCoord();
    // Drawn gradient: white at the top left, the hue at the top right, black along the bottom.
    const Ogre::ColourValue topLeft = pixel(square.left + 2, square.top + 2);
    // (The marker sits on the top right corner itself.)
    const Ogre::ColourValue topRight = pixel(square.right() - 14, square.top + 14);
    // Eight pixels above the edge the brightness is 8 / 160 = 0.05, so the channels add up to
    // about 0.1.
    const Ogre::ColourValue bottom = pixel(square.left + square.width / 2, square.bottom() - 8);
    EXPECT_GT(topLeft.r, 0.9f);
    EXPECT_GT(topLeft.g, 0.9f);
    EXPECT_GT(topLeft.b, 0.9f);
    EXPECT_LT(topRight.r, 0.15f);
    EXPECT_LT(topRight.g, 0.15f);
    EXPECT_GT(topRight.b, 0.85f);
    EXPECT_LT(bottom.r + bottom.g + bottom.b, 0.2f);

    // A click on the square picks the colour under it and moves the marker there.
    clickAt(square.left + 120, square.top + 40);
    EXPECT_EQ(markerCentre(), MyGUI::IntPoint(120, 40));
    // 120 of 160 across gives saturation 0.75 and 40 of 160 down gives brightness 0.75, so red and
    // green are 0.75 * (1 - 0.75) = 0.1875, shown as 47.
    expectColour(panel()->getColour(), 0.75f * 0.25f, 0.75f * 0.25f, 0.75f, "picked");
    EXPECT_EQ(edits(), "47 47 191");
}

} // namespace
