// The world's instance file: what is written reads back exactly, and a file damaged in any of the
// ways a cut copy, a bad disk or another program can damage it is refused whole, saying what is
// wrong and leaving the instances as they were.
#include "InstanceFile.h"
#include "Instances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace {

// Turns a set of instances into bytes and back, then damages those bytes in many ways to see each
// refused. The helpers here build the same three instances for the tests, so sizes and byte
// offsets can be worked out by hand. parse and read return an empty string for success and
// otherwise a description of the problem, and a refused parse must leave the target's instances
// untouched.
Instances::Instance made(float x, float y, float z, std::uint8_t kind, std::uint16_t yaw = 0)
{
    Instances::Instance i;
    i.x = x;
    i.y = y;
    i.z = z;
    i.kind = kind;
    i.yaw = yaw;
    // Must not be 0, which the parser refuses as a size.
    i.scale = 5000;
    i.tiltX = -20;
    i.tiltZ = 33;
    return i;
}

void fill(Instances& instances)
{
    std::uint8_t tree, rock;
    ASSERT_TRUE(instances.kindOf("Tree", tree));
    ASSERT_TRUE(instances.kindOf("Rock", rock));
    // The coordinates .5 and .25 have exact float forms, and 65535 is the largest yaw its 16 bits
    // can hold, so a narrower or signed field would show up on reading back.
    instances.add({made(10.5f, 3, -2000.25f, tree, 65535), made(-9999, -120, 45, rock), made(3000, 0, 3000, tree, 7)});
}

} // namespace

TEST(InstanceFile, WhatIsWrittenReadsBackExactlyAndCostsTwentyBytesAnInstance)
{
    Instances written;
    fill(written);
    const std::string bytes = InstanceFile::bytes(written);
    // Magic, two names ("Tree", "Rock") with their length bytes, the count, three records.
    EXPECT_EQ(bytes.size(), 8u + 4 + (1 + 4) * 2 + 4 + 3 * 20);
    Instances read;
    ASSERT_EQ(InstanceFile::parse(bytes, read), "");
    EXPECT_EQ(read.names(), written.names());
    EXPECT_EQ(read.all(), written.all());
    // Writing the result again must give the same bytes, which also covers anything the two
    // comparisons above do not look at.
    EXPECT_EQ(InstanceFile::bytes(read), bytes);

    Instances none;
    Instances back;
    // Filled first, so that the empty file has to clear instances that are really there.
    fill(back);
    ASSERT_EQ(InstanceFile::parse(InstanceFile::bytes(none), back), "");
    EXPECT_TRUE(back.empty()) << "an empty file holds no instances";
}

TEST(InstanceFile, DamagedFilesAreRefusedWholeAndSayWhy)
{
    Instances source;
    fill(source);
    const std::string good = InstanceFile::bytes(source);
    // Where the first record starts: 8 + 4 + 10 + 4 = 26 of 86 bytes. Record n, counted from 0,
    // starts at records + 20 * n, while the messages count instances from 1.
    const std::size_t records = good.size() - 3 * 20;
    auto withFloat = [&](std::size_t at, float value) {
        std::string bytes = good;
        // Copied byte by byte because the offset need not be aligned for a float. Each call
        // damages a fresh copy of the good bytes.
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    auto withByte = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Each case breaks one thing. Length 15 ends inside the first name, and length 22 ends right
    // after the second. Kind 2 is the first one beyond the names 0 and 1. Offset 12 holds the
    // first name's length. Setting the byte at 9 raises the number of names from 2 to 2 + 256 =
    // 258, since the low byte comes first.
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "not an instance file"},
        {"another file", "\x89PNG\r\n\x1a\n" + good.substr(8), "not an instance file"},
        {"cut within the names", good.substr(0, 15), "cut short"},
        {"cut before the count", good.substr(0, 8 + 4 + 10), "count"},
        {"cut within the records", good.substr(0, good.size() - 7), "bytes of instances"},
        {"bytes added", good + "x", "bytes of instances"},
        {"a count of too many", withByte(8 + 4 + 10, char(200)), "bytes of instances"},
        {"a template beyond the names", withByte(records + 20 + 18, 2), "instance 2"},
        {"a place not a number", withFloat(records + 40, std::numeric_limits<float>::quiet_NaN()), "instance 3"},
        {"a place far off", withFloat(records + 8, 3e9f), "instance 1"},
        {"size 0", [&] { std::string b = good; b[records + 14] = 0; b[records + 15] = 0; return b; }(), "instance 1"},
        {"an empty name", withByte(12, 0), "template name 1"},
        {"300 names", withByte(9, 1), "templates"},
    };
    for (const auto& c : cases) {
        Instances kept;
        fill(kept);
        const std::vector<Instances::Instance> before = kept.all();
        const std::string problem = InstanceFile::parse(c.bytes, kept);
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.what << ": " << problem;
        // This holds only if parse checks the whole file before it changes the target; the bad
        // record may be the third, after two good ones.
        EXPECT_EQ(kept.all(), before) << c.what << ": the instances stay as they were";
    }
}

TEST(InstanceFile, AMissingFileIsNoProblemAndAnUnreadableOneIs)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("instances-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Instances instances;
    // Starts as true so that the false below must come from read. The second call then starts from
    // that false and has to set it to true.
    bool found = true;
    EXPECT_EQ(InstanceFile::read((folder / "instances.bin").string(), instances, &found), "");
    EXPECT_FALSE(found);
    // A folder in the file's place cannot be read: a save must not take it for no instances.
    std::filesystem::create_directories(folder / "instances.bin");
    EXPECT_NE(InstanceFile::read((folder / "instances.bin").string(), instances, &found), "");
    EXPECT_TRUE(found);
    std::filesystem::remove_all(folder);
}
