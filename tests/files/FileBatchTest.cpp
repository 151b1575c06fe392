// Saving several files as one: every file is written whole before any is replaced, a failure of
// any one replaces none (whichever it is), and a save stopped between two renames is completed
// from its journal at the next start, with the backups it would have made.
#include "FileBatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Saves three files through one batch and checks that they change together or not at all. Each
// test starts with "old" files and "older" backups, adds "new" contents to a batch, which writes
// them beside the targets, and then commits, which does the replacing. A batch that could not go
// ahead returns false with its failures listed, while one that breaks halfway throws and leaves a
// journal for finishInterrupted. Several tests close the batch's scope before looking at the
// folder, so that its destructor has run and any temporary still there is a real leftover.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The batch gets the files in this order, and the interrupted save depends on it: terrain.png in
// the middle fails after mapa.bin was replaced and before scene.xml is reached.
const char* const NAMES[] = {"mapa.bin", "terrain.png", "scene.xml"};

class FileBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("filebatch-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* name : NAMES) {
            writeFile(dir_ / name, std::string("old ") + name);
            // The three generations "older", "old" and "new" have different contents, so a check
            // can tell which one ended up under which name.
            writeFile(dir_ / (std::string(name) + ".bak"), std::string("older ") + name);
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    // Lies in the same folder as the files, so a journal left behind also shows up in contents().
    std::string journal() const { return (dir_ / ".save-journal").string(); }
    std::map<std::string, std::string> contents() const
    {
        std::map<std::string, std::string> all;
        // A folder has no bytes to read, so it gets a marker. Comparing two of these maps finds
        // changed, missing and additional entries at once.
        for (const auto& e : fs::directory_iterator(dir_))
            all[e.path().filename().string()] = fs::is_regular_file(e.path()) ? readFile(e.path()) : "<folder>";
        return all;
    }
    bool add(FileBatch& batch, const char* name, const std::string& aside = std::string())
    {
        // These bytes are gone when the function returns, before commit is called, so the batch
        // has to write or copy them during add.
        const std::string bytes = std::string("new ") + name;
        return batch.add(path(name), bytes.data(), bytes.size(), SafeFile::KEEP_BACKUP, aside);
    }
    fs::path dir_;
};

TEST_F(FileBatchTest, AllFilesAreReplacedTogetherWithTheirBackups)
{
    {
        FileBatch batch(journal());
        for (const char* name : NAMES)
            ASSERT_TRUE(add(batch, name));
        // Written, not yet replaced.
        EXPECT_EQ(readFile(path("mapa.bin")), "old mapa.bin");
        EXPECT_TRUE(batch.commit());
    }
    for (const char* name : NAMES) {
        EXPECT_EQ(readFile(path(name)), std::string("new ") + name);
        EXPECT_EQ(readFile(path(name) + ".bak"), std::string("old ") + name);
    }
    EXPECT_FALSE(fs::exists(journal()));
    // Three files and their three backups.
    EXPECT_EQ(contents().size(), 6u) << "no temporary or journal stays behind";
}

// Whichever file fails, and whether it cannot be written (its folder is gone) or cannot be
// replaced (it is immutable), no file and no backup changes.
TEST_F(FileBatchTest, AFailureOfAnyOneFileReplacesNone)
{
    // One snapshot serves all six rounds, since each of them must leave the folder exactly as it
    // found it.
    const auto before = contents();
    for (bool immutable : {false, true}) {
        for (int failing = 0; failing < 3; ++failing) {
            const std::string label = std::string(immutable ? "immutable " : "unwritable ") + NAMES[failing];
            if (immutable) {
                ASSERT_EQ(std::system(("chattr +i '" + path(NAMES[failing]) + "'").c_str()), 0) << "chattr is needed";
            }
            {
                FileBatch batch(journal());
                for (int i = 0; i < 3; ++i) {
                    if (i == failing && !immutable) {
                        const std::string bytes = "new";
                        // A file that cannot be written is already refused by add. In the
                        // immutable rounds each add succeeds, because the new bytes go to another
                        // file, and the obstacle has to be found by commit before it replaces
                        // anything.
                        EXPECT_FALSE(batch.add((dir_ / "missing" / NAMES[i]).string(), bytes.data(), bytes.size(),
                                               SafeFile::KEEP_BACKUP));
                    } else {
                        EXPECT_TRUE(add(batch, NAMES[i])) << label;
                    }
                }
                EXPECT_FALSE(batch.commit()) << label;
                // Only the file at fault is listed, not the ones held back because of it.
                ASSERT_EQ(batch.failures().size(), 1u) << label;
                EXPECT_NE(batch.failures()[0].find(NAMES[failing]), std::string::npos) << batch.failures()[0];
            }
            // Without this the flag would still block the file in the next round and its removal
            // in TearDown.
            if (immutable)
                std::system(("chattr -i '" + path(NAMES[failing]) + "'").c_str());
            EXPECT_EQ(contents(), before) << label << ": every file, backup and no temporary as before";
        }
    }
}

TEST_F(FileBatchTest, ASaveStoppedBetweenTwoRenamesIsCompletedAtTheNextStart)
{
    // The second rename fails (its target is a folder now), as a kill there would stop it.
    fs::remove(path("terrain.png"));
    // A file cannot be renamed over a folder, so this makes the second replacement fail even for
    // root.
    fs::create_directory(path("terrain.png"));
    {
        FileBatch batch(journal());
        for (const char* name : NAMES)
            ASSERT_TRUE(add(batch, name));
        // An exception and not false: mapa.bin is already replaced by now, so "nothing was
        // changed" would no longer be true.
        EXPECT_THROW(batch.commit(), std::runtime_error) << "a rename that fails after others were done";
    }
    EXPECT_EQ(readFile(path("mapa.bin")), "new mapa.bin") << "renamed before the failure";
    EXPECT_EQ(readFile(path("scene.xml")), "old scene.xml") << "not reached";
    ASSERT_TRUE(fs::exists(journal())) << "the journal names what is left";

    // A start while the cause is still there completes what it can and keeps the journal.
    FileBatch::Completion first = FileBatch::finishInterrupted(journal());
    EXPECT_TRUE(first.interrupted);
    EXPECT_FALSE(first.problems.empty());
    EXPECT_TRUE(fs::exists(journal()));

    // Takes the obstacle away and puts the old file back, so the second attempt finds what the
    // interrupted save should have found.
    fs::remove(path("terrain.png"));
    writeFile(path("terrain.png"), "old terrain.png");
    FileBatch::Completion done = FileBatch::finishInterrupted(journal());
    EXPECT_TRUE(done.interrupted);
    EXPECT_TRUE(done.problems.empty()) << done.problems.front();
    for (const char* name : NAMES)
        EXPECT_EQ(readFile(path(name)), std::string("new ") + name) << "the save is whole now";
    // Completion ran twice, yet the backup still holds the old bytes: a file that was already
    // replaced must not be backed up again, or "new" would overwrite "old" here.
    EXPECT_EQ(readFile(path("mapa.bin.bak")), "old mapa.bin");
    EXPECT_EQ(readFile(path("scene.xml.bak")), "old scene.xml");
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_FALSE(FileBatch::finishInterrupted(journal()).interrupted) << "nothing left for the start after";
}

TEST_F(FileBatchTest, AFileKeptAsideLeavesItsBackupAlone)
{
    FileBatch batch(journal());
    // The last argument names where the replaced file goes instead of to its ".bak".
    ASSERT_TRUE(add(batch, "scene.xml", path("scene.xml.damaged")));
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(readFile(path("scene.xml")), "new scene.xml");
    EXPECT_EQ(readFile(path("scene.xml.damaged")), "old scene.xml");
    EXPECT_EQ(readFile(path("scene.xml.bak")), "older scene.xml") << "the last good save stays the backup";
}

} // namespace
