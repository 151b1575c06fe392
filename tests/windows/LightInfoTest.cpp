/*
 * Drives the light window through its widgets and handlers and compares the result with the Ogre
 * light itself. Tests select the lamp by its post's entity with setObject, then move the range
 * bar, type factors or click buttons, and read the light back. The window, the colour panel and
 * the light belong to one fixture scene, so a change made in one place is checked in the others.
 * The history test additionally hangs a local EditHistory on the shared data and counts the steps
 * that presses on the bar leave there.
 */
#include "WindowsFixture.h"

#include "ColourPanel.h"
#include "EditHistory.h"
#include "Flags.h"
#include "LightEdit.h"
#include "LightInfo.h"
#include "MyMovableObject.h"
#include "ObjectInfo.h"

#include <OgreLight.h>

#include <chrono>
#include <thread>

namespace {

using Ogre::Vector3;

// A lamp as the scene file makes one: a joint node holding the light (type OMNI_LIGHT) with the
// post's entity on a child node.
class LightInfoTest : public WindowsFixture {
protected:
    void SetUp() override
    {
        WindowsFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lamp would be built on a half-made fixture.
        if (HasFatalFailure())
            return;
        lamp_ = makeGroup("lamp", "", Vector3(10, 110, 20));
        lamp_->setTyp(Ogre::Flags::OMNI_LIGHT);
        light_ = scene_->createLight("lamp_light");
        // These factors differ on purpose from the standard ones for range 1000 (0.0045 and
        // 0.000075), so a test can tell whether selecting replaced them.
        light_->setAttenuation(1000, 1, 0.002f, 0.00001f);
        lamp_->attachObject(light_);
        post_ = entityOf(addChild(lamp_, "lamp_post", "lamppost.mesh"));
        window()->showWindow();
    }
    Gui::LightInfo* window() { return inter_->lin; }
    // Selection goes through the post's entity on the child node, so the window has to find the
    // light on the joint node above it.
    Ogre::MyMovableObject* post() { return Ogre::MyMovableObject::from(post_); }
    std::string factors() { return window()->lin->getOnlyText() + " " + window()->qu->getOnlyText(); }
    // Compares floats exactly, so callers must build the expected values with the same float
    // arithmetic or parsing as the window. The constant factor is expected to stay 1 throughout.
    void expectAttenuation(float range, float linear, float quadratic, const std::string& what)
    {
        EXPECT_EQ(light_->getAttenuationRange(), range) << what;
        EXPECT_EQ(light_->getAttenuationConstant(), 1.0f) << what;
        EXPECT_EQ(light_->getAttenuationLinear(), linear) << what;
        EXPECT_EQ(light_->getAttenuationQuadric(), quadratic) << what;
    }

    Ogre::MySceneNode* lamp_ = nullptr;
    Ogre::Light* light_ = nullptr;
    Ogre::Entity* post_ = nullptr;
};

TEST_F(LightInfoTest, SelectingAppliesTheStandardAttenuationForTheRange)
{
    window()->setObject(post());
    EXPECT_EQ(window()->light, light_);
    EXPECT_EQ(window()->range->getCaption(), "1000");
    EXPECT_EQ(factors(), "0.004500000 0.000075000");
    expectAttenuation(1000, 4.5f / 1000, 75.0f / (1000.0f * 1000.0f), "range 1000");
    EXPECT_EQ(window()->scroll->getScrollPosition(), 1000u);

    struct Case { size_t position; const char* shown; };
    for (const Case& c : {Case{200, "0.022500001 0.001875000"}, Case{1, "4.500000000 75.000000000"}}) {
        // Calling the event runs the window's handler but does not move the bar itself, so the
        // position check below proves that the handler sets it.
        window()->scroll->eventScrollChangePosition(window()->scroll, c.position);
        const float r = float(c.position);
        expectAttenuation(r, 4.5f / r, 75.0f / (r * r), "bar at " + std::to_string(c.position));
        EXPECT_EQ(factors(), c.shown);
        EXPECT_EQ(window()->range->getCaption(), std::to_string(c.position));
        EXPECT_EQ(window()->scroll->getScrollPosition(), c.position);
    }
    // Range 0 lights nothing and keeps finite factors.
    window()->scroll->eventScrollChangePosition(window()->scroll, 0);
    // Dividing by a range of 0 would give infinite factors, so both are expected to be 0 here.
    expectAttenuation(0, 0, 0, "bar at 0");

    // Selecting again replaces hand-set factors by the standard ones for the range.
    light_->setAttenuation(700, 1, 0.002f, 0.00001f);
    window()->setObject(post());
    expectAttenuation(700, 4.5f / 700, 75.0f / (700.0f * 700.0f), "reselected");
}

TEST_F(LightInfoTest, AcceptTakesTheTypedRangeAndFactorsExactly)
{
    window()->setObject(post());
    type(window()->edit, "5000");
    type(window()->lin, "0.001234567");
    type(window()->qu, "0.000000321");
    click(widget("w4/accept"));
    expectAttenuation(5000, Ogre::StringConverter::parseReal("0.001234567"), Ogre::StringConverter::parseReal("0.000000321"),
                      "accepted");
    // Accepting makes the typed 5000 the bar's scale and puts the bar at 0. The caption keeps the
    // range from the selection, so neither of them shows the light's new range.
    EXPECT_EQ(window()->scroll->getScrollRange(), 5000u);
    EXPECT_EQ(window()->scroll->getScrollPosition(), 0u);
    EXPECT_EQ(window()->range->getCaption(), "1000");

    // A range that is not a number or not above 0 changes nothing.
    for (const char* typed : {"0", "letters", "-50"}) {
        type(window()->edit, typed);
        // The factor typed here is valid, yet it must be refused along with the bad range: accept
        // takes the whole entry or nothing.
        type(window()->lin, "0.5");
        click(widget("w4/accept"));
        EXPECT_EQ(light_->getAttenuationRange(), 5000) << typed;
        EXPECT_EQ(light_->getAttenuationLinear(), Ogre::StringConverter::parseReal("0.001234567")) << typed;
        EXPECT_EQ(window()->scroll->getScrollRange(), 5000u) << typed;
    }
}

// Save differs from accept in two ways: the range comes from the bar, not from the edit field, and
// text that is no number counts as 0 instead of stopping the change.
TEST_F(LightInfoTest, SaveAppliesTheBarsRangeWithTheTypedFactors)
{
    window()->setObject(post());
    window()->scroll->eventScrollChangePosition(window()->scroll, 300);
    // The factors are typed after the bar has moved, because a bar change rewrites both fields
    // with the standard values, here 4.5 / 300 = 0.015 for the linear one.
    type(window()->lin, "0.0123");
    type(window()->qu, "not a number");
    click(widget("w4/save"));
    expectAttenuation(300, Ogre::StringConverter::parseReal("0.0123"), 0, "saved");
}

TEST_F(LightInfoTest, ShadowsColoursAndClosing)
{
    light_->setCastShadows(false);
    window()->setObject(post());
    EXPECT_FALSE(window()->cast->getStateSelected());
    click(window()->cast);
    EXPECT_TRUE(light_->getCastShadows());
    EXPECT_TRUE(window()->cast->getStateSelected());

    light_->setDiffuseColour(0.25f, 0.5f, 1);
    click(widget("w4/diffuse"));
    Gui::ColourPanel* panel = inter_->cp;
    EXPECT_TRUE(panel->wi->getVisible());
    EXPECT_TRUE(panel->diffuse);
    EXPECT_EQ(panel->light, light_);
    // The panel shows channels on a 0 to 255 scale, so the light's blue of 1 reads 255.
    EXPECT_EQ(panel->mEditBlue->getOnlyText(), "255");
    panel->setColour(Ogre::ColourValue(1, 0, 0));
    panel->notifyMouseButtonClick(panel->mOk);
    EXPECT_EQ(light_->getDiffuseColour(), Ogre::ColourValue(1, 0, 0));

    click(widget("w4/close"));
    // Closing may take several frames, so up to 40 are drawn with 20 ms between them, about 0.8 s
    // of waiting. The loop ends as soon as the window is hidden.
    for (int i = 0; i < 40 && window()->wi->getVisible(); ++i) {
        renderFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(window()->wi->getVisible());
}

TEST_F(LightInfoTest, DeleteRemovesTheLightGroupAndNothingKeepsTheLight)
{
    data()->setMov(post());
    window()->setObject(post());
    // Opening the colour panel gives it its own pointer to the light, which the deletion must
    // clear as well.
    click(widget("w4/specular"));
    ASSERT_EQ(inter_->cp->light, light_);

    click(widget("w4/delete"));
    EXPECT_FALSE(window()->wi->getVisible());
    EXPECT_EQ(data()->getMov(), nullptr);
    EXPECT_EQ(window()->light, nullptr);
    EXPECT_EQ(window()->obj, nullptr);
    EXPECT_FALSE(scene_->hasLight("lamp_light"));
    EXPECT_EQ(scene_->getRootSceneNode()->numChildren(), 1u); // the camera's node
    EXPECT_EQ(inter_->cp->light, nullptr);

    // The light's handlers and OK have nothing to act on now.
    window()->scroll->eventScrollChangePosition(window()->scroll, 10);
    // No result is checked for these calls; the test passes if they cope with a null light and
    // object.
    window()->hitAccept(nullptr);
    window()->hitSave(nullptr);
    window()->hitSwitchCast(nullptr);
    inter_->cp->notifyMouseButtonClick(inter_->cp->mOk);
}

// One drag of the range bar is one step; undo gives the light back its range and factors; an
// arrow click is a step of its own.
TEST_F(LightInfoTest, OneDragOfTheRangeBarIsOneHistoryStep)
{
    EditHistory history;
    data()->history = &history;
    window()->setObject(post());
    // A step left open by selecting would end with a frame, so one is drawn before the history is
    // counted.
    renderFrames(1);
    ASSERT_EQ(history.size(), 0u) << "selecting is no edit";
    const LightEdit::State before = LightEdit::State::of(light_);

    const MyGUI::IntPoint thumb = thumbOf(window()->scroll);
    // The third point lies 30 pixels below the thumb: a held drag goes on when the pointer leaves
    // the bar sideways.
    drag(thumb, {{thumb.left + 10, thumb.top}, {thumb.left + 30, thumb.top}, {thumb.left + 60, thumb.top + 30},
                 {thumb.left + 80, thumb.top}});
    const size_t position = window()->scroll->getScrollPosition();
    EXPECT_GT(position, 1000u);
    expectAttenuation(float(position), 4.5f / float(position), 75.0f / (float(position) * float(position)), "dragged");
    EXPECT_EQ(window()->range->getCaption(), std::to_string(position));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.nextUndoName(), "light range lamp_light");

    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(LightEdit::State::of(light_) == before);
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(light_->getAttenuationRange(), float(position));

    const MyGUI::IntCoord bar = window()->scroll->getAbsoluteCoord();
    clickAt(bar.left + 8, bar.top + bar.height / 2);
    clickAt(bar.left + 8, bar.top + bar.height / 2);
    EXPECT_EQ(history.size(), 3u);
    // Each arrow click moves the bar by one, so two clicks on the left arrow give position - 2,
    // and the history grows from 1 step to 3.
    EXPECT_EQ(window()->scroll->getScrollPosition(), position - 2);

    // A press whose release never reaches the GUI (the capture dropped, as when the window loses
    // the pointer) ends with the next frame.
    auto& input = MyGUI::InputManager::getInstance();
    const MyGUI::IntPoint from = thumbOf(window()->scroll);
    input.injectMouseMove(from.left, from.top, 0);
    input.injectMousePress(from.left, from.top, MyGUI::MouseButton::Left);
    input.injectMouseMove(from.left + 40, from.top, 0);
    EXPECT_EQ(history.size(), 3u) << "a held press is no step yet";
    input.resetMouseCaptureWidget();
    renderFrames(1);
    EXPECT_EQ(history.size(), 4u);
    // The late release must not record the same press a second time.
    input.injectMouseRelease(from.left + 40, from.top, MyGUI::MouseButton::Left);
    renderFrames(1);
    EXPECT_EQ(history.size(), 4u);
    // The history is a local of this test, so the shared pointer to it is cleared before it goes
    // out of scope.
    data()->history = nullptr;
}

// The second argument is the number of decimals. A value too small for them, such as 1e-12 with
// nine, comes out as zeros and not in exponent form, which keeps the factor fields readable as
// plain numbers.
TEST_F(LightInfoTest, RealToStringUsesFixedNotation)
{
    EXPECT_EQ(window()->realTostring(0.5f, 9), "0.500000000");
    EXPECT_EQ(window()->realTostring(1e-12f, 9), "0.000000000");
    EXPECT_EQ(window()->realTostring(250000, 2), "250000.00");
}

} // namespace
