// worldtool as a user runs it: real world folders, real files, PNGs made and read by ImageMagick
// (another program's encoder and decoder), the tool's standard output, error and exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int side = 1000;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::int16_t> heightsOf(const std::string& bytes)
{
    std::vector<std::int16_t> h(bytes.size() / 2);
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                         static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return h;
}

std::string bytesOf(const std::vector<std::int16_t>& heights)
{
    std::string b(heights.size() * 2, '\0');
    for (std::size_t i = 0; i < heights.size(); ++i) {
        b[2 * i] = char(std::uint16_t(heights[i]) & 0xFF);
        b[2 * i + 1] = char(std::uint16_t(heights[i]) >> 8);
    }
    return b;
}

// 16-bit samples as bytes, most or least significant byte first.
std::string samples16(const std::vector<std::uint16_t>& v, bool bigEndian)
{
    std::string b(v.size() * 2, '\0');
    for (std::size_t i = 0; i < v.size(); ++i) {
        b[2 * i + (bigEndian ? 0 : 1)] = char(v[i] >> 8);
        b[2 * i + (bigEndian ? 1 : 0)] = char(v[i] & 0xFF);
    }
    return b;
}

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

class WorldTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("worldtool-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        world_ = dir_ / "world";
        fs::create_directories(world_ / "Media");
        fs::copy_file(fs::path(MEDIA_BUILD_DIR) / "seed" / "mapa.bin", map());
        fs::copy_file(fs::path(MEDIA_BUILD_DIR) / "seed" / "terrain.png", world_ / "Media" / "terrain.png");
    }
    void TearDown() override
    {
        if (!std::getenv("EDITOR_TEST_KEEP"))
            fs::remove_all(dir_);
    }

    fs::path map() const { return world_ / "Media" / "mapa.bin"; }
    fs::path file(const std::string& name) const { return dir_ / name; }

    ToolRun tool(const std::string& args)
    {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string command = std::string(WORLDTOOL_BINARY) + " " + args + " >" + out.string() +
                                    " 2>" + err.string();
        const int raw = std::system(command.c_str());
        ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
        fs::remove(out);
        fs::remove(err);
        return run;
    }
    std::string q(const fs::path& p) const { return "'" + p.string() + "'"; }

    // Runs a shell command (ImageMagick); fails the test when it fails.
    void shell(const std::string& command)
    {
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // A greyscale PNG written by ImageMagick from 16-bit samples (kept at 16 bits or cut to 8).
    void makePng(const fs::path& png, int w, int h, const std::vector<std::uint16_t>& values, int bits,
                 const std::string& extra = "")
    {
        writeFile(dir_ / "samples.gray", samples16(values, true));
        shell("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 16 -endian MSB gray:" +
              q(dir_ / "samples.gray") + " " + extra + " -depth " + std::to_string(bits) +
              " -define png:bit-depth=" + std::to_string(bits) + " -define png:color-type=" +
              (extra.find("-alpha on") != std::string::npos ? "4" : "0") + " " + q(png));
    }
    // The 16-bit samples of a PNG as ImageMagick decodes them.
    std::vector<std::uint16_t> decodePng(const fs::path& png)
    {
        const fs::path raw = dir_ / "decoded.gray";
        shell("convert " + q(png) + " -depth 16 -endian MSB gray:" + q(raw));
        const std::string b = readFile(raw);
        std::vector<std::uint16_t> v(b.size() / 2);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = std::uint16_t(std::uint8_t(b[2 * i]) << 8 | std::uint8_t(b[2 * i + 1]));
        return v;
    }
    void importHeights(const std::string& args)
    {
        const ToolRun run = tool("import-height " + q(world_) + " " + args);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(run.err.empty()) << run.err;
    }
    std::vector<std::int16_t> worldHeights() { return heightsOf(readFile(map())); }

    fs::path dir_;
    fs::path world_;
};

// Export, import with what export printed: the same mapa.bin byte for byte, for the default
// world, a world spanning the whole signed range, a flat world and an explicit --range, through
// PNG and raw; the PNG is a plain 1000 x 1000 16-bit greyscale image to other programs, and one
// re-encoded (interlaced) by another program comes back exactly too.
TEST_F(WorldTool, ExportThenImportGivesTheSameMapByteForByte)
{
    std::mt19937 random(13);
    std::uniform_int_distribution<int> anyHeight(-32768, 32767);
    std::vector<std::int16_t> extreme(std::size_t(side) * side);
    for (auto& h : extreme)
        h = std::int16_t(anyHeight(random));
    extreme[0] = -32768;
    extreme[1] = 32767;

    struct Case {
        const char* name;
        std::string map;
        std::string exportOptions;
    };
    const std::string seed = readFile(map());
    const std::vector<Case> cases = {
        {"default world", seed, ""},
        {"default world, explicit range", seed, "--range -4000 9000"},
        {"whole signed range", bytesOf(extreme), ""},
        {"flat world", bytesOf(std::vector<std::int16_t>(std::size_t(side) * side, 250)), ""},
        {"flat at the top", bytesOf(std::vector<std::int16_t>(std::size_t(side) * side, 32767)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* ext : {".png", ".raw"}) {
            SCOPED_TRACE(ext);
            if (std::string(ext) == ".raw" && !c.exportOptions.empty())
                continue;
            writeFile(map(), c.map);
            const fs::path out = file(std::string("exported") + ext);
            const ToolRun exported = tool("export-height " + q(world_) + " " + q(out) + " " + c.exportOptions);
            ASSERT_EQ(exported.status, 0) << exported.err;
            std::string options = exported.out;
            ASSERT_FALSE(options.empty());
            ASSERT_EQ(options.back(), '\n');
            options.pop_back();
            EXPECT_NE(options.find("--range "), std::string::npos) << options;
            if (std::string(ext) == ".raw") {
                EXPECT_EQ(options, "--size 1000x1000 --format s16le --range -32768 32767");
                EXPECT_EQ(readFile(out), c.map) << "raw export is the heights as they are";
            } else {
                const std::string identify = "identify -format '%w %h %z %[channels]' " + q(out) + " > " +
                                             q(dir_ / "identify.txt");
                shell(identify);
                EXPECT_EQ(readFile(dir_ / "identify.txt"), "1000 1000 16 gray");
            }

            writeFile(map(), std::string(c.map.size(), '\x55'));
            importHeights(q(out) + " " + options);
            EXPECT_TRUE(readFile(map()) == c.map) << "import did not give back the exported map";

            if (std::string(ext) == ".png") {
                const fs::path again = file("reencoded.png");
                shell("convert " + q(out) + " -interlace PNG -define png:bit-depth=16 -define png:color-type=0 " +
                      q(again));
                writeFile(map(), std::string(c.map.size(), '\x55'));
                importHeights(q(again) + " " + options);
                EXPECT_TRUE(readFile(map()) == c.map) << "a PNG re-encoded by another program";
            }
        }
    }

    // The default export stretches the world's heights over all 16-bit values: lowest is 0,
    // highest 65535.
    writeFile(map(), seed);
    ASSERT_EQ(tool("export-height " + q(world_) + " " + q(file("a.png"))).status, 0);
    const std::vector<std::uint16_t> png = decodePng(file("a.png"));
    const std::vector<std::int16_t> heights = heightsOf(seed);
    ASSERT_EQ(png.size(), heights.size());
    std::size_t lowest = 0, highest = 0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        if (heights[i] < heights[lowest]) lowest = i;
        if (heights[i] > heights[highest]) highest = i;
    }
    EXPECT_EQ(png[lowest], 0);
    EXPECT_EQ(png[highest], 65535);
}

// Each bad input: a message on standard error naming the file and what is wrong, a non-zero
// status, and no file changed, created or left behind (no output, no backup, no temporary).
TEST_F(WorldTool, BadInputIsReportedAndChangesNothing)
{
    writeFile(file("text.png"), "these are not the pixels you are looking for\n");
    shell("convert -size 20x20 xc:red -define png:color-type=2 " + q(file("colour.png")));
    shell("convert -size 20x20 xc:red -type Palette -define png:color-type=3 " + q(file("palette.png")));
    makePng(file("good.png"), 4, 4, std::vector<std::uint16_t>(16, 1000), 16);
    const std::string good = readFile(file("good.png"));
    writeFile(file("cut.png"), good.substr(0, good.size() / 2));
    writeFile(file("odd.raw"), std::string(199, '\0'));
    writeFile(file("ok.raw"), std::string(200, '\0'));
    writeFile(file("heights.tif"), std::string(200, '\0'));
    fs::create_directories(dir_ / "empty");
    const std::string w = q(world_);

    struct Case {
        std::string args;
        std::vector<std::string> message;  // every piece must be in the error output
    };
    const std::vector<Case> cases = {
        {"import-height " + w + " " + q(file("text.png")), {"text.png", "not a PNG image"}},
        {"import-height " + w + " " + q(file("colour.png")), {"colour.png", "RGB colour", "greyscale"}},
        {"import-height " + w + " " + q(file("palette.png")), {"palette.png", "palette colour", "greyscale"}},
        {"import-height " + w + " " + q(file("cut.png")), {"cut.png", "damaged"}},
        {"import-height " + w + " " + q(file("missing.png")), {"missing.png", "No such file"}},
        {"import-height " + w + " " + q(file("odd.raw")) + " --size 10x10 --format s16le",
         {"odd.raw", "199 bytes", "10x10", "200"}},
        {"import-height " + w + " " + q(file("ok.raw")), {"ok.raw", "--size", "--format"}},
        {"import-height " + w + " " + q(file("ok.raw")) + " --size 10x10 --format s24le", {"--format", "s24le"}},
        {"import-height " + w + " " + q(file("ok.raw")) + " --size 10by10 --format s16le", {"--size", "10by10"}},
        {"import-height " + w + " " + q(file("good.png")) + " --range 100 100", {"--range 100 100", "LOW must be below HIGH"}},
        {"import-height " + w + " " + q(file("good.png")) + " --range 100 -100", {"--range 100 -100", "LOW must be below HIGH"}},
        {"import-height " + w + " " + q(file("good.png")) + " --range 0 40000", {"--range HIGH", "40000"}},
        {"import-height " + w + " " + q(file("good.png")) + " --size 4x4 --format s16le", {"good.png", "raw"}},
        {"import-height " + w + " " + q(file("heights.tif")), {"heights.tif", ".png or .raw"}},
        {"import-height " + q(dir_ / "nowhere") + " " + q(file("good.png")), {"nowhere", "no such world folder"}},
        {"import-height " + q(dir_ / "empty") + " " + q(file("good.png")), {"empty", "no Media/ folder"}},
        {"export-height " + q(dir_ / "nowhere") + " " + q(file("out.png")), {"nowhere", "no such world folder"}},
        {"export-height " + w + " " + q(file("out.png")) + " --range -10 10", {"mapa.bin", "outside --range -10 10"}},
        {"export-height " + w + " " + q(file("out.png")) + " --range 10 -10", {"LOW must be below HIGH"}},
        {"export-height " + w + " " + q(file("out.raw")) + " --range -10 10", {"out.raw", "PNG output only"}},
        {"export-height " + w + " " + q(file("out.bmp")), {"out.bmp", ".png or .raw"}},
        {"export-height " + w + " " + q(dir_ / "no-folder" / "out.png"), {"no-folder/out.png"}},
        {"frobnicate " + w + " " + q(file("good.png")), {"unknown command", "usage"}},
    };

    const std::string map0 = readFile(map());
    const std::string layers0 = readFile(world_ / "Media" / "terrain.png");
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> files0 = listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = tool(c.args);
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(run.err.rfind("worldtool: ", 0), 0u) << run.err;
        for (const std::string& piece : c.message)
            EXPECT_NE(run.err.find(piece), std::string::npos) << "missing '" << piece << "' in: " << run.err;
        EXPECT_TRUE(readFile(map()) == map0);
        EXPECT_TRUE(readFile(world_ / "Media" / "terrain.png") == layers0);
        EXPECT_EQ(listing(), files0);
    }

    // A heightmap of the wrong size is refused by export too.
    writeFile(map(), std::string(1000, '\0'));
    const ToolRun run = tool("export-height " + w + " " + q(file("out.png")));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("mapa.bin: is 1000 bytes"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(file("out.png")));
}

// An import replaces the map, keeps the previous one as mapa.bin.bak, leaves the layer image
// and nothing else behind; a second import backs up the first one's result.
TEST_F(WorldTool, ImportKeepsThePreviousMapAndLeavesTheLayerImageAlone)
{
    const std::string first = readFile(map());
    const std::string layers = readFile(world_ / "Media" / "terrain.png");
    makePng(file("flat.png"), 3, 3, std::vector<std::uint16_t>(9, 40000), 16);
    importHeights(q(file("flat.png")));
    const std::vector<std::int16_t> h = worldHeights();
    ASSERT_EQ(h.size(), std::size_t(side) * side);
    EXPECT_EQ(h[0], 40000 - 32768);
    EXPECT_EQ(h[h.size() - 1], 40000 - 32768);
    EXPECT_TRUE(readFile(world_ / "Media" / "mapa.bin.bak") == first);
    EXPECT_TRUE(readFile(world_ / "Media" / "terrain.png") == layers);

    const std::string second = readFile(map());
    writeFile(file("zero.raw"), std::string(8, '\0'));
    importHeights(q(file("zero.raw")) + " --size 2x2 --format s16le");
    EXPECT_TRUE(readFile(world_ / "Media" / "mapa.bin.bak") == second);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(world_ / "Media"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"mapa.bin", "mapa.bin.bak", "terrain.png"}));
}

// Images of another size are resampled bilinearly onto the 1000 x 1000 grid with their corner
// samples on the world's corners: a 2 x 2 image gives exact corners and a bilinear surface in
// between, a 1999-wide ramp lands every other sample, a 500-wide ramp is interpolated linearly,
// and a 1 x 1 image fills the world.
TEST_F(WorldTool, OtherSizesAreResampledBilinearly)
{
    // 2 x 2 raw signed: heights as they are (default range is the whole signed range).
    const std::vector<std::int16_t> corners = {-1000, 1000, 3000, -3000};
    writeFile(file("corners.raw"), bytesOf(corners));
    importHeights(q(file("corners.raw")) + " --size 2x2 --format s16le");
    std::vector<std::int16_t> h = worldHeights();
    auto at = [&](int x, int y) { return int(h[std::size_t(y) * side + x]); };
    EXPECT_EQ(at(0, 0), -1000);
    EXPECT_EQ(at(999, 0), 1000);
    EXPECT_EQ(at(0, 999), 3000);
    EXPECT_EQ(at(999, 999), -3000);
    for (int y : {0, 1, 250, 499, 500, 777, 999}) {
        for (int x : {0, 3, 333, 500, 998, 999}) {
            const double fx = x / 999.0, fy = y / 999.0;
            const double top = -1000 + 2000 * fx, bottom = 3000 - 6000 * fx;
            EXPECT_NEAR(at(x, y), top + (bottom - top) * fy, 0.5) << x << "," << y;
        }
    }

    // 1999 x 3 ramp: world column x reads source column 2x exactly.
    std::vector<std::uint16_t> ramp;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 1999; ++x)
            ramp.push_back(std::uint16_t(x * 30));
    makePng(file("ramp1999.png"), 1999, 3, ramp, 16);
    importHeights(q(file("ramp1999.png")) + " --range 0 32767");
    h = worldHeights();
    for (int x : {0, 1, 2, 499, 500, 998, 999})
        for (int y : {0, 500, 999})
            EXPECT_EQ(at(x, y), std::lround(2 * x * 30 * 32767.0 / 65535.0)) << x << "," << y;

    // 500-wide ramp, raw unsigned: world column x lies at source column x * 499 / 999, between
    // two samples, and gets the straight line between them.
    std::vector<std::uint16_t> slope;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 500; ++x)
            slope.push_back(std::uint16_t(30000 + x * 7));
    writeFile(file("slope.raw"), samples16(slope, false));
    importHeights(q(file("slope.raw")) + " --size 500x2 --format u16le");
    h = worldHeights();
    for (int x : {0, 1, 2, 3, 500, 997, 998, 999})
        EXPECT_NEAR(at(x, 500), 30000 + 7 * (x * 499.0 / 999.0) - 32768, 0.5) << x;

    // 1 x 1: one height everywhere.
    makePng(file("dot.png"), 1, 1, {65535}, 16);
    importHeights(q(file("dot.png")) + " --range -5 77");
    h = worldHeights();
    EXPECT_EQ(at(0, 0), 77);
    EXPECT_EQ(at(999, 999), 77);
    EXPECT_EQ(at(421, 17), 77);
}

// 8-bit greyscale (with or without alpha): values 0..255 map onto --range, by default the whole
// signed range (0 -> -32768, 128 -> 128, 255 -> 32767).
TEST_F(WorldTool, EightBitImagesMapTheirRangeOntoTheWorld)
{
    std::vector<std::uint16_t> values(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            values[std::size_t(y) * side + x] = std::uint16_t(((x + y) % 256) * 257); // 8-bit value * 257
    makePng(file("grey8.png"), side, side, values, 8);
    shell("identify -format '%z' " + q(file("grey8.png")) + " > " + q(dir_ / "depth.txt"));
    ASSERT_EQ(readFile(dir_ / "depth.txt"), "8");

    importHeights(q(file("grey8.png")) + " --range 0 255");
    std::vector<std::int16_t> h = worldHeights();
    for (std::size_t i : {0ul, 1ul, 255ul, 256ul, 1000ul * 999 + 999, 123456ul})
        EXPECT_EQ(h[i], int(i % side + i / side) % 256) << i;

    importHeights(q(file("grey8.png")));
    h = worldHeights();
    EXPECT_EQ(h[0], -32768);
    EXPECT_EQ(h[128], 128);
    EXPECT_EQ(h[255], 32767);

    makePng(file("grey8alpha.png"), side, side, values, 8, "-alpha on");
    importHeights(q(file("grey8alpha.png")) + " --range -1000 1550");
    h = worldHeights();
    EXPECT_EQ(h[0], -1000);
    EXPECT_EQ(h[51], -1000 + 51 * 10);
    EXPECT_EQ(h[255], 1550);
}

// Raw files in each sample format: the same three samples read with their byte order and sign,
// and the format's whole range mapped onto --range (default the whole signed range).
TEST_F(WorldTool, RawFormatsReadTheirByteOrderAndSign)
{
    const std::vector<std::uint16_t> bits = {0x0000, 0x8000, 0xFFFF, 0x0102};
    struct Case {
        const char* format;
        bool bigEndian;
        std::string range;
        std::vector<int> heights;
    };
    const std::vector<Case> cases = {
        {"s16le", false, "", {0, -32768, -1, 0x0102}},
        {"s16be", true, "", {0, -32768, -1, 0x0102}},
        {"u16le", false, "", {-32768, 0, 32767, 0x0102 - 32768}},
        {"u16be", true, "", {-32768, 0, 32767, 0x0102 - 32768}},
        {"u16le", false, "--range 0 1000", {0, 500, 1000, 4}},
        {"s16be", true, "--range -100 100", {0, -100, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.range);
        writeFile(file("four.raw"), samples16(bits, c.bigEndian));
        // A 4 x 1 file stretches over 1000 columns: columns 0, 333, 666 and 999 hit its samples.
        importHeights(q(file("four.raw")) + " --size 4x1 --format " + c.format + " " + c.range);
        const std::vector<std::int16_t> h = worldHeights();
        EXPECT_EQ(h[0], c.heights[0]);
        EXPECT_EQ(h[333], c.heights[1]);
        EXPECT_EQ(h[666], c.heights[2]);
        EXPECT_EQ(h[999], c.heights[3]);
        EXPECT_EQ(h[999 * side + 333], c.heights[1]);
    }
}

} // namespace
