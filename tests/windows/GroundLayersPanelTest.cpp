/*
 * Drives the ground-layer image list, tiling field and button of the real layout through simulated
 * clicks and typing, and checks what the panel hands on. The fixture builds the panel over the
 * layout's widgets and stores each call of its apply callback in one list. Tests fill the image
 * list, show a layer, then click the button and compare that list with the expected texture and
 * tiling. The folder search is tested apart from the widgets, on temporary folders. Calls within a
 * test build on each other, because the panel keeps its images, selection and tiling text between
 * them.
 */
#include "WindowsFixture.h"

#include "GroundLayersPanel.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// The panel on the real main layout, with the Texture sheet in front so that clicks reach it.
class GroundLayersPanelTest : public WindowsFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function, so it is checked
        // here before gui_ is used.
        WindowsFixture::SetUp();
        if (HasFatalFailure())
            return;
        panel_ = std::make_unique<Gui::GroundLayersPanel>(gui_.get());
        // The callback captures the fixture, so the panel must not outlive it.
        panel_->onApply = [this](const std::string& texture, double tiling) { applied_.push_back({texture, tiling}); };
        auto* tabs = widget<MyGUI::TabControl>("tabs");
        // Without the fade the new sheet is in place at once. Sheets count from 0, so index 1 is
        // the second one.
        tabs->setSmoothShow(false);
        tabs->setIndexSelected(1);
        renderFrames(2);
    }
    void TearDown() override
    {
        // The panel was built on gui_, so it goes before the base fixture is torn down.
        panel_.reset();
        WindowsFixture::TearDown();
    }

    MyGUI::ListBox* images() { return widget<MyGUI::ListBox>("tb2/layer/images"); }
    MyGUI::EditBox* tiling() { return widget<MyGUI::EditBox>("tb2/layer/tiling"); }
    std::string selected()
    {
        const size_t index = images()->getIndexSelected();
        // ITEM_NONE is no valid index for getItemNameAt, so the empty selection gets its own text.
        return index == MyGUI::ITEM_NONE ? "(none)" : images()->getItemNameAt(index).asUTF8();
    }
    std::vector<std::string> items()
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < images()->getItemCount(); ++i)
            names.push_back(images()->getItemNameAt(i).asUTF8());
        return names;
    }
    // The colour the field's text is drawn in (by the text piece of its client).
    MyGUI::Colour tilingColour()
    {
        MyGUI::ISubWidgetText* text = tiling()->getClientWidget()->getSubWidgetText();
        // Without a text piece the result is fully transparent, which the alpha check in the
        // bad-tiling test tells apart from a real skin colour.
        return text ? text->getTextColour() : MyGUI::Colour::Zero;
    }
    bool redTiling() { return tilingColour() == MyGUI::Colour::Red; }

    struct Applied {
        std::string texture;
        double tiling;
        // Tilings are compared exactly: a typed 0.001 must arrive as the same double as the
        // literal, so a value passed through float would not match.
        bool operator==(const Applied& other) const { return texture == other.texture && tiling == other.tiling; }
    };

    std::unique_ptr<Gui::GroundLayersPanel> panel_;
    std::vector<Applied> applied_;
};

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        path = fs::temp_directory_path() / ("ground-images-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The error_code form keeps the destructor from throwing. Symbolic links are removed
        // themselves, not followed, so a link into another TempFolder leaves that folder's files
        // alone.
        fs::remove_all(path, ignored);
    }
    void file(const std::string& name)
    {
        // Creates the subfolder first, so that a name such as "textures/rock.png" works. The
        // content is a single letter, so the search has to go by name and file type, not by
        // decoding an image.
        fs::create_directories((path / name).parent_path());
        std::ofstream(path / name) << "x";
    }
    fs::path path;
};

TEST_F(GroundLayersPanelTest, FindImagesListsTheImagesOfTheFolderAndItsTexturesFolderOnly)
{
    TempFolder media;
    TempFolder outside;
    outside.file("far.png");
    for (const char* name : {"Dirt.jpg", "b.png", "c.jpeg", "d.bmp", "e.tga", "f.dds", "g.ppm", "UPPER.PNG", "notes.txt",
                             ".hidden.png", "png", "bad#name.png", "textures/rock.png", "textures/Sand.TGA",
                             "textures/h.jpg", "textures/readme.txt", "textures/.x.jpg", "textures/deeper/deep.png"})
        media.file(name);
    // A folder with an image's name and links to image files must all be left out, even the link
    // whose target lies in the same folder.
    fs::create_directories(media.path / "folder.png");
    fs::create_symlink(media.path / "b.png", media.path / "inside-link.png");
    fs::create_symlink(outside.path / "far.png", media.path / "textures/far.png");

    // Names sort with capitals before lower case: UPPER.PNG comes before b.png, and
    // textures/Sand.TGA before textures/h.jpg.
    const std::vector<std::string> expected = {"Dirt.jpg", "UPPER.PNG",         "b.png",          "c.jpeg",
                                               "d.bmp",    "e.tga",             "f.dds",          "g.ppm",
                                               "textures/Sand.TGA", "textures/h.jpg", "textures/rock.png"};
    EXPECT_EQ(Gui::GroundLayersPanel::findImages(media.path.string()), expected);

    // A "textures" that is a link to another folder is not looked into; a missing folder has none.
    TempFolder linked;
    linked.file("top.png");
    fs::create_directory_symlink(outside.path, linked.path / "textures");
    EXPECT_EQ(Gui::GroundLayersPanel::findImages(linked.path.string()), std::vector<std::string>{"top.png"});
    EXPECT_TRUE(Gui::GroundLayersPanel::findImages((media.path / "missing").string()).empty());
}

TEST_F(GroundLayersPanelTest, ShowLayerSelectsTheTextureAddingAMissingOneAtTheTopAndShowsTheTiling)
{
    panel_->setImages({"Dirt.jpg", "textures/rock.png", "grass.png"});
    EXPECT_EQ(items(), (std::vector<std::string>{"Dirt.jpg", "textures/rock.png", "grass.png"}));
    EXPECT_EQ(selected(), "(none)");

    struct Row {
        const char* texture;
        double tiling;
        const char* shown;
        std::vector<std::string> items;
    };
    // The rows run in order on one panel. The second adds terr_rock6.jpg at the top, where it
    // stays; the fourth shows it again and must not add it twice.
    const Row rows[] = {
        {"textures/rock.png", 2.5, "2.5", {"Dirt.jpg", "textures/rock.png", "grass.png"}},
        {"terr_rock6.jpg", 4, "4", {"terr_rock6.jpg", "Dirt.jpg", "textures/rock.png", "grass.png"}},
        {"grass.png", 0.125, "0.125", {"terr_rock6.jpg", "Dirt.jpg", "textures/rock.png", "grass.png"}},
        {"terr_rock6.jpg", 1000, "1000", {"terr_rock6.jpg", "Dirt.jpg", "textures/rock.png", "grass.png"}},
        {"Dirt.jpg", 0.001, "0.001", {"terr_rock6.jpg", "Dirt.jpg", "textures/rock.png", "grass.png"}},
        {"Dirt.jpg", 5, "5", {"terr_rock6.jpg", "Dirt.jpg", "textures/rock.png", "grass.png"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.texture) + " " + row.shown);
        panel_->showLayer(row.texture, row.tiling);
        EXPECT_EQ(selected(), row.texture);
        EXPECT_EQ(items(), row.items);
        EXPECT_EQ(tiling()->getOnlyText(), row.shown);
    }

    // New images keep the selection when it is still among them.
    panel_->setImages({"a.png", "Dirt.jpg"});
    EXPECT_EQ(selected(), "Dirt.jpg");
    panel_->setImages({"a.png"});
    EXPECT_EQ(selected(), "(none)");
}

TEST_F(GroundLayersPanelTest, UseForLayerHandsOnTheClickedImageAndTheTypedTiling)
{
    panel_->setImages({"Dirt.jpg", "textures/rock.png", "grass.png"});
    panel_->showLayer("Dirt.jpg", 5);
    click(widget("tb2/layer/apply"));
    EXPECT_EQ(applied_, (std::vector<Applied>{{"Dirt.jpg", 5}}));

    struct Row {
        size_t line;
        const char* typed;
        Applied expected;
    };
    // 1000 and 0.001 are accepted here, while the next test has 1001 and 0.0009 refused. Spaces
    // around the number are allowed.
    const Row rows[] = {{1, "2.5", {"textures/rock.png", 2.5}},
                        {2, "1000", {"grass.png", 1000}},
                        {0, " 0.001 ", {"Dirt.jpg", 0.001}},
                        {1, "12", {"textures/rock.png", 12}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Emptied for each row, so the comparison also proves that one click makes exactly one
        // call.
        applied_.clear();
        click(images()->getWidgetByIndex(row.line));
        ASSERT_EQ(images()->getIndexSelected(), row.line);
        type(tiling(), row.typed);
        click(widget("tb2/layer/apply"));
        EXPECT_EQ(applied_, std::vector<Applied>{row.expected});
        EXPECT_FALSE(redTiling());
        EXPECT_FALSE(panel_->tilingMarked());
    }
}

TEST_F(GroundLayersPanelTest, ABadTilingIsMarkedAndNoImageCallsNothing)
{
    // The skin's own text colour, which the mark replaces and gives back.
    const MyGUI::Colour plain = tilingColour();
    ASSERT_NE(plain, MyGUI::Colour::Red);
    ASSERT_GT(plain.alpha, 0.0f);
    panel_->setImages({"Dirt.jpg", "grass.png"});
    panel_->showLayer("grass.png", 4);
    // Covers non-numbers, values out of range, an empty field, trailing characters, nan and inf,
    // and a decimal comma.
    for (const char* typed : {"abc", "0", "-1", "", "5x", "1001", "0.0009", "nan", "inf", "1,5"}) {
        SCOPED_TRACE(std::string("'") + typed + "'");
        type(tiling(), typed);
        // The previous round left the field marked, so this also checks that typing clears the
        // mark.
        EXPECT_EQ(tilingColour(), plain) << "not marked before the click";
        click(widget("tb2/layer/apply"));
        EXPECT_TRUE(redTiling());
        EXPECT_TRUE(panel_->tilingMarked());
        EXPECT_TRUE(applied_.empty());
    }
    // Typing takes the mark away; showing a layer does too.
    type(tiling(), "3");
    EXPECT_FALSE(redTiling());
    click(widget("tb2/layer/apply"));
    type(tiling(), "x");
    click(widget("tb2/layer/apply"));
    ASSERT_TRUE(redTiling());
    panel_->showLayer("Dirt.jpg", 5);
    EXPECT_EQ(tilingColour(), plain);
    // Only the click with "3" got through; the one with "x" and showLayer itself added nothing.
    EXPECT_EQ(applied_, (std::vector<Applied>{{"grass.png", 3}}));

    // No image selected: a good tiling is not marked and nothing is called.
    applied_.clear();
    // Neither name matches the selected Dirt.jpg, so the selection is lost while the valid tiling
    // 5 stays in the field.
    panel_->setImages({"a.png", "b.png"});
    ASSERT_EQ(images()->getIndexSelected(), MyGUI::ITEM_NONE);
    click(widget("tb2/layer/apply"));
    EXPECT_TRUE(applied_.empty());
    EXPECT_FALSE(redTiling());
}

TEST_F(GroundLayersPanelTest, WidgetsLieInsideTheTextureSheetBelowTheStrengthBar)
{
    MyGUI::Widget* sheet = widget("tb2");
    const MyGUI::IntCoord area = sheet->getAbsoluteCoord();
    const int below = widget("tb2/bar/height")->getAbsoluteCoord().bottom();
    MyGUI::Widget* caption = nullptr;
    for (size_t i = 0; i < sheet->getChildCount(); ++i) {
        auto* text = sheet->getChildAt(i)->castType<MyGUI::TextBox>(false);
        // The exact type name matters because MyGUI's Button and EditBox derive from TextBox and
        // would pass the cast too.
        if (text && text->getTypeName() == "TextBox" && text->getCaption() == "Tiling")
            caption = text;
    }
    ASSERT_NE(caption, nullptr) << "no \"Tiling\" caption on the sheet";
    std::vector<MyGUI::IntCoord> placed;
    for (MyGUI::Widget* w : {widget("tb2/layer/images"), caption, widget("tb2/layer/tiling"), widget("tb2/layer/apply")}) {
        SCOPED_TRACE(w->getName());
        const MyGUI::IntCoord c = w->getAbsoluteCoord();
        EXPECT_EQ(w->getParent(), sheet);
        EXPECT_TRUE(w->getInheritedVisible());
        EXPECT_GE(c.left, area.left);
        EXPECT_LE(c.right(), area.right());
        EXPECT_GT(c.top, below);
        EXPECT_LE(c.bottom(), area.bottom());
        // Comparing with the widgets already placed tests each pair once, six for the four
        // widgets. Edges may touch: one ending at 100 and another starting at 100 do not overlap.
        for (const MyGUI::IntCoord& other : placed)
            EXPECT_TRUE(c.right() <= other.left || other.right() <= c.left || c.bottom() <= other.top ||
                        other.bottom() <= c.top)
                << c.print() << " overlaps " << other.print();
        placed.push_back(c);
    }
    EXPECT_GE(widget("tb2/layer/images")->getHeight(), 60);
    EXPECT_EQ(widget<MyGUI::Button>("tb2/layer/apply")->getCaption(), "Use for layer");
}

} // namespace
