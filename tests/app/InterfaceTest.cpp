/*
 * Drives the editor's interface handlers on a started application and checks what they leave in
 * the widgets, the DataConnector and the ground. The tests call the handlers themselves and pass
 * the widget concerned, because setting a MyGUI list or scroll bar from code does not raise its
 * event. Brush size and height are held once in the DataConnector, so both brush sheets have to
 * agree with it and with each other. The save test also looks at the disk, under the folder the
 * fixture provides.
 */
#include "AppFixture.h"

#include "DataConnector.h"
#include "Interface.h"
#include "Stronicowanie.h"

#include <MyGUI.h>

#include <filesystem>

namespace {

class InterfaceTest : public StartedApp {
protected:
    // MyGUI's findWidget throws when the name is unknown or the widget is not a T, so a renamed
    // widget ends the test with an exception instead of a null pointer.
    template <typename T = MyGUI::Widget>
    T* widget(const std::string& name) { return app_->mGUI->findWidget<T>(name); }
    DataConnector* data() { return app_->getDataConnector(); }
};

TEST_F(InterfaceTest, StartUpEndsInWalkMode)
{
    ASSERT_NE(app_->inter, nullptr);
    EXPECT_EQ(data()->freeMode, 1u);
    EXPECT_EQ(widget<MyGUI::TabControl>("tabs")->getIndexSelected(), 0u);
    EXPECT_FALSE(widget("w3")->getVisible());
    EXPECT_FALSE(widget("w4")->getVisible());
    // The expected numbers assume a view 1024 pixels wide: the fps text starts 200 pixels from the
    // right edge, at 824.
    EXPECT_EQ(widget("fps")->getLeft(), 1024 - 200);
    EXPECT_EQ(widget("pop")->getWidth(), 1024);
}

TEST_F(InterfaceTest, ModeButtonsSetModeLayerAndSheet)
{
    struct Case { const char* button; unsigned mode; int layer; size_t sheet; };
    Ogre::Stronicowanie* ground = app_->st;
    // Must come before the loop: the first case, "button3", expects layer 2 afterwards, which
    // shows that this mode leaves the ground's layer alone. The other buttons set a layer of their
    // own.
    ground->setSelectedLayer(2);
    // "Paint texture" paints the layer chosen in the list last (here the third).
    const Case cases[] = {{"button3", 4, 2, 2}, {"button2", 2, 3, 1}, {"button1", 3, 0, 0}, {"button4", 1, 0, 0}};
    for (const Case& c : cases) {
        // List rows count from 0 but the layers they choose start at 1, so row 2 makes "button2"
        // expect layer 3. The row is set again for each case, and the last check in the loop shows
        // that changing mode does not move it.
        widget<MyGUI::ComboBox>("tb2/select")->setIndexSelected(2);
        app_->inter->clickMenu(widget(c.button));
        EXPECT_EQ(data()->freeMode, c.mode) << c.button;
        EXPECT_EQ(ground->getSelectedLayer(), c.layer) << c.button;
        EXPECT_EQ(widget<MyGUI::TabControl>("tabs")->getIndexSelected(), c.sheet) << c.button;
        EXPECT_EQ(widget<MyGUI::ComboBox>("tb2/select")->getIndexSelected(), 2u) << c.button;
    }
    // The last case left layer 0 selected, so the 3 found here can only come from tb2Select.
    app_->inter->tb2Select(widget<MyGUI::ComboBox>("tb2/select"), 2);
    EXPECT_EQ(ground->getSelectedLayer(), 3);
}

TEST_F(InterfaceTest, BrushBarsSetTheSharedBrushAndTheSheetsLabels)
{
    auto* height = widget<MyGUI::ScrollBar>("tb1/bar/height");
    // A range of 11 gives positions 0 to 10 with height zero in the middle, at 5: position 0 means
    // -5 and position 10 means 5.
    height->setScrollRange(11);
    app_->inter->tb1ScrollHeight(height, 0);
    EXPECT_EQ(data()->painHeight, -5);
    EXPECT_EQ(widget<MyGUI::TextBox>("label/height0")->getCaption(), "Height (-5)");
    app_->inter->tb1ScrollHeight(height, 10);
    EXPECT_EQ(data()->painHeight, 5);

    app_->inter->clickMenu(widget("button2"));
    // The handler named for the first sheet is also given the second sheet's bar; it writes the
    // same painSize, and the label checked is the second sheet's.
    app_->inter->tb1ScrollSize(widget<MyGUI::ScrollBar>("tb2/bar/size"), 7);
    EXPECT_EQ(data()->painSize, 7u);
    EXPECT_EQ(widget<MyGUI::TextBox>("label/size1")->getCaption(), "Size (7)");
}

TEST_F(InterfaceTest, BothBrushSheetsShowWhatTheNextStrokeUses)
{
    // A bar moved on either sheet moves its twin on the other, and both labels follow.
    struct Case { const char* bar; const char* twin; size_t position; const char* caption; const char* kind; };
    // Here height zero lies at position 50: 80 gives 30 and 10 gives -40. The cases run in order,
    // and the last one of each kind decides the values checked after the loop.
    const Case cases[] = {
        {"tb1/bar/size", "tb2/bar/size", 22, "Size (22)", "size"},
        {"tb2/bar/size", "tb1/bar/size", 5, "Size (5)", "size"},
        {"tb2/bar/height", "tb1/bar/height", 80, "Height (30)", "height"},
        {"tb1/bar/height", "tb2/bar/height", 10, "Height (-40)", "height"},
    };
    for (const Case& c : cases) {
        auto* bar = widget<MyGUI::ScrollBar>(c.bar);
        // The twin is given the same position, not the same value, so the two bars agree only
        // while their ranges are equal.
        ASSERT_EQ(bar->getScrollRange(), widget<MyGUI::ScrollBar>(c.twin)->getScrollRange()) << c.bar;
        if (std::string(c.kind) == "size")
            app_->inter->tb1ScrollSize(bar, c.position);
        else
            app_->inter->tb1ScrollHeight(bar, c.position);
        EXPECT_EQ(widget<MyGUI::ScrollBar>(c.twin)->getScrollPosition(), c.position) << c.bar;
        for (const char* label : {"0", "1"})
            EXPECT_EQ(widget<MyGUI::TextBox>(std::string("label/") + c.kind + label)->getCaption(), c.caption) << c.bar;
    }
    EXPECT_EQ(data()->painSize, 5u);
    EXPECT_EQ(data()->painHeight, -40);
}

TEST_F(InterfaceTest, ObjectListsShowOnlyTemplates)
{
    auto* list = widget<MyGUI::ListBox>("tb3/list");
    ASSERT_GT(list->getItemCount(), 0u);
    auto* sets = widget<MyGUI::ComboBox>("tb3/combo");
    // The first two sets must list something, or the loop over the names would pass without
    // checking anything.
    for (size_t index : {0u, 1u}) {
        app_->inter->tb3Select(sets, index);
        ASSERT_GT(list->getItemCount(), 0u);
        for (size_t i = 0; i < list->getItemCount(); ++i) {
            const std::string name = list->getItemNameAt(i);
            EXPECT_EQ(name.substr(name.size() - 5), ".oxml") << name;
        }
    }
    // Comes after a set that filled the list, so a count of 0 also shows that the old entries were
    // cleared.
    app_->inter->tb3Select(sets, 2);
    EXPECT_EQ(list->getItemCount(), 0u);
}

TEST_F(InterfaceTest, SaveWritesTheMapIntoTheWorkingFolderAndConfirms)
{
    const std::filesystem::path media = std::filesystem::path(folder_->path()) / "Media";
    // Both files are removed first, so finding them afterwards proves that this save wrote them.
    // If mapa.bin were still missing, file_size would throw and fail the test.
    std::filesystem::remove(media / "mapa.bin");
    std::filesystem::remove(media / "terrain.png");
    app_->inter->tb1SaveToFile(widget("tb1/save"));
    EXPECT_EQ(std::filesystem::file_size(media / "mapa.bin"), 2000000u);
    EXPECT_TRUE(std::filesystem::exists(media / "terrain.png"));
    EXPECT_TRUE(widget("w2")->getVisible());
    app_->inter->tb1OknoZamknij(widget("w2/zamknij"));
    EXPECT_FALSE(widget("w2")->getVisible());
}

TEST_F(InterfaceTest, LabelsAndPageBoxes)
{
    // 100000 needs six significant digits; with fewer it would be shown as 1e+05.
    app_->inter->setCORD(Ogre::Vector3(1.5f, -2, 100000));
    EXPECT_EQ(widget<MyGUI::TextBox>("loc")->getCaption(), "X: 1.5 \nY: -2\nZ: 100000");
    app_->inter->setFPS("FPS: 60 Tri: 10");
    EXPECT_EQ(widget<MyGUI::TextBox>("fps")->getCaption(), "FPS: 60 Tri: 10");

    auto* box = widget<MyGUI::Button>("tb1/showbox");
    // The handler toggles: the first call selects the button and shows the box of the first page
    // in lista, the second hides that box again.
    app_->inter->tb1ShowBox(box);
    EXPECT_TRUE(box->getStateSelected());
    EXPECT_TRUE(app_->st->lista.front()->cn0->getShowBoundingBox());
    app_->inter->tb1ShowBox(box);
    EXPECT_FALSE(app_->st->lista.front()->cn0->getShowBoundingBox());
}

} // namespace
