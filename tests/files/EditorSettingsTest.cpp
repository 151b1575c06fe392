// The settings file: the defaults are written when it is missing and read back the same; each
// kind of line gives its value or keeps the default with a report that names the line.
#include "EditorSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class EditorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs that go on at the same time apart; the removal below
        // clears what an earlier run with the same id may have left.
        dir_ = fs::temp_directory_path() / ("settings-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "editor.cfg").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string path_;
};

TEST_F(EditorSettingsTest, AMissingFileIsWrittenWithTheDefaultsAndReadsBackTheSame)
{
    // Loading a path that does not exist has two effects checked here: it returns the defaults and
    // it creates the file.
    const EditorSettings first = EditorSettings::load(path_);
    EXPECT_EQ(first.autosaveSeconds, 120.0);
    EXPECT_TRUE(first.problems.empty());
    ASSERT_TRUE(fs::exists(path_));
    std::ifstream in(path_);
    // The extra parentheses keep the compiler from reading this line as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("autosave_interval = 120"), std::string::npos) << text;
    EXPECT_NE(text.find("0 turns"), std::string::npos) << "the file explains itself: " << text;
    const EditorSettings again = EditorSettings::load(path_);
    EXPECT_EQ(again.autosaveSeconds, 120.0);
    EXPECT_TRUE(again.problems.empty());
}

TEST_F(EditorSettingsTest, EachLineGivesItsValueOrKeepsTheDefaultAndSaysWhere)
{
    // The problem text is only a part of the expected report, so the wording around it may change.
    struct Case {
        const char* text;
        double seconds;
        const char* problem; // "" for none
    };
    // The case that starts with an empty line expects "editor.cfg:2", which shows that blank lines
    // are counted.
    const Case cases[] = {
        {"autosave_interval = 30\n", 30, ""},
        {"  autosave_interval=0   # off\n", 0, ""},
        {"# only a comment\n\n", 120, ""},
        {"autosave_interval = 2.5\n", 2.5, ""},
        {"autosave_interval = -1\n", 120, "editor.cfg:1: autosave_interval must be"},
        {"autosave_interval = soon\n", 120, "not \"soon\""},
        {"autosave_interval =\n", 120, "autosave_interval must be"},
        {"\nautosave = 5\n", 120, "editor.cfg:2: unknown setting \"autosave\""},
        {"autosave_interval 5\n", 120, "not \"key = value\""},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // load reads it.
        std::ofstream(path_, std::ios::trunc) << c.text;
        const EditorSettings s = EditorSettings::load(path_);
        // Exact comparison works because 30, 0, 120 and 2.5 all have exact double values.
        EXPECT_EQ(s.autosaveSeconds, c.seconds) << c.text;
        if (*c.problem) {
            // Fatal, because the next line reads the first report.
            ASSERT_EQ(s.problems.size(), 1u) << c.text;
            EXPECT_NE(s.problems[0].find(c.problem), std::string::npos) << s.problems[0];
        } else {
            EXPECT_TRUE(s.problems.empty()) << c.text << (s.problems.empty() ? "" : s.problems[0]);
        }
    }
}

} // namespace
