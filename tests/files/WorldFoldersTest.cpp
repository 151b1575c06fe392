// The folders the editor works with: which world a command line opens (and what it refuses),
// the recent worlds' list, and what "Save as..." copies into a new folder besides the files a
// save writes.
#include "ProgramFolders.h"
#include "RecentWorlds.h"
#include "WorldFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Gives the tests a scratch folder of their own and a way to build world folders in it. The tree
// is emptied both before and after a test, so a run that died half-way leaves nothing for the next
// one.
class WorldFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folders.
        root = fs::temp_directory_path() / ("world-folders-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // A world folder with the given files in Media/.
    std::string world(const std::string& name, std::initializer_list<const char*> files = {"mapa.bin"})
    {
        const fs::path folder = root / name;
        fs::create_directories(folder / "Media");
        // A file may sit in a subfolder, as "textures/rock.png" does, so its parent is made first:
        // an ofstream doesn't create folders. The file's content is its own name.
        for (const char* file : files) {
            fs::create_directories((folder / "Media" / file).parent_path());
            std::ofstream(folder / "Media" / file) << file;
        }
        return folder.string();
    }

    fs::path root;
};

TEST_F(WorldFoldersTest, TheCommandLinesWorldIsOpenedOrRefusedWithOneLine)
{
    // The said field is looked at when opens is false; it is a part of the expected message, not
    // the whole of it.
    struct Case {
        const char* what;
        std::string folder;
        bool opens;
        const char* said;
    };
    fs::create_directories(root / "empty");
    std::ofstream(root / "file") << "x";
    const std::string valley = world("valley");
    const Case cases[] = {
        {"a world folder", valley, true, ""},
        {"the same with a slash", valley + "/", true, ""},
        {"a missing folder", (root / "nowhere").string(), false, "no such world folder"},
        {"a folder without Media/", (root / "empty").string(), false, "not a world folder"},
        {"a file", (root / "file").string(), false, "no such world folder"},
    };
    for (const Case& c : cases) {
        // Fresh objects per case, so a result left by the case before cannot satisfy the checks.
        ProgramFolders folders;
        std::string error;
        EXPECT_EQ(ProgramFolders::find(c.folder, folders, error), c.opens) << c.what;
        if (c.opens) {
            // Holds for both spellings: "valley/" has to come out without its slash, or the paths
            // compared below would contain "//".
            EXPECT_EQ(folders.world, valley) << c.what;
            EXPECT_EQ(folders.worldName(), "valley") << c.what;
            // A build keeps the settings and logs with the world, as ./run always did.
            EXPECT_FALSE(folders.installed);
            EXPECT_EQ(folders.renderSettingsFile(), valley + "/ogre.cfg");
            EXPECT_EQ(folders.engineLog(), valley + "/Ogre.log");
        } else {
            EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
        }
    }
}

TEST_F(WorldFoldersTest, RecentWorldsAreTheNewestFiveThatStillHoldAWorld)
{
    // The config folder doesn't exist yet: load() has to give an empty list for a missing file,
    // and the first add() has to succeed all the same.
    const std::string file = (root / "config" / "recent-worlds").string();
    EXPECT_TRUE(RecentWorlds::load(file).empty());
    std::vector<std::string> worlds;
    for (int i = 0; i < 7; ++i) {
        worlds.push_back(world("w" + std::to_string(i)));
        ASSERT_TRUE(RecentWorlds::add(file, worlds.back()));
    }
    // After w0 to w6 the newest five are 6, 5, 4, 3, 2. Adding w4 again moves it to the front
    // instead of listing it twice, which gives 4, 6, 5, 3, 2.
    ASSERT_TRUE(RecentWorlds::add(file, worlds[4])) << "opened again";
    EXPECT_EQ(RecentWorlds::load(file), (std::vector<std::string>{worlds[4], worlds[6], worlds[5], worlds[3], worlds[2]}));
    // With its folder gone w6 drops out of the loaded list. Four remain, as w1 was pushed out
    // earlier and doesn't come back.
    fs::remove_all(worlds[6]);
    EXPECT_EQ(RecentWorlds::load(file), (std::vector<std::string>{worlds[4], worlds[5], worlds[3], worlds[2]}));
    // The user's file follows XDG_CONFIG_HOME.
    ::setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
    EXPECT_EQ(RecentWorlds::userFile(), (root / "xdg" / "world-editor" / "recent-worlds").string());
}

TEST_F(WorldFoldersTest, SaveAsCopiesWhatASaveDoesNotWriteAndRefusesAWorld)
{
    // A mix of files a save writes, files it doesn't (layers.cfg, the texture), and a backup, a
    // damaged copy and an autosave that should stay behind.
    const std::string source = world("source", {"mapa.bin", "terrain.png", "scene.xml", "layers.cfg", "textures/rock.png",
                                                "mapa.bin.bak", "scene.xml.damaged-2027", ".autosave/autosave.info"});
    std::ofstream(fs::path(source) / "ogre.cfg") << "render";
    std::ofstream(fs::path(source) / "editor.cfg") << "brush";

    const std::string target = (root / "copy").string();
    // prepareCopy() returns the reason for a refusal, and an empty string on success.
    ASSERT_EQ(WorldFolders::prepareCopy(source, target, true), "");
    for (const char* kept : {"Media/layers.cfg", "Media/textures/rock.png", "ogre.cfg", "editor.cfg"})
        EXPECT_TRUE(fs::exists(fs::path(target) / kept)) << kept;
    for (const char* left : {"Media/mapa.bin", "Media/terrain.png", "Media/scene.xml", "Media/mapa.bin.bak",
                             "Media/scene.xml.damaged-2027", "Media/.autosave"})
        EXPECT_FALSE(fs::exists(fs::path(target) / left)) << left;

    // A folder that holds a world, the world's own folder, a file: refused, nothing written.
    const std::string other = world("other", {"scene.xml"});
    // A lone scene.xml, without mapa.bin, is enough for a folder to count as holding a world.
    EXPECT_NE(WorldFolders::prepareCopy(source, other, true).find("holds a world"), std::string::npos);
    // The source has a layers.cfg, so finding it here would mean copying began before the refusal.
    EXPECT_FALSE(fs::exists(fs::path(other) / "Media" / "layers.cfg"));
    EXPECT_NE(WorldFolders::prepareCopy(source, source, true).find("holds a world"), std::string::npos);
    std::ofstream(root / "file") << "x";
    EXPECT_NE(WorldFolders::prepareCopy(source, (root / "file").string(), true).find("is a file"), std::string::npos);
}

} // namespace
