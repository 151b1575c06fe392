#include "WindowsFixture.h"

#include "ColourPanel.h"
#include "EditHistory.h"
#include "Flags.h"
#include "GroupPresenceEdit.h"
#include "LightInfo.h"
#include "MyMovableObject.h"
#include "NodeTransformEdit.h"
#include "ObjectInfo.h"

#include <MyGUI_OgreRenderManager.h>
#include <OgreLight.h>

#include <sstream>

namespace {

using Ogre::Vector3;

using InterfaceWindowsTest = WindowsFixture;

// The main interface's part: which window suits a selection, the caption buttons, the menu item.
TEST_F(InterfaceWindowsTest, ChoosesTheWindowByTheGroupsKind)
{
    Ogre::MySceneNode* lamp = makeGroup("lamp", "", Vector3::ZERO);
    // The type sits on the group's joint node, so the lamp post, a plain entity on a child node,
    // still leads to the light window.
    lamp->setTyp(Ogre::Flags::OMNI_LIGHT);
    lamp->attachObject(scene_->createLight("lamp_light"));
    Ogre::MySceneNode* post = addChild(lamp, "lamp_post", "lamppost.mesh");
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3::ZERO);
    addChild(crate, "crate_child", "crate.mesh");
    EXPECT_EQ(inter_->selectWindow(Ogre::MyMovableObject::from(entityOf(post))), static_cast<Gui::InfoWindow*>(inter_->lin));
    EXPECT_EQ(inter_->selectWindow(Ogre::MyMovableObject::from(entityOf(crate))), static_cast<Gui::InfoWindow*>(inter_->sob));
    EXPECT_EQ(inter_->selectWindow(Ogre::MyMovableObject::from(scene_->getEntity("crate_child_entity"))),
              static_cast<Gui::InfoWindow*>(inter_->sob));
}

TEST_F(InterfaceWindowsTest, WindowsStartHiddenAndCaptionButtonsHideThem)
{
    for (const char* name : {"w3", "w4", "WindowColorPanel"})
        EXPECT_FALSE(widget(name)->getVisible()) << name;
    for (const char* name : {"w3", "w4"}) {
        auto* w = widget<MyGUI::Window>(name);
        w->setVisible(true);
        renderFrames(1);
        // The close button sits in the caption's right end.
        clickAt(w->getAbsoluteLeft() + w->getWidth() - 15, w->getAbsoluteTop() + 12);
        EXPECT_FALSE(w->getVisible()) << name;
    }
}

TEST_F(InterfaceWindowsTest, AmbientMenuItemOpensThePanelOnTheSceneAmbient)
{
    scene_->setAmbientLight(Ogre::ColourValue(0, 0.5f, 1));
    click(widget("pop/ambient"));
    Gui::ColourPanel* panel = inter_->cp;
    EXPECT_TRUE(panel->wi->getVisible());
    // Opening from the menu also arms the ambient target, so OK would write to the scene.
    EXPECT_TRUE(panel->envAmbient);
    EXPECT_EQ(panel->mEditRed->getOnlyText() + " " + panel->mEditGreen->getOnlyText() + " " + panel->mEditBlue->getOnlyText(),
              "0 127 255");
}

// The interface with an edit history, and the undo and redo as the menu and the keys call them.
class InterfaceHistoryTest : public WindowsFixture {
protected:
    void SetUp() override
    {
        WindowsFixture::SetUp();
        if (HasFatalFailure())
            return;
        data()->history = &history_;
    }
    // The history destroys the groups it holds out of the scene: before the scene goes.
    void releaseEngineObjects() override
    {
        data()->history = nullptr;
        history_.clear();
    }
    Ogre::MyMovableObject* shown(Ogre::SceneNode* node) { return Ogre::MyMovableObject::from(entityOf(node)); }
    // Undo or redo through the interface; returns what it printed.
    std::string undo(bool redo = false)
    {
        ::testing::internal::CaptureStdout();
        if (redo)
            inter_->redo();
        else
            inter_->undo();
        return ::testing::internal::GetCapturedStdout();
    }
    std::string status() { return widget<MyGUI::TextBox>("status")->getCaption().asUTF8(); }

    EditHistory history_;
};

// After an undo or redo the object window shows the group as it is: position, shadows, and the
// bars at its rotation and size; the status line and standard output name the step.
TEST_F(InterfaceHistoryTest, TheObjectWindowShowsWhatUndoAndRedoLeave)
{
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3(100, 0, 350));
    entityOf(crate)->setCastShadows(false);
    Gui::ObjectInfo* w3 = inter_->sob;
    w3->setObject(shown(crate));
    w3->showWindow();
    // A move as the object tool records it.
    const auto placed = NodeTransformEdit::Transform::placed(crate);
    crate->setPosition(250, 10, -40);
    history_.record(std::make_unique<NodeTransformEdit>("move crate", crate, placed));
    w3->w3scr2->eventScrollChangePosition(w3->w3scr2, 50);
    w3->w3scr1->eventScrollChangePosition(w3->w3scr1, 90);
    w3->w3switchShadow(nullptr);
    ASSERT_EQ(history_.size(), 4u);

    struct Shown { const char* pos; size_t size; size_t dir; bool shadows; };
    const Shown after{"X: 250, Y: 10, Z: -40", 50, 90, true};
    // What each undo, newest first, leaves in the window.
    struct Step { const char* printed; Shown shown; };
    const Step undos[] = {
        {"Undo: shadows on crate_entity", {"X: 250, Y: 10, Z: -40", 50, 90, false}},
        {"Undo: rotate crate", {"X: 250, Y: 10, Z: -40", 50, 0, false}},
        {"Undo: scale crate", {"X: 250, Y: 10, Z: -40", 99, 0, false}},
        {"Undo: move crate", {"X: 100, Y: 0, Z: 350", 99, 0, false}},
    };
    auto expectShown = [&](const Shown& s, const std::string& what) {
        EXPECT_EQ(w3->pos->getCaption(), s.pos) << what;
        EXPECT_EQ(w3->w3scr2->getScrollPosition(), s.size) << what;
        EXPECT_EQ(w3->w3scr1->getScrollPosition(), s.dir) << what;
        EXPECT_EQ(w3->shadow->getStateSelected(), s.shadows) << what;
    };
    for (const Step& step : undos) {
        EXPECT_EQ(undo(), std::string(step.printed) + "\n");
        EXPECT_EQ(status(), step.printed);
        expectShown(step.shown, step.printed);
    }
    EXPECT_TRUE(w3->wi->getVisible());
    EXPECT_EQ(crate->getScale(), Vector3(1));
    EXPECT_EQ(undo(), "");
    EXPECT_EQ(status(), "Nothing to undo");

    for (int i = 0; i < 4; ++i)
        undo(true);
    EXPECT_EQ(status(), "Redo: shadows on crate_entity");
    expectShown(after, "all redone");
    // The bars go on from where they show: the size bar at 50 is half the base size.
    w3->w3scr2->eventScrollChangePosition(w3->w3scr2, 25);
    EXPECT_EQ(crate->getScale(), Vector3(0.25f));
}

// A group turned about another axis than the chosen one cannot be shown on the rotation bar: it
// becomes the bar's new base. A size the bar cannot reach becomes the new base size.
TEST_F(InterfaceHistoryTest, AnUndoneTransformTheBarsCannotShowBecomesTheirBase)
{
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3::ZERO);
    Gui::ObjectInfo* w3 = inter_->sob;
    w3->setObject(shown(crate));
    w3->showWindow();
    const auto start = NodeTransformEdit::Transform::placed(crate);
    crate->pitch(Ogre::Degree(40));
    crate->setScale(3, 3, 3);
    history_.record(std::make_unique<NodeTransformEdit>("turn crate", crate, start));
    w3->w3scr1->eventScrollChangePosition(w3->w3scr1, 20); // a yaw from the base shown first
    undo();
    EXPECT_EQ(w3->w3scr1->getScrollPosition(), 0u);
    EXPECT_EQ(w3->qa, crate->getOrientation());
    EXPECT_EQ(w3->w3scr2->getScrollPosition(), 99u);
    EXPECT_EQ(w3->objSize, 3);
    EXPECT_EQ(w3->w3edit->getOnlyText(), "3");
    w3->w3scr1->eventScrollChangePosition(w3->w3scr1, 90);
    EXPECT_TRUE(crate->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(40), Vector3::UNIT_X) *
                                                    Ogre::Quaternion(Ogre::Degree(90), Vector3::UNIT_Y),
                                                Ogre::Radian(1e-3f)));
    w3->w3scr2->eventScrollChangePosition(w3->w3scr2, 50);
    EXPECT_EQ(crate->getScale(), Vector3(1.5f));
}

// The light window and the colour panel show the light's values after undo and redo.
TEST_F(InterfaceHistoryTest, TheLightWindowAndTheColourPanelShowWhatUndoAndRedoLeave)
{
    Ogre::MySceneNode* lamp = makeGroup("lamp", "", Vector3::ZERO);
    lamp->setTyp(Ogre::Flags::OMNI_LIGHT);
    Ogre::Light* light = scene_->createLight("lamp_light");
    light->setAttenuation(1000, 1, 0.0045f, 0.000075f);
    light->setDiffuseColour(Ogre::ColourValue(1, 0, 0));
    light->setCastShadows(false);
    lamp->attachObject(light);
    Ogre::Entity* post = entityOf(addChild(lamp, "lamp_post", "lamppost.mesh"));
    Gui::LightInfo* w4 = inter_->lin;
    Gui::ColourPanel* panel = inter_->cp;
    w4->setObject(Ogre::MyMovableObject::from(post));
    w4->showWindow();

    w4->scroll->eventScrollChangePosition(w4->scroll, 200);
    w4->hitSwitchCast(nullptr);
    w4->hitDiffuse(nullptr);
    panel->setColour(Ogre::ColourValue(0, 0, 1));
    panel->notifyMouseButtonClick(panel->mOk);
    ASSERT_EQ(history_.size(), 3u);
    ASSERT_EQ(light->getDiffuseColour(), Ogre::ColourValue(0, 0, 1));

    // The panel open on the light's colour again.
    w4->hitDiffuse(nullptr);
    const auto edits = [&] {
        return panel->mEditRed->getOnlyText() + " " + panel->mEditGreen->getOnlyText() + " " + panel->mEditBlue->getOnlyText();
    };
    EXPECT_EQ(edits(), "0 0 255");
    undo();
    EXPECT_EQ(light->getDiffuseColour(), Ogre::ColourValue(1, 0, 0));
    EXPECT_EQ(edits(), "255 0 0");
    undo();
    EXPECT_FALSE(w4->cast->getStateSelected());
    EXPECT_EQ(light->getCastShadows(), w4->cast->getStateSelected());
    undo();
    EXPECT_EQ(w4->range->getCaption(), "1000");
    EXPECT_EQ(w4->scroll->getScrollPosition(), 1000u);
    EXPECT_EQ(w4->lin->getOnlyText() + " " + w4->qu->getOnlyText(), "0.004500000 0.000075000");
    // Showing is no edit: the light keeps what the undo gave it.
    EXPECT_EQ(light->getAttenuationRange(), 1000);
    EXPECT_EQ(light->getAttenuationLinear(), 0.0045f);

    for (int i = 0; i < 3; ++i)
        undo(true);
    EXPECT_EQ(w4->range->getCaption(), "200");
    EXPECT_EQ(w4->scroll->getScrollPosition(), 200u);
    EXPECT_EQ(w4->lin->getOnlyText() + " " + w4->qu->getOnlyText(), "0.022500001 0.001875000");
    EXPECT_TRUE(w4->cast->getStateSelected());
    EXPECT_EQ(edits(), "0 0 255");
    EXPECT_TRUE(panel->wi->getVisible());
    EXPECT_EQ(history_.size(), 3u);
}

// A window whose light or object leaves the scene with an undo is hidden and forgets it, also when
// the selection is another object.
TEST_F(InterfaceHistoryTest, WindowsWhoseTargetLeftTheSceneAreHidden)
{
    Ogre::MySceneNode* lamp = makeGroup("lamp", "", Vector3::ZERO);
    lamp->setTyp(Ogre::Flags::OMNI_LIGHT);
    Ogre::Light* light = scene_->createLight("lamp_light");
    lamp->attachObject(light);
    Ogre::Entity* post = entityOf(addChild(lamp, "lamp_post", "lamppost.mesh"));
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3(300, 0, 0));
    history_.record(std::unique_ptr<EditAction>(GroupPresenceEdit::inserted("insert lamp", lamp)));
    history_.record(std::unique_ptr<EditAction>(GroupPresenceEdit::inserted("insert crate", crate)));
    Ogre::MySceneNode* rock = makeGroup("rock", "rock.mesh", Vector3(-300, 0, 0));
    data()->setMov(shown(rock));

    inter_->sob->setObject(shown(crate));
    inter_->sob->showWindow();
    inter_->lin->setObject(Ogre::MyMovableObject::from(post));
    inter_->lin->showWindow();
    inter_->lin->hitSpecular(nullptr);
    ASSERT_TRUE(inter_->cp->wi->getVisible());

    undo();
    EXPECT_FALSE(inter_->sob->wi->getVisible());
    EXPECT_EQ(inter_->sob->obj, nullptr);
    EXPECT_TRUE(inter_->lin->wi->getVisible());
    undo();
    EXPECT_FALSE(inter_->lin->wi->getVisible());
    EXPECT_EQ(inter_->lin->light, nullptr);
    EXPECT_EQ(inter_->cp->light, nullptr);
    EXPECT_FALSE(inter_->cp->wi->getVisible()) << "the panel had no other target";
    EXPECT_EQ(data()->getMov(), shown(rock));
}

// Escape's order: the colour panel (as Cancel), then the property window shown last, then the
// other, then the message window; then nothing is left to close.
TEST_F(InterfaceHistoryTest, CloseTopWindowClosesThePanelThenThePropertyWindowsThenTheMessage)
{
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3::ZERO);
    Ogre::MySceneNode* lamp = makeGroup("lamp", "", Vector3::ZERO);
    lamp->setTyp(Ogre::Flags::OMNI_LIGHT);
    lamp->attachObject(scene_->createLight("lamp_light"));
    Ogre::Entity* post = entityOf(addChild(lamp, "lamp_post", "lamppost.mesh"));
    inter_->lin->setObject(Ogre::MyMovableObject::from(post));
    inter_->lin->showWindow();
    inter_->sob->setObject(shown(crate));
    inter_->sob->showWindow();
    inter_->showMessage("Saved", "Map, layers and scene saved.");
    const Ogre::ColourValue ambient(0.2f, 0.2f, 0.2f);
    scene_->setAmbientLight(ambient);
    click(widget("pop/ambient"));
    type(inter_->cp->mEditRed, "255");

    for (const char* name : {"WindowColorPanel", "w3", "w4", "w2"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(widget(name)->getVisible());
        EXPECT_TRUE(inter_->closeTopWindow());
        EXPECT_FALSE(widget(name)->getVisible());
        for (const char* other : {"WindowColorPanel", "w3", "w4", "w2"}) {
            if (std::string(other) == name)
                break;
            EXPECT_FALSE(widget(other)->getVisible()) << other;
        }
    }
    EXPECT_FALSE(inter_->closeTopWindow());
    // The panel was closed as Cancel closes it: nothing applied, no step, no target left.
    EXPECT_EQ(scene_->getAmbientLight(), ambient);
    EXPECT_EQ(history_.size(), 0u);
    EXPECT_FALSE(inter_->cp->envAmbient);

    // The property window shown last goes first.
    inter_->sob->showWindow();
    inter_->lin->showWindow();
    EXPECT_TRUE(inter_->closeTopWindow());
    EXPECT_FALSE(widget("w4")->getVisible());
    EXPECT_TRUE(widget("w3")->getVisible());
}

// The status line stands beside the coordinates at the bottom, sized to its text, and clears
// after STATUS_SECONDS of the GUI's frame time; a new text starts its time again.
TEST_F(InterfaceHistoryTest, TheStatusLineShowsItsTextForFourSecondsBesideTheCoordinates)
{
    auto* line = widget<MyGUI::TextBox>("status");
    auto* loc = widget<MyGUI::TextBox>("loc");
    EXPECT_FALSE(line->getVisible());
    inter_->showStatus("Autosaved to Media/.autosave/");
    EXPECT_TRUE(line->getVisible());
    EXPECT_EQ(status(), "Autosaved to Media/.autosave/");
    EXPECT_LE(line->getTextSize().width, line->getTextRegion().width);
    EXPECT_LE(line->getTextSize().height, line->getTextRegion().height);
    EXPECT_GE(line->getLeft(), loc->getRight());
    EXPECT_EQ(line->getBottom(), loc->getBottom());
    EXPECT_EQ(line->getBottom(), 768 - 8);

    ASSERT_EQ(Gui::Interface::STATUS_SECONDS, 4.0f);
    gui_->frameEvent(2.5f);
    EXPECT_EQ(status(), "Autosaved to Media/.autosave/");
    inter_->showStatus("Saved");
    gui_->frameEvent(2.5f);
    EXPECT_EQ(status(), "Saved") << "a new text counts its own time";
    EXPECT_TRUE(line->getVisible());
    gui_->frameEvent(1.6f);
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(line->getVisible());

    // "Save map and scene" says how it went there too (there is no world to save here).
    click(widget("tb1/save"));
    EXPECT_EQ(status(), "Save failed");
    EXPECT_TRUE(widget("w2")->getVisible());

    // After a resize the line stays at the bottom beside the coordinates.
    MyGUI::OgreRenderManager::getInstance().setViewSize(900, 600);
    renderFrames(1);
    EXPECT_EQ(line->getBottom(), 600 - 8);
    EXPECT_EQ(line->getBottom(), loc->getBottom());
}

// The frame-rate label keeps its place at the right edge and the menu bar the view's width, for
// a call before or after MyGUI learns the new size.
TEST_F(InterfaceWindowsTest, SetWindowWidthKeepsTheFrameRateLabelAtTheRightEdge)
{
    struct Case { int width; bool guiFirst; };
    for (const Case& c : {Case{800, true}, Case{1200, false}, Case{640, false}, Case{1024, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + (c.guiFirst ? " GUI first" : " GUI after"));
        if (c.guiFirst)
            MyGUI::OgreRenderManager::getInstance().setViewSize(c.width, 700);
        inter_->setWindowWidth(unsigned(c.width));
        if (!c.guiFirst)
            MyGUI::OgreRenderManager::getInstance().setViewSize(c.width, 700);
        renderFrames(1);
        EXPECT_EQ(widget("fps")->getRight(), c.width - 8);
        EXPECT_EQ(widget("pop")->getWidth(), c.width);
    }
}

// Walk mode hides the selection's box; "Edit objects" shows it again, the selection unchanged.
TEST_F(InterfaceWindowsTest, TheSelectionsBoxShowsOnlyWhileEditingObjects)
{
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3::ZERO);
    Ogre::MyMovableObject* picked = Ogre::MyMovableObject::from(entityOf(crate));
    data()->setMov(picked);
    crate->showBoundingBox(true);
    struct Step { const char* mode; bool box; };
    for (const Step& step : {Step{"button4", false}, Step{"button3", true}, Step{"button4", false}, Step{"button3", true}}) {
        click(widget(step.mode));
        EXPECT_EQ(crate->getShowBoundingBox(), step.box) << step.mode;
        EXPECT_EQ(data()->getMov(), picked) << step.mode;
    }
    // Without a selection the modes change no box.
    data()->setMovNull();
    click(widget("button4"));
    EXPECT_TRUE(crate->getShowBoundingBox());
}

// A save that failed on all three files: every line of the message window's text, each failure
// and the closing lines, fits the window's width.
TEST_F(InterfaceWindowsTest, AFailedSaveOfThreeFilesFitsTheMessageWindow)
{
    WorldSave::Result result;
    for (const char* file : {"Media/mapa.bin", "Media/terrain.png", "Media/scene.xml"})
        result.failures.push_back(std::string(file) + ": No space left on device");
    const std::string text = Gui::Interface::saveMessage(result);
    inter_->showMessage("Save failed", text);
    renderFrames(1);

    auto* window = widget<MyGUI::Window>("w2");
    auto* label = widget<MyGUI::TextBox>("w2/text");
    const MyGUI::IntCoord client = window->getClientCoord();
    const MyGUI::IntCoord area = label->getCoord();
    EXPECT_GE(area.left, 0);
    EXPECT_LE(area.right(), client.width);
    EXPECT_LE(area.bottom(), client.height);
    EXPECT_LE(label->getTextSize().height, label->getTextRegion().height);
    EXPECT_LE(window->getAbsoluteCoord().right(), 1024);
    EXPECT_LE(window->getAbsoluteCoord().bottom(), 768);

    // Each line measured alone in the label's skin (ui.Text, main.layout).
    MyGUI::TextBox* ruler = gui_->createWidget<MyGUI::TextBox>("ui.Text", MyGUI::IntCoord(0, 0, 2000, 40),
                                                               MyGUI::Align::Default, "Back");
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> seen;
    while (std::getline(lines, line)) {
        ruler->setCaption(line);
        EXPECT_LE(ruler->getTextSize().width, label->getTextRegion().width) << line;
        EXPECT_LE(ruler->getTextSize().width, client.width) << line;
        seen.push_back(line);
    }
    gui_->destroyWidget(ruler);
    for (const char* expected : {"Media/mapa.bin: No space left on device", "Media/terrain.png: No space left on device",
                                 "Media/scene.xml: No space left on device"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), expected), seen.end()) << expected;
    EXPECT_NE(text.find("Nothing was replaced"), std::string::npos);
}

} // namespace
