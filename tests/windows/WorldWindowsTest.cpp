// The windows of the worlds' menu on the real layouts: the folder chooser lists folders, marks
// the worlds among them and walks in and out of them; the new world's window reads its fields and
// says what it cannot use.
#include "WindowsFixture.h"

#include "FolderChooser.h"
#include "NewWorldWindow.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives each test a small folder tree on disk, removed again before the GUI is taken down.
class WorldWindowsTest : public WindowsFixture {
protected:
    void SetUp() override
    {
        WindowsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The process id keeps test runs side by side apart. Removing the folder first clears what
        // an interrupted run with the same id may have left.
        root_ = fs::temp_directory_path() / ("world-windows-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // Parents are created along the way, so "b-world/Media" also makes b-world. The folders
        // holding Media are the ones expected to be marked as worlds; .hidden and file.txt are
        // there to be left out of the list.
        for (const char* folder : {"b-world/Media", "a-plain", ".hidden", "c-world/Media", "a-plain/inner"})
            fs::create_directories(root_ / folder);
        std::ofstream(root_ / "file.txt") << "x";
    }
    void TearDown() override
    {
        fs::remove_all(root_);
        WindowsFixture::TearDown();
    }
    fs::path root_;
};

TEST_F(WorldWindowsTest, TheFolderChooserMarksWorldsAndWalksThroughFolders)
{
    EXPECT_EQ(Gui::FolderChooser::entries(root_.string()),
              (std::vector<std::string>{"..", "a-plain/", "[world] b-world", "[world] c-world"}));
    EXPECT_EQ(Gui::FolderChooser::entries("/").front() == "..", false) << "no way up from the root";

    Gui::FolderChooser chooser(gui_.get());
    std::vector<std::string> chosen;
    // The text the callback returns is the problem to show, and an empty one lets the window
    // close. The first choice is refused and the second accepted, so both ways are taken.
    chooser.open("Open world", "Open", root_.string(), {(root_ / "c-world").string()}, [&](const std::string& folder) {
        chosen.push_back(folder);
        return chosen.size() == 1 ? std::string("not this one") : std::string();
    });
    ASSERT_TRUE(chooser.shown());
    // The index counts the rows of entries() as listed above, with ".." at 0, so 1 is a-plain/ and
    // 2 is b-world.
    chooser.pick(1); // into a-plain/
    EXPECT_EQ(chooser.folder(), (root_ / "a-plain").string());
    chooser.pick(0); // ..
    EXPECT_EQ(chooser.folder(), root_.string());
    chooser.pick(2); // a world is chosen, not gone into
    EXPECT_EQ(chooser.folder(), (root_ / "b-world").string());
    chooser.accept();
    EXPECT_TRUE(chooser.shown()) << "a problem keeps the window open";
    EXPECT_EQ(widget<MyGUI::TextBox>("folders/problem")->getCaption(), "not this one");
    // The recent list passed to open() holds only c-world, which now replaces b-world as the
    // choice.
    chooser.pickRecent(0);
    chooser.accept();
    EXPECT_FALSE(chooser.shown());
    EXPECT_EQ(chosen, (std::vector<std::string>{(root_ / "b-world").string(), (root_ / "c-world").string()}));
}

TEST_F(WorldWindowsTest, TheNewWorldWindowReadsItsFieldsOrSaysWhatIsWrong)
{
    Gui::NewWorldWindow window(gui_.get());
    std::vector<Gui::NewWorldWindow::Request> made;
    window.open((root_ / "new").string(), [&](const Gui::NewWorldWindow::Request& request) {
        made.push_back(request);
        return std::string();
    });
    struct Case {
        const char *folder, *size, *height;
        bool usable;
        const char* said;
    };
    // The sizes 49 and 16386 lie one outside the allowed range on either side. The ground height
    // must be a whole number that fits 16 signed bits, so 40000 and -5.5 fail for different
    // reasons. The last row shows that a capital X separates the sizes as well.
    const Case cases[] = {
        {"", "1000x1000", "0", false, "folder"},
        {"w", "1000", "0", false, "WIDTHxHEIGHT"},
        {"w", "49x1000", "0", false, "50 to 16385"},
        {"w", "1000x16386", "0", false, "50 to 16385"},
        {"w", "10a0x100", "0", false, "WIDTHxHEIGHT"},
        {"w", "300x200", "40000", false, "-32768 to 32767"},
        {"w", "300x200", "-5.5", false, "whole number"},
        {"w", "300X200", "-50", true, ""},
    };
    for (const Case& c : cases) {
        window.set(c.folder, c.size, c.height);
        Gui::NewWorldWindow::Request request;
        std::string why;
        EXPECT_EQ(window.read(request, why), c.usable) << c.size << " " << c.height;
        EXPECT_NE(why.find(c.said), std::string::npos) << c.size << " " << c.height << ": " << why;
        // Only the 300X200 row is usable, so its numbers can be written here directly.
        if (c.usable) {
            EXPECT_EQ(request.width, 300);
            EXPECT_EQ(request.height, 200);
            EXPECT_EQ(request.ground, -50);
        }
    }
    // A refused accept() leaves the window open and does not reach the callback: made holds one
    // request at the end, the 64x80 one.
    window.set("w", "1x1", "0");
    window.accept();
    EXPECT_TRUE(window.shown());
    EXPECT_NE(window.problemText().find("WIDTHxHEIGHT"), std::string::npos);
    window.set("w", "64x80", "3");
    window.accept();
    EXPECT_FALSE(window.shown());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].width, 64);
}

} // namespace
