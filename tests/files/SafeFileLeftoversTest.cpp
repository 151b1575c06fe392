// Replacing a file after a replacement of it was killed half-way: the file is the old one, and
// the killed replacement's temporary file goes away with the next replacement (the fault run
// found them piling up in Media/, one per killed save).

#include "SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SafeFileLeftovers : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("safefile-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(SafeFileLeftovers, AKilledReplacementLeavesTheOldFileAndItsLeftoverGoesNextTime)
{
    const std::string target = (dir_ / "mapa.bin").string();
    SafeFile::replace(target, std::string("old"));

    // A child writes a file far too big to finish before it is killed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string huge(128u << 20, 'n');
        SafeFile::replace(target, huge);
        ::_exit(0);
    }
    bool writing = false;
    for (int i = 0; i < 2000 && !writing; ++i) {
        for (const std::string& name : namesIn(dir_))
            writing = writing || (name.rfind("mapa.bin.tmp-", 0) == 0 && fs::file_size(dir_ / name) > 0);
        ::usleep(1000);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(writing) << "the child never started writing";
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(readFile(target), "old");
    ASSERT_EQ(namesIn(dir_).size(), 2u) << "the killed replacement left its temporary file";

    SafeFile::replace(target, std::string("new"));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"mapa.bin"});
}

// Only the leftovers of the file being replaced go: another file's, and names that merely look
// alike, stay.
TEST_F(SafeFileLeftovers, OnlyThatFilesLeftoversAreRemoved)
{
    for (const char* name : {"mapa.bin.tmp-Ab3xQ9", "mapa.bin.tmp-zzzzzz", "terrain.png.tmp-Ab3xQ9",
                             "mapa.bin.tmp-notours", "mapa.bin.tmp-", "xmapa.bin.tmp-Ab3xQ9"})
        std::ofstream(dir_ / name) << "leftover";
    SafeFile::replace((dir_ / "mapa.bin").string(), std::string("new"));
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"mapa.bin", "mapa.bin.tmp-", "mapa.bin.tmp-notours",
                                                       "terrain.png.tmp-Ab3xQ9", "xmapa.bin.tmp-Ab3xQ9"}));
}

} // namespace
