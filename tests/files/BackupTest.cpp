// Replacing a file while keeping the replaced one as "<path>.bak": the backup is the old file
// itself (a link, not a copy), a second replacement moves it on, and a replacement that cannot be
// written whole (a file-size limit, as on a full disk) leaves the file and the old backup as they
// were, with no temporary file behind.
#include "SafeFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ino_t inode(const fs::path& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("backup-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        target_ = (dir_ / "mapa.bin").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string target_;
};

TEST_F(BackupTest, TheBackupIsTheReplacedFileAndMovesOnWithEachReplacement)
{
    SafeFile::replace(target_, std::string("first"), SafeFile::KEEP_BACKUP);
    EXPECT_FALSE(fs::exists(target_ + ".bak")) << "nothing to keep the first time";
    const ino_t first = inode(target_);
    SafeFile::replace(target_, std::string("second"), SafeFile::KEEP_BACKUP);
    EXPECT_EQ(readFile(target_), "second");
    EXPECT_EQ(readFile(target_ + ".bak"), "first");
    EXPECT_EQ(inode(target_ + ".bak"), first) << "the old file itself, linked under the new name";
    SafeFile::replace(target_, std::string("third"), SafeFile::KEEP_BACKUP);
    EXPECT_EQ(readFile(target_ + ".bak"), "second");
    SafeFile::replace(target_, std::string("plain"));
    EXPECT_EQ(readFile(target_ + ".bak"), "second") << "a replacement without backup leaves the backup alone";
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(BackupTest, AFileSizeLimitLeavesTheFileAndItsBackupWhole)
{
    SafeFile::replace(target_, std::string("first"), SafeFile::KEEP_BACKUP);
    SafeFile::replace(target_, std::string("second"), SafeFile::KEEP_BACKUP);
    // A child process whose files may not grow beyond 64 KiB tries a 1 MiB replacement.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SafeFile::replace(target_, std::string(1 << 20, 'x'), SafeFile::KEEP_BACKUP);
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            _exit(what.find("mapa.bin: cannot write (File too large)") != std::string::npos ? 3 : 4);
        }
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "3: failure reported with the file and the reason; 5: no failure";
    EXPECT_EQ(readFile(target_), "second");
    EXPECT_EQ(readFile(target_ + ".bak"), "first");
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

} // namespace
