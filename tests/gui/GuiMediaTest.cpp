// The GUI media against the real MyGUI on RenderSystem_GL: every widget the editor's controllers
// look up, the behaviour they rely on, and a screenshot for the eye.
#include "GuiFixture.h"

#include <algorithm>
#include <functional>

namespace {

// One expected widget. The layout is a key into roots_, and the kind has to be one of the names
// findAs() knows.
struct WidgetRow {
    const char* layout;
    const char* name;
    const char* kind;
};

// Every widget the program finds by name, with the kind it asks for and the layout holding it.
const WidgetRow kWidgets[] = {
    {"loading.layout", "loading", "ImageBox"},
    {"loading.layout", "loading/text", "TextBox"},
    {"main.layout", "w1", "Window"},
    {"main.layout", "tabs", "TabControl"},
    {"main.layout", "tb1/save", "Button"},
    {"main.layout", "tb1/showbox", "Button"},
    {"main.layout", "tb1/follow", "Button"},
    {"main.layout", "tb1/bar/size", "ScrollBar"},
    {"main.layout", "tb1/bar/height", "ScrollBar"},
    {"main.layout", "tb2/bar/size", "ScrollBar"},
    {"main.layout", "tb2/bar/height", "ScrollBar"},
    {"main.layout", "tb2/select", "ComboBox"},
    {"main.layout", "tb2/layer/images", "ListBox"},
    {"main.layout", "tb2/layer/tiling", "EditBox"},
    {"main.layout", "tb2/layer/apply", "Button"},
    {"main.layout", "tb3/combo", "ComboBox"},
    {"main.layout", "tb3/insert", "Button"},
    {"main.layout", "tb3/list", "ListBox"},
    {"main.layout", "tb1/tool", "ListBox"},
    {"main.layout", "tb4/on", "Button"},
    {"main.layout", "tb4/templates", "Widget"},
    {"main.layout", "tb4/bar/size", "ScrollBar"},
    {"main.layout", "tb4/bar/density", "ScrollBar"},
    {"main.layout", "tb4/bar/slope", "ScrollBar"},
    {"main.layout", "tb4/label/density", "TextBox"},
    {"main.layout", "tb4/label/slope", "TextBox"},
    {"main.layout", "tb4/turn", "Button"},
    {"main.layout", "tb4/align", "Button"},
    {"main.layout", "tb4/scale/min", "EditBox"},
    {"main.layout", "tb4/scale/max", "EditBox"},
    {"main.layout", "label/size3", "TextBox"},
    {"main.layout", "label/size0", "TextBox"},
    {"main.layout", "label/size1", "TextBox"},
    {"main.layout", "label/height0", "TextBox"},
    {"main.layout", "label/height1", "TextBox"},
    {"main.layout", "fps", "TextBox"},
    {"main.layout", "loc", "TextBox"},
    {"main.layout", "status", "TextBox"},
    {"main.layout", "w2", "Window"},
    {"main.layout", "w2/zamknij", "Button"},
    {"menubar.layout", "pop", "MenuBar"},
    {"menubar.layout", "pop/ambient", "MenuItem"},
    {"menubar.layout", "button1", "Button"},
    {"menubar.layout", "button2", "Button"},
    {"menubar.layout", "button3", "Button"},
    {"menubar.layout", "button4", "Button"},
    {"objectinfo.layout", "w3", "Window"},
    {"objectinfo.layout", "w3/dir", "ScrollBar"},
    {"objectinfo.layout", "w3/size", "ScrollBar"},
    {"objectinfo.layout", "w3/save", "Button"},
    {"objectinfo.layout", "w3/delete", "Button"},
    {"objectinfo.layout", "w3/test", "Button"},
    {"objectinfo.layout", "w3/edit", "EditBox"},
    {"objectinfo.layout", "w3/x", "Button"},
    {"objectinfo.layout", "w3/y", "Button"},
    {"objectinfo.layout", "w3/z", "Button"},
    {"objectinfo.layout", "w3/name", "TextBox"},
    {"objectinfo.layout", "w3/pos", "TextBox"},
    {"objectinfo.layout", "w3/shadow", "Button"},
    {"lightinfo.layout", "w4", "Window"},
    {"lightinfo.layout", "w4/diffuse", "Button"},
    {"lightinfo.layout", "w4/specular", "Button"},
    {"lightinfo.layout", "w4/delete", "Button"},
    {"lightinfo.layout", "w4/accept", "Button"},
    {"lightinfo.layout", "w4/close", "Button"},
    {"lightinfo.layout", "w4/save", "Button"},
    {"lightinfo.layout", "w4/scroll", "ScrollBar"},
    {"lightinfo.layout", "w4/pos", "TextBox"},
    {"lightinfo.layout", "w4/cast", "Button"},
    {"lightinfo.layout", "w4/edit", "EditBox"},
    {"lightinfo.layout", "w4/lin", "EditBox"},
    {"lightinfo.layout", "w4/qu", "EditBox"},
    {"recover.layout", "recover", "Window"},
    {"recover.layout", "recover/text", "TextBox"},
    {"recover.layout", "recover/recover", "Button"},
    {"recover.layout", "recover/discard", "Button"},
    {"recover.layout", "autosave/notice", "TextBox"},
    {"question.layout", "question", "Window"},
    {"question.layout", "question/text", "TextBox"},
    {"question.layout", "question/answer1", "Button"},
    {"question.layout", "question/answer3", "Button"},
    {"worlds.layout", "folders", "Window"},
    {"worlds.layout", "folders/path", "EditBox"},
    {"worlds.layout", "folders/list", "ListBox"},
    {"worlds.layout", "folders/recent", "ListBox"},
    {"worlds.layout", "folders/ok", "Button"},
    {"worlds.layout", "newworld", "Window"},
    {"worlds.layout", "newworld/folder", "EditBox"},
    {"worlds.layout", "newworld/size", "EditBox"},
    {"worlds.layout", "newworld/height", "EditBox"},
    {"worlds.layout", "newworld/create", "Button"},
    {"menubar.layout", "pop/new", "MenuItem"},
    {"menubar.layout", "pop/open", "MenuItem"},
    {"menubar.layout", "pop/save", "MenuItem"},
    {"menubar.layout", "pop/saveas", "MenuItem"},
    {"colourpanel.layout", "WindowColorPanel", "Window"},
    {"colourpanel.layout", "widget_ColourRect", "ImageBox"},
    {"colourpanel.layout", "widget_ColourView", "Widget"},
    {"colourpanel.layout", "image_Picker", "ImageBox"},
    {"colourpanel.layout", "scroll_Range", "ScrollBar"},
    {"colourpanel.layout", "edit_Red", "EditBox"},
    {"colourpanel.layout", "edit_Green", "EditBox"},
    {"colourpanel.layout", "edit_Blue", "EditBox"},
    {"colourpanel.layout", "button_OK", "Button"},
    {"colourpanel.layout", "Button_Cancel", "Button"},
};

// Looks a widget up by name and by a kind given as text. The result is null when the name is
// missing or the widget is of another kind. A derived kind passes too, so "Widget" merely proves
// that the name exists.
MyGUI::Widget* findAs(MyGUI::Gui& gui, const std::string& name, const std::string& kind)
{
    // The widget type is a template argument, fixed at compile time, so each kind needs a lambda
    // of its own. The false makes findWidget return null where it would otherwise throw, which
    // lets the caller report the row.
    static const std::map<std::string, std::function<MyGUI::Widget*(MyGUI::Gui&, const std::string&)>> finders = {
        {"Widget", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::Widget>(n, false); }},
        {"TextBox", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::TextBox>(n, false); }},
        {"ImageBox", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::ImageBox>(n, false); }},
        {"Button", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::Button>(n, false); }},
        {"EditBox", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::EditBox>(n, false); }},
        {"ScrollBar", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::ScrollBar>(n, false); }},
        {"ComboBox", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::ComboBox>(n, false); }},
        {"ListBox", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::ListBox>(n, false); }},
        {"Window", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::Window>(n, false); }},
        {"TabControl", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::TabControl>(n, false); }},
        {"MenuBar", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::MenuBar>(n, false); }},
        {"MenuItem", [](MyGUI::Gui& g, const std::string& n) { return g.findWidget<MyGUI::MenuItem>(n, false); }},
    };
    // at() throws for a kind that isn't in the map, so a new kind in kWidgets needs an entry above
    // as well.
    return finders.at(kind)(gui, name);
}

// Tells whether a widget belongs to one layout, given that layout's top-level widgets. An empty
// list of roots gives false.
bool isUnder(MyGUI::Widget* widget, const MyGUI::VectorWidgetPtr& roots)
{
    return std::any_of(roots.begin(), roots.end(), [&](MyGUI::Widget* root) {
        // Pointers are compared, not names: a widget of the same name in another layout doesn't
        // count. The root itself is a match as well as what lies below it.
        return root == widget || root->findWidget(widget->getName()) == widget;
    });
}

// Counts the events the controllers connect to.
struct EventLog {
    // The handlers' parameters have to match the MyGUI events they are connected to. Each one
    // appends, so the vectors keep the order of arrival and show an event that came twice.
    void clicked(MyGUI::Widget* w) { clicks.push_back(w->getName()); }
    // Joins the window's name and the button's event, so the close button of w3 is logged as
    // "w3:close".
    void windowButton(MyGUI::Window* w, const std::string& event) { windowButtons.push_back(w->getName() + ":" + event); }
    void scrolled(MyGUI::ScrollBar*, size_t position) { positions.push_back(position); }
    void comboAccepted(MyGUI::ComboBox*, size_t index) { accepted.push_back(index); }
    std::vector<std::string> clicks;
    std::vector<std::string> windowButtons;
    std::vector<size_t> positions;
    std::vector<size_t> accepted;
};

using GuiMedia = GuiFixture;

TEST_F(GuiMedia, LoadsWithoutWarningsOrErrors)
{
    // The layouts were loaded by the fixture's set-up, before this body runs, so the log is all
    // there is to look at. Its entries are printed when the check fails.
    EXPECT_TRUE(log_.problems.empty()) << ::testing::PrintToString(log_.problems);
}

TEST_F(GuiMedia, EveryNamedWidgetExistsWithItsKindInItsLayout)
{
    for (const WidgetRow& row : kWidgets) {
        // Names the row in the failure messages, which would otherwise look alike for the whole
        // table.
        SCOPED_TRACE(std::string(row.name) + " in " + row.layout);
        MyGUI::Widget* found = findAs(*gui_, row.name, row.kind);
        // Has to be fatal, since isUnder() dereferences the widget. The test therefore stops at
        // the first missing row.
        ASSERT_NE(found, nullptr) << "missing or not a " << row.kind;
        EXPECT_TRUE(isUnder(found, roots_.at(row.layout)));
    }
    // The marker moves in the square's coordinates, so the square must be its parent.
    EXPECT_EQ(widget("image_Picker")->getParent(), widget("widget_ColourRect"));
    auto* tabs = gui_->findWidget<MyGUI::TabControl>("tabs");
    // Other tests select sheets by index 1, 2 and 3, so a sheet added or moved in the layout
    // affects them too.
    EXPECT_EQ(tabs->getItemCount(), 4u);
    EXPECT_EQ(tabs->getIndexSelected(), 0u);
}

TEST_F(GuiMedia, WindowsStartHiddenOrShownAsTheProgramExpects)
{
    // getVisible() reads the widget's own flag, which is the one the program switches to show
    // these.
    for (const char* hidden : {"w2", "w3", "w4", "WindowColorPanel", "status", "question", "folders", "newworld"})
        EXPECT_FALSE(widget(hidden)->getVisible()) << hidden;
    // getInheritedVisible() also needs the parents to be visible: "fps" inside a hidden parent
    // would fail here although its own flag is set.
    for (const char* shown : {"w1", "pop", "fps", "loc", "button1", "pop/ambient"})
        EXPECT_TRUE(widget(shown)->getInheritedVisible()) << shown;
}

TEST_F(GuiMedia, TextIsDrawnWithTheTrueTypeFont)
{
    auto* font = MyGUI::FontManager::getInstance().getByName(MyGUI::FontManager::getInstance().getDefaultFont());
    // Fatal because the next checks dereference the font; getByName() gives null for an unknown
    // name.
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->getTextureFont(), nullptr);
    EXPECT_GT(font->getDefaultHeight(), 10);
    // Buttons, labels, menu items, tab headers, captions and edit boxes all measure their text.
    for (const char* name : {"tb1/save", "label/size0", "button4", "pop/ambient", "w3/edit", "tb1/showbox", "fps"}) {
        // Without the second argument findWidget throws on a missing or wrongly typed widget, so
        // text is not null here.
        auto* text = gui_->findWidget<MyGUI::TextBox>(name);
        EXPECT_GT(text->getTextSize().width, 0) << name;
    }
    auto* tabs = gui_->findWidget<MyGUI::TabControl>("tabs");
    EXPECT_GT(tabs->getButtonWidthAt(0), 20);
    // Menu items take the width of their text: a zero-width item means no font.
    EXPECT_GT(widget("button1")->getWidth(), 40);
}

TEST_F(GuiMedia, PointersArrowAndHandExist)
{
    auto& resources = MyGUI::ResourceManager::getInstance();
    for (const char* name : {"arrow", "hand"}) {
        // Two ways to fail end in the same null: no resource of that name, which must be caught
        // before castType is called on it, and a resource that isn't a pointer.
        auto* pointer = resources.getByName(name) ? resources.getByName(name)->castType<MyGUI::IPointer>(false) : nullptr;
        EXPECT_NE(pointer, nullptr) << name;
    }
    auto& pointers = MyGUI::PointerManager::getInstance();
    EXPECT_EQ(pointers.getDefaultPointer(), "arrow");
    pointers.setPointer("hand");
    pointers.setVisible(true);
    // Draws a frame with the hand chosen, so the picture is really used and not just looked up.
    renderFrames(1);
    EXPECT_TRUE(pointers.isVisible());
}

TEST_F(GuiMedia, InjectedClicksReachButtonsMenuItemsAndCaptionButtons)
{
    // The delegates hold the address of this object, so it has to stay alive while clicks are
    // injected.
    EventLog events;
    // These windows start hidden, and a hidden widget gets no mouse events, so their buttons could
    // not be clicked otherwise.
    widget("w2")->setVisible(true);
    widget("w3")->setVisible(true);
    widget("WindowColorPanel")->setVisible(true);
    for (const char* name : {"tb1/save", "tb1/showbox", "button4", "button1", "button2", "button3", "pop/ambient",
                             "w2/zamknij", "w3/x", "w3/delete", "button_OK", "Button_Cancel"})
        widget(name)->eventMouseButtonClick += MyGUI::newDelegate(&events, &EventLog::clicked);
    gui_->findWidget<MyGUI::Window>("w3")->eventWindowButtonPressed += MyGUI::newDelegate(&events, &EventLog::windowButton);

    // The same twelve names as were connected above. A name has to be in both lists: connected but
    // not clicked, or clicked but not connected, it adds nothing to the log.
    const std::vector<std::string> order = {"tb1/save", "tb1/showbox", "button4", "button1", "button2", "button3",
                                            "pop/ambient", "w2/zamknij", "w3/x", "w3/delete", "button_OK", "Button_Cancel"};
    for (const std::string& name : order)
        click(widget(name));
    // Comparing the whole list catches a click that was lost, came twice or reached another
    // button, for instance because a window lay on top.
    EXPECT_EQ(events.clicks, order);

    // The caption button of the object window reports "close".
    const MyGUI::IntCoord w3 = widget("w3")->getAbsoluteCoord();
    // The caption button has no name to look up here, so it is hit by position: 14 pixels in from
    // the right edge and 13 down from the top.
    clickAt(w3.right() - 14, w3.top + 13);
    EXPECT_EQ(events.windowButtons, std::vector<std::string>{"w3:close"});
}

TEST_F(GuiMedia, DropDownListsOpenOnThePopupLayerAndAcceptAPick)
{
    auto* tabs = gui_->findWidget<MyGUI::TabControl>("tabs");
    // The combo box sits on the third sheet, index 2, and can be clicked only while that sheet is
    // the selected one.
    tabs->setIndexSelected(2);
    tabs->setSmoothShow(false);
    renderFrames(2);
    auto* combo = gui_->findWidget<MyGUI::ComboBox>("tb3/combo");
    EXPECT_TRUE(combo->getComboModeDrop());
    // Fatal, because the item names at 0 and 1 are read next.
    ASSERT_EQ(combo->getItemCount(), 2u);
    EXPECT_EQ(combo->getItemNameAt(0), "Objects");
    EXPECT_EQ(combo->getItemNameAt(1), "Other objects");
    EXPECT_TRUE(gui_->findWidget<MyGUI::ComboBox>("tb2/select")->getComboModeDrop());

    EventLog events;
    combo->eventComboAccept += MyGUI::newDelegate(&events, &EventLog::comboAccepted);
    click(combo);
    for (int i = 0; i < 30; ++i)
        renderFrames(1); // the list fades in over wall time
    // Absolute coordinates are needed, as clickAt() aims at the screen and not at the parent. The
    // pick lands 1 + 18 + 9 = 28 pixels below the box: past one whole line and half-way down the
    // second. A change of font or line height moves that target.
    const MyGUI::IntCoord box = combo->getAbsoluteCoord();
    // Second line of the list that opened below the box (18-pixel lines).
    clickAt(box.left + 30, box.bottom() + 1 + 18 + 9);
    // Indexes count from zero, so the second line is 1. A single entry also shows that opening the
    // list didn't count as a pick.
    EXPECT_EQ(events.accepted, std::vector<size_t>{1});
    EXPECT_EQ(combo->getCaption(), "Other objects");
}

// The expected state of a bar. The range is the number of positions, so the position runs from 0
// to range - 1: a range of 100 with position 99, as for w3/size, stands at its end.
struct RangeRow {
    const char* name;
    size_t range;
    size_t position;
};

TEST_F(GuiMedia, ScrollBarsAreHorizontalWithTheRangesTheControllersUse)
{
    // Height bars: 101 positions, -50 to 50 around the middle, which is where they start (strength 0).
    // Size bars start at 0 (radius 0). The object window turns by whole degrees and scales in
    // percent of the base size from its last position. The hue strip splits into six equal sectors.
    const RangeRow rows[] = {
        {"tb1/bar/height", 101, 50}, {"tb2/bar/height", 101, 50}, {"tb1/bar/size", 31, 0},
        {"tb2/bar/size", 31, 0},     {"w3/dir", 360, 0},          {"w3/size", 100, 99},
        {"w4/scroll", 5000, 0},      {"scroll_Range", 1200, 0},
    };
    // These checks don't stop the loop, so one run reports all the bars that differ.
    for (const RangeRow& row : rows) {
        auto* bar = gui_->findWidget<MyGUI::ScrollBar>(row.name);
        EXPECT_EQ(bar->getScrollRange(), row.range) << row.name;
        EXPECT_EQ(bar->getScrollPosition(), row.position) << row.name;
        EXPECT_FALSE(bar->getVerticalAlignment()) << row.name;
    }
    // 1200 positions give six sectors of 200 with nothing left over. A range of 1000 would leave a
    // remainder of 4 and uneven sectors.
    EXPECT_EQ(gui_->findWidget<MyGUI::ScrollBar>("scroll_Range")->getScrollRange() % 6, 0u);
    // The light window's "largest range" text starts as the range its bar offers.
    EXPECT_EQ(gui_->findWidget<MyGUI::EditBox>("w4/edit")->getOnlyText(),
              std::to_string(gui_->findWidget<MyGUI::ScrollBar>("w4/scroll")->getScrollRange()));

    // The arrow buttons step a bar and report its new position.
    EventLog events;
    // This bar starts at position 0, as the table above checks, and the expected values below
    // count from there.
    auto* size = gui_->findWidget<MyGUI::ScrollBar>("tb1/bar/size");
    size->eventScrollChangePosition += MyGUI::newDelegate(&events, &EventLog::scrolled);
    const MyGUI::IntCoord c = size->getAbsoluteCoord();
    // Aims 8 pixels inside the right edge at half height, where the bar's increasing arrow button
    // is.
    clickAt(c.right() - 8, c.top + c.height / 2);
    clickAt(c.right() - 8, c.top + c.height / 2);
    // Two clicks from 0 give 1 and then 2: the event carries the position after the step, and
    // comes once for a click.
    EXPECT_EQ(events.positions, (std::vector<size_t>{1, 2}));
}

// Every control lies inside its parent and every caption fits its text area at 1024x768.
void checkTidy(MyGUI::Widget* w, const MyGUI::IntCoord& screen)
{
    // Visibility isn't looked at, so hidden windows are checked in the same way as shown ones.
    const MyGUI::IntCoord c = w->getAbsoluteCoord();
    MyGUI::Widget* parent = w->getParent();
    // A top-level widget has no parent and is held against the screen. Below that the direct
    // parent is enough: if every step of the way down fits, the innermost widget lies inside the
    // screen too.
    const MyGUI::IntCoord outer = parent ? parent->getAbsoluteCoord() : screen;
    // Touching edges are allowed: a child as large as its parent passes, and one pixel more on a
    // side fails.
    EXPECT_TRUE(c.left >= outer.left && c.top >= outer.top && c.right() <= outer.right() && c.bottom() <= outer.bottom())
        << "'" << w->getName() << "' (" << w->getTypeName() << ") " << c.print() << " leaves its parent " << outer.print();
    // castType(false) gives null for widgets without text, which skips them here. The children of
    // a TabItem are still visited, because the recursion stands outside this condition.
    if (auto* text = w->castType<MyGUI::TextBox>(false); text && w->getTypeName() != "TabItem" && !text->getCaption().empty()) {
        // Compares the drawn size of the caption with the area the skin leaves for text, which can
        // be smaller than the widget itself.
        EXPECT_LE(text->getTextSize().width, text->getTextRegion().width)
            << "caption of '" << w->getName() << "' is cut: " << text->getCaption().asUTF8();
        EXPECT_LE(text->getTextSize().height, text->getTextRegion().height) << "caption of '" << w->getName() << "'";
    }
    // Goes down to the leaves. The checks above aren't fatal, so one misplaced widget doesn't hide
    // problems deeper down.
    for (size_t i = 0; i < w->getChildCount(); ++i)
        checkTidy(w->getChildAt(i), screen);
}

TEST_F(GuiMedia, ControlsFitTheirParentsAndTheirText)
{
    // The values are left, top, width and height, so right() is 1024 and bottom() is 768.
    const MyGUI::IntCoord screen(0, 0, 1024, 768);
    for (const auto& [layout, roots] : roots_)
        for (MyGUI::Widget* root : roots) {
            // checkTidy() calls itself and its messages name just the widget and its parent; the
            // trace adds the layout to look in.
            SCOPED_TRACE(layout);
            checkTidy(root, screen);
        }
    // The windows that can be open together do not cover each other.
    const char* windows[] = {"w1", "w2", "w3", "w4", "WindowColorPanel"};
    // Starting j at i + 1 compares a pair once and never a window with itself: five windows make
    // ten pairs.
    for (size_t i = 0; i < std::size(windows); ++i)
        for (size_t j = i + 1; j < std::size(windows); ++j)
        {
            // Coordinates don't depend on visibility, so the windows needn't be shown for this.
            const MyGUI::IntCoord a = widget(windows[i])->getAbsoluteCoord();
            const MyGUI::IntCoord b = widget(windows[j])->getAbsoluteCoord();
            // Two rectangles are apart when one ends before the other begins, across or down. A
            // shared edge is fine: a window ending at x = 300 and one starting at 300 don't
            // overlap.
            const bool apart = a.right() <= b.left || b.right() <= a.left || a.bottom() <= b.top || b.bottom() <= a.top;
            EXPECT_TRUE(apart) << windows[i] << " overlaps " << windows[j];
        }
}

// Shows every window with the texts the running editor puts in, and writes /tmp/gui-shot.png;
// the tool window's other sheets go to /tmp/gui-shot-sheet1.png to -sheet3.png, the load screen
// to /tmp/gui-loading.png.
TEST_F(GuiMedia, Screenshot)
{
    // These start hidden and would be absent from the picture.
    for (const char* name : {"w2", "w3", "w4", "WindowColorPanel"})
        widget(name)->setVisible(true);
    gui_->findWidget<MyGUI::TextBox>("fps")->setCaption("FPS: 59.8802 Tri: 48210");
    gui_->findWidget<MyGUI::TextBox>("loc")->setCaption("X: 100 \nY: 12.5\nZ: 350");
    gui_->findWidget<MyGUI::TextBox>("status")->setCaption("Undo: scale house01");
    gui_->findWidget<MyGUI::TextBox>("status")->setVisible(true);
    gui_->findWidget<MyGUI::TextBox>("w3/name")->setCaption("Name: house01");
    gui_->findWidget<MyGUI::TextBox>("w3/pos")->setCaption("X: 100, Y: 0, Z: 350");
    gui_->findWidget<MyGUI::Button>("tb1/showbox")->setStateSelected(true);
    gui_->findWidget<MyGUI::Button>("w4/cast")->setStateSelected(true);
    gui_->findWidget<MyGUI::Widget>("button4")->setColour(MyGUI::Colour::Green);
    gui_->findWidget<MyGUI::ScrollBar>("tb1/bar/size")->setScrollPosition(7);
    gui_->findWidget<MyGUI::TextBox>("label/size0")->setCaption("Size (7)");
    auto* list = gui_->findWidget<MyGUI::ListBox>("tb3/list");
    for (const char* item : {"house.oxml", "tree.oxml", "lamp.oxml"})
        list->addItem(item);
    // A stand-in for the picker's gradient so the square is not empty.
    MyGUI::ITexture* tex = MyGUI::RenderManager::getInstance().createTexture("shot.gradient");
    // The Write usage is what the lock below asks for. Four channels of one byte make 32 * 32 * 4
    // = 4096 bytes.
    tex->createManual(32, 32, MyGUI::TextureUsage::Static | MyGUI::TextureUsage::Write, MyGUI::PixelFormat::R8G8B8A8);
    auto* px = static_cast<MyGUI::uint8*>(tex->lock(MyGUI::TextureUsage::Write));
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) {
            // Both run from 0 to 31/32 and stay below 1, so the products below remain between 0
            // and 255 and fit a byte.
            const float x = i / 32.0f, y = j / 32.0f;
            // Rows follow one another without a gap, four bytes to a pixel: i = 2, j = 1 is at
            // byte (32 + 2) * 4 = 136.
            MyGUI::uint8* p = px + (j * 32 + i) * 4;
            // White at the top left, green towards the right, darker towards the bottom. At i =
            // 16, j = 0 the bytes are 127, 255, 127. The first and third are always equal, so
            // swapping red and blue in the pixel format would change nothing.
            p[0] = static_cast<MyGUI::uint8>((1 - y) * (1 - x) * 255);
            p[1] = static_cast<MyGUI::uint8>((1 - y) * 255);
            p[2] = static_cast<MyGUI::uint8>((1 - y) * (1 - x) * 255);
            p[3] = 255;
        }
    // The pixels have to be handed back before a frame draws with the texture.
    tex->unlock();
    // The image box takes the texture by name, so this has to be the name it was created under.
    gui_->findWidget<MyGUI::ImageBox>("widget_ColourRect")->setImageTexture("shot.gradient");
    // The position is relative to the parent, the colour square, and not to the screen.
    widget("image_Picker")->setPosition(152, 72);
    widget("widget_ColourView")->setColour(MyGUI::Colour(0.2f, 0.8f, 0.3f));
    MyGUI::InputManager::getInstance().injectMouseMove(200, 300, 0);
    // The changes above reach the picture only once frames are drawn; writing the file saves what
    // was rendered last.
    renderFrames(3);
    screen_->writeContentsToFile("/tmp/gui-shot.png");
    // The other three sheets of the tool window.
    auto* tabs = gui_->findWidget<MyGUI::TabControl>("tabs");
    // Switched off before the sheets change, as just two frames are drawn per sheet and a fade
    // could be caught half-way.
    tabs->setSmoothShow(false);
    gui_->findWidget<MyGUI::ComboBox>("tb2/select")->addItem("diffuse - black");
    // Selecting index 0 needs an item to be there, so the entry is added first.
    gui_->findWidget<MyGUI::ComboBox>("tb2/select")->setIndexSelected(0);
    // Sheet 0 is missing here because it was the selected one in the first picture.
    for (size_t sheet : {1, 2, 3}) {
        tabs->setIndexSelected(sheet);
        renderFrames(2);
        screen_->writeContentsToFile("/tmp/gui-shot-sheet" + std::to_string(sheet) + ".png");
    }

    // Hidden by the fixture, the load screen is brought back last, so that the pictures before it
    // are taken without it.
    widget("loading")->setVisible(true);
    renderFrames(2);
    screen_->writeContentsToFile("/tmp/gui-loading.png");
    // Comes after the last frame of the test, since widget_ColourRect was given this texture to
    // draw.
    MyGUI::RenderManager::getInstance().destroyTexture(tex);
    // No pixels are compared: the test passes when nothing above throws or fails, and judging the
    // pictures is left to the reader.
    SUCCEED();
}

} // namespace
