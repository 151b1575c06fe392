// worldtool as a user runs it: real world folders, real files, PNGs made and read by ImageMagick
// (another program's encoder and decoder), the tool's standard output, error and exit status.
// The fixture's world is the default one, 1000 x 1000 (its terrain.png gives its size).

#include "InstanceFile.h"
#include "InstanceTemplates.h"
#include "Instances.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Width, height, bit depth and colour type from a PNG's header (all 0 when it has none).
std::vector<int> pngHeader(const fs::path& png)
{
    const std::string b = readFile(png);
    if (b.size() < 26 || b.compare(1, 3, "PNG") != 0 || b.compare(12, 4, "IHDR") != 0)
        return {0, 0, 0, 0};
    auto be32 = [&](std::size_t at) {
        return int(std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
                   std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3])));
    };
    return {be32(16), be32(20), std::uint8_t(b[24]), std::uint8_t(b[25])};
}

// File values onto world heights as the tool's options describe: `lowest`..`highest` onto
// `low`..`high`, rounded to the nearest.
int mapped(double value, double lowest, double highest, double low, double high)
{
    return int(std::lround(low + (value - lowest) * (high - low) / (highest - lowest)));
}

const fs::path defaultScene = fs::path(PROJECT_SOURCE_DIR) / "media" / "seed" / "scene.xml";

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
    // Runs "worldtool new WORLD ARGS"; fails the test when it fails.
    void newWorld(const fs::path& world, const std::string& args)
    {
        const ToolRun run = tool("new " + q(world) + " " + args);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(run.err.empty()) << run.err;
    }
    // The names in a folder, sorted.
    std::vector<std::string> names(const fs::path& folder)
    {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(folder))
            found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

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
    makePng(file("small.png"), 40, 40, std::vector<std::uint16_t>(1600, 7), 16);
    fs::create_directories(dir_ / "empty");
    const std::string w = q(world_);
    const std::string fresh = q(dir_ / "fresh");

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
        {"import-height " + w + " " + q(file("good.png")) + " --range 0 10 --fit 0 10", {"--range or --fit"}},
        {"import-height " + w + " " + q(file("good.png")) + " --fit 7 7", {"--fit 7 7", "LOW must be below HIGH"}},
        {"export-height " + w + " " + q(file("out.png")) + " --fit 0 10", {"--fit", "import-height"}},
        {"frobnicate " + w + " " + q(file("good.png")), {"unknown command", "usage"}},
        // new: sizes outside the limits, files that cannot be a world, options that do not fit.
        {"new " + fresh + " --size 49x100", {"--size 49x100", "50 to 16385 samples a side"}},
        {"new " + fresh + " --size 100x16386", {"--size 100x16386", "50 to 16385 samples a side"}},
        {"new " + fresh + " --size 0x0", {"--size 0x0", "50 to 16385"}},
        {"new " + fresh + " --size 100by100", {"--size", "100by100"}},
        {"new " + fresh, {"--size", "--from", "usage"}},
        {"new " + fresh + " --size 100x100 --height 40000", {"--height", "40000"}},
        {"new " + fresh + " --size 100x100 --fit 0 10", {"--from"}},
        {"new " + fresh + " --from " + q(file("good.png")) + " --height 3", {"--height", "flat"}},
        {"new " + fresh + " --from " + q(file("text.png")), {"text.png", "not a PNG image"}},
        {"new " + fresh + " --from " + q(file("colour.png")), {"colour.png", "RGB colour", "greyscale"}},
        {"new " + fresh + " --from " + q(file("cut.png")), {"cut.png", "damaged"}},
        {"new " + fresh + " --from " + q(file("missing.png")), {"missing.png", "No such file"}},
        {"new " + fresh + " --from " + q(file("ok.raw")), {"ok.raw", "--size", "--format"}},
        {"new " + fresh + " --from " + q(file("ok.raw")) + " --size 50x50 --format s16le",
         {"ok.raw", "200 bytes", "50x50", "5000"}},
        {"new " + fresh + " --from " + q(file("small.png")), {"small.png", "40 x 40", "50 to 16385", "import-height"}},
        {"new " + fresh + " --from " + q(file("small.png")) + " --size 40x40 --format s16le", {"--size 40x40", "50 to"}},
        {"new " + fresh + " --from " + q(file("small.png")) + " --range 0 10 --fit 0 10", {"--range or --fit"}},
        {"new " + fresh + " --from " + q(file("small.png")) + " --fit 5 5", {"--fit 5 5", "LOW must be below HIGH"}},
        {"new " + fresh + " --from " + q(file("heights.tif")), {"heights.tif", ".png or .raw"}},
        {"new " + w + " --size 100x100", {"world", "already holds a world", "Media/mapa.bin", "--force"}},
        {"new " + q(dir_ / "nowhere" / "world") + " --size 100x100", {"nowhere", "no such folder"}},
        {"new " + q(file("good.png")) + " --size 100x100", {"good.png", "is a file"}},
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

    // A world whose files do not agree on its size, or whose size cannot be read: export and import
    // refuse it, naming the files and their sizes, and change nothing.
    shell("convert -size 40x40 xc:red -define png:color-type=2 " + q(file("layers40.png")));
    shell("convert -size 1537x731 xc:red -define png:color-type=2 " + q(file("layers1537.png")));
    struct World {
        const char* name;
        std::string map;     // mapa.bin's bytes ("" for none)
        fs::path layers;     // the terrain.png to put in ("" for none)
        std::vector<std::string> message;
    };
    const fs::path seedLayers = fs::path(MEDIA_BUILD_DIR) / "seed" / "terrain.png";
    const std::vector<World> worlds = {
        {"short heightmap", std::string(1000, '\0'), seedLayers,
         {"mapa.bin: is 1000 bytes", "terrain.png", "1000 x 1000", "2000000"}},
        {"heightmap of another size", map0, file("layers1537.png"),
         {"mapa.bin: is 2000000 bytes", "terrain.png is 1537 x 731", "2247094"}},
        {"no layer image", map0, "", {"terrain.png", "No such file", "size"}},
        {"layer image not a PNG", map0, file("text.png"), {"terrain.png", "not a PNG image"}},
        {"layer image too small", map0, file("layers40.png"), {"terrain.png", "40 x 40", "50 to 16385"}},
    };
    for (const World& world : worlds) {
        SCOPED_TRACE(world.name);
        writeFile(map(), world.map);
        fs::remove(world_ / "Media" / "terrain.png");
        if (!world.layers.empty())
            fs::copy_file(world.layers, world_ / "Media" / "terrain.png");
        const std::vector<std::string> before = listing();
        for (const std::string& args : {"export-height " + w + " " + q(file("out.png")),
                                        "import-height " + w + " " + q(file("good.png"))}) {
            SCOPED_TRACE(args);
            const ToolRun run = tool(args);
            EXPECT_NE(run.status, 0);
            for (const std::string& piece : world.message)
                EXPECT_NE(run.err.find(piece), std::string::npos) << "missing '" << piece << "' in: " << run.err;
            EXPECT_TRUE(readFile(map()) == world.map);
            EXPECT_EQ(listing(), before);
        }
    }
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

// Images of another size are resampled onto the world's 1000 x 1000 grid with their corner
// samples on the world's corners: a 2 x 2 image gives exact corners and a bilinear surface in
// between, a 1999-wide ramp (shrunk, so averaged, which keeps a ramp straight) lands on every
// other sample, a 500-wide ramp is interpolated linearly, and a 1 x 1 image fills the world.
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

// new --size: a flat world of any size within the limits, square or not, sides not multiples of 50
// or the largest: mapa.bin holds width x height samples all at --height (default 0), terrain.png
// is an 8-bit RGB image of that size all on the first layer (red 255, green and blue 0), scene.xml
// is the default scene, and nothing else is left beside them.
TEST_F(WorldTool, NewMakesAFlatWorldOfTheSizeAsked)
{
    struct Case {
        int width;
        int height;
        std::string heightOption;
        int expected;
        bool decodePixels;  // ImageMagick here decodes no side above 16384
    };
    const std::vector<Case> cases = {
        {1537, 731, "--height 250", 250, true},
        {50, 50, "", 0, true},
        {50, 16385, "--height -32768", -32768, false},
        {16385, 50, "--height 32767", 32767, false},
    };
    const std::string scene = readFile(defaultScene);
    ASSERT_FALSE(scene.empty());
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        const fs::path world = dir_ / ("flat-" + size);
        newWorld(world, "--size " + size + " " + c.heightOption);

        const std::vector<std::int16_t> h = heightsOf(readFile(world / "Media" / "mapa.bin"));
        EXPECT_EQ(fs::file_size(world / "Media" / "mapa.bin"), 2u * c.width * c.height);
        EXPECT_EQ(std::count(h.begin(), h.end(), c.expected), std::ptrdiff_t(h.size()));
        const fs::path layers = world / "Media" / "terrain.png";
        EXPECT_EQ(pngHeader(layers), (std::vector<int>{c.width, c.height, 8, 2}));
        if (c.decodePixels) {
            shell("convert " + q(layers) + " -depth 8 rgb:" + q(dir_ / "pixels.rgb"));
            const std::string rgb = readFile(dir_ / "pixels.rgb");
            ASSERT_EQ(rgb.size(), 3u * c.width * c.height);
            std::size_t red = 0;
            for (std::size_t i = 0; i < rgb.size(); i += 3)
                red += rgb[i] == '\xff' && rgb[i + 1] == 0 && rgb[i + 2] == 0;
            EXPECT_EQ(red, std::size_t(c.width) * c.height);
        }
        EXPECT_TRUE(readFile(world / "Media" / "scene.xml") == scene);
        EXPECT_EQ(names(world), std::vector<std::string>{"Media"});
        EXPECT_EQ(names(world / "Media"), (std::vector<std::string>{"mapa.bin", "scene.xml", "terrain.png"}));
    }
    // No temporary folder left beside the worlds.
    for (const std::string& name : names(dir_))
        EXPECT_EQ(name.find(".new-"), std::string::npos) << name;
}

// new --from: a world of the file's own size, every sample the file's sample mapped as import maps
// it (the format's range onto --range, or the file's own lowest..highest onto --fit), from raw
// files and 8 and 16-bit PNGs; import-height --fit into a world of the same size gives the same map.
TEST_F(WorldTool, NewFromAFileKeepsEverySample)
{
    std::mt19937 random(7);
    auto samples = [&](int w, int h, int lowest, int highest) {
        std::uniform_int_distribution<int> any(lowest, highest);
        std::vector<std::uint16_t> v(std::size_t(w) * h);
        for (auto& x : v)
            x = std::uint16_t(any(random));
        v[0] = std::uint16_t(lowest);
        v[v.size() / 2] = std::uint16_t(highest);
        return v;
    };
    struct Case {
        const char* name;
        int width;
        int height;
        std::vector<std::uint16_t> values;
        std::string kind;  // "s16le", "u16be", "u16le" (raw), "png16" or "png8"
        std::string options;
        std::function<int(double)> toHeight;  // the world height of a file value
    };
    const std::vector<Case> cases = {
        {"raw signed, heights as they are", 1025, 1025, samples(1025, 1025, 0, 65535), "s16le", "",
         [](double v) { return int(std::int16_t(std::uint16_t(v))); }},
        {"raw unsigned big-endian, --range", 1025, 1025, samples(1025, 1025, 0, 65535), "u16be",
         "--range -200 1800",
         [](double v) { return mapped(v, 0, 65535, -200, 1800); }},
        {"16-bit PNG, --range", 61, 73, samples(61, 73, 0, 65535), "png16", "--range -4000 9000",
         [](double v) { return mapped(v, 0, 65535, -4000, 9000); }},
        {"8-bit PNG, whole signed range", 61, 73, samples(61, 73, 0, 255), "png8", "",
         [](double v) { return mapped(v, 0, 255, -32768, 32767); }},
        {"a map of 0..16243 fitted", 61, 73, samples(61, 73, 0, 16243), "u16le", "--fit -100 900",
         [](double v) { return mapped(v, 0, 16243, -100, 900); }},
        {"the same in a PNG, fitted", 61, 73, samples(61, 73, 0, 16243), "png16", "--fit 0 32767",
         [](double v) { return mapped(v, 0, 16243, 0, 32767); }},
        {"a file of one value fitted", 50, 50, std::vector<std::uint16_t>(2500, 1234), "png16", "--fit 10 20",
         [](double) { return 10; }},
    };
    const std::string scene = readFile(defaultScene);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path in;
        std::string fileOptions;
        if (c.kind.rfind("png", 0) == 0) {
            in = file("in" + std::to_string(n) + ".png");
            const int bits = c.kind == "png8" ? 8 : 16;
            std::vector<std::uint16_t> scaled = c.values;
            if (bits == 8)
                for (auto& v : scaled)
                    v = std::uint16_t(v * 257);
            makePng(in, c.width, c.height, scaled, bits);
        } else {
            in = file("in" + std::to_string(n) + ".raw");
            writeFile(in, samples16(c.values, c.kind[3] == 'b'));
            fileOptions =
                " --size " + std::to_string(c.width) + "x" + std::to_string(c.height) + " --format " + c.kind;
        }
        const fs::path world = dir_ / ("from" + std::to_string(n++));
        newWorld(world, "--from " + q(in) + fileOptions + " " + c.options);

        std::vector<std::int16_t> expected(c.values.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = std::int16_t(c.toHeight(c.values[i]));
        const std::string made = readFile(world / "Media" / "mapa.bin");
        EXPECT_TRUE(made == bytesOf(expected)) << "mapa.bin is not the file's samples mapped";
        EXPECT_EQ(pngHeader(world / "Media" / "terrain.png"), (std::vector<int>{c.width, c.height, 8, 2}));
        EXPECT_TRUE(readFile(world / "Media" / "scene.xml") == scene);
        if (c.options.rfind("--fit", 0) == 0 && c.values[0] != c.values[1]) {
            const std::vector<std::int16_t> h = heightsOf(made);
            const auto [low, high] = std::minmax_element(h.begin(), h.end());
            EXPECT_EQ(*low, c.toHeight(0)) << "the file's lowest sample is not LOW";
            EXPECT_EQ(*high, c.toHeight(16243)) << "the file's highest sample is not HIGH";

            const fs::path same = dir_ / ("same" + std::to_string(n));
            newWorld(same, "--size " + std::to_string(c.width) + "x" + std::to_string(c.height));
            const ToolRun run = tool("import-height " + q(same) + " " + q(in) + fileOptions + " " + c.options);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(readFile(same / "Media" / "mapa.bin") == made) << "import-height --fit maps otherwise";
        }
    }
}

// new refuses a folder whose Media/ holds any of a world's files unless --force, which replaces
// all three and keeps each old one as .bak; a folder that is missing, empty, holds other things,
// or has an empty Media/ gets the world whole, with no temporary left.
TEST_F(WorldTool, NewRefusesAWorldUnlessForcedAndReplacesItKeepingBackups)
{
    const fs::path world = dir_ / "w";
    newWorld(world, "--size 60x70 --height 5");
    const fs::path media = world / "Media";
    const std::string map0 = readFile(media / "mapa.bin");
    const std::string layers0 = readFile(media / "terrain.png");
    const std::string scene0 = readFile(media / "scene.xml");

    ToolRun run = tool("new " + q(world) + " --size 80x90 --height 9");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("already holds a world"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
    EXPECT_TRUE(readFile(media / "mapa.bin") == map0);
    EXPECT_EQ(names(media), (std::vector<std::string>{"mapa.bin", "scene.xml", "terrain.png"}));

    newWorld(world, "--size 80x90 --height 9 --force");
    EXPECT_EQ(heightsOf(readFile(media / "mapa.bin")), std::vector<std::int16_t>(80 * 90, 9));
    EXPECT_EQ(pngHeader(media / "terrain.png"), (std::vector<int>{80, 90, 8, 2}));
    EXPECT_TRUE(readFile(media / "mapa.bin.bak") == map0);
    EXPECT_TRUE(readFile(media / "terrain.png.bak") == layers0);
    EXPECT_TRUE(readFile(media / "scene.xml.bak") == scene0);
    EXPECT_EQ(names(media), (std::vector<std::string>{"mapa.bin", "mapa.bin.bak", "scene.xml", "scene.xml.bak",
                                                      "terrain.png", "terrain.png.bak"}));

    // Any one of the world's files makes a world that is not overwritten without --force.
    for (const char* only : {"mapa.bin", "terrain.png", "scene.xml", "terrain2.png", "layers.cfg"}) {
        SCOPED_TRACE(only);
        const fs::path part = dir_ / (std::string("part-") + only);
        fs::create_directories(part / "Media");
        writeFile(part / "Media" / only, "kept");
        run = tool("new " + q(part) + " --size 100x100");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(std::string("Media/") + only), std::string::npos) << run.err;
        EXPECT_EQ(names(part / "Media"), std::vector<std::string>{only});
    }

    struct Target {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> entries;  // the folder's own entries after new
    };
    const std::vector<Target> targets = {
        {"missing", [](const fs::path&) {}, {"Media"}},
        {"empty folder", [](const fs::path& p) { fs::create_directories(p); }, {"Media"}},
        {"folder with notes", [](const fs::path& p) {
             fs::create_directories(p);
             writeFile(p / "notes.txt", "n");
         }, {"Media", "notes.txt"}},
        {"empty Media/", [](const fs::path& p) { fs::create_directories(p / "Media"); }, {"Media"}},
        {"Media/ with other files", [](const fs::path& p) {
             fs::create_directories(p / "Media");
             writeFile(p / "Media" / "notes.txt", "n");
         }, {"Media"}},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        const fs::path place = dir_ / "targets";
        fs::remove_all(place);
        fs::create_directories(place);
        const fs::path target = place / "world";
        t.make(target);
        newWorld(fs::path(target.string() + "/"), "--size 100x50");
        EXPECT_EQ(names(place), std::vector<std::string>{"world"});
        EXPECT_EQ(names(target), t.entries);
        EXPECT_EQ(fs::file_size(target / "Media" / "mapa.bin"), 2u * 100 * 50);
        EXPECT_EQ(pngHeader(target / "Media" / "terrain.png"), (std::vector<int>{100, 50, 8, 2}));
        EXPECT_TRUE(fs::exists(target / "Media" / "scene.xml"));
    }
}

// new --force over a world with six ground layers: its terrain2.png (the old world's layers 5-8,
// of the old size) is moved aside as terrain2.png.bak, over an older one, while layers.cfg stays
// as it was; the new world is consistent to info, its layers 5-6 without weights.
TEST_F(WorldTool, NewForceMovesTheSecondLayerImageAsideAndKeepsTheLayerList)
{
    const fs::path world = dir_ / "w";
    const fs::path media = world / "Media";
    newWorld(world, "--size 60x70");
    const std::string layerList = "layer = Dirt.jpg 5\nlayer = a.jpg\nlayer = b.jpg\nlayer = c.jpg\n"
                                  "layer = d.jpg 2\nlayer = e.jpg 3\n";
    writeFile(media / "layers.cfg", layerList);
    writeFile(media / "terrain2.png.bak", "older");
    shell("convert -size 60x70 xc:red -alpha on -depth 8 -define png:color-type=6 " + q(media / "terrain2.png"));
    const std::string second = readFile(media / "terrain2.png");

    const ToolRun run = tool("new " + q(world) + " --size 80x90 --force");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("terrain2.png.bak"), std::string::npos) << run.out;
    EXPECT_EQ(names(media), (std::vector<std::string>{"layers.cfg", "mapa.bin", "mapa.bin.bak", "scene.xml",
                                                      "scene.xml.bak", "terrain.png", "terrain.png.bak",
                                                      "terrain2.png.bak"}));
    EXPECT_TRUE(readFile(media / "terrain2.png.bak") == second);
    EXPECT_EQ(readFile(media / "layers.cfg"), layerList);
    EXPECT_EQ(pngHeader(media / "terrain.png"), (std::vector<int>{80, 90, 8, 2}));

    const ToolRun info = tool("info " + q(world));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("size: 80x90 samples\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("layer 6: e.jpg, tiling 3\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("terrain2.png: none: no layers 5-6 weights\n"), std::string::npos) << info.out;
}

// info: the size, the ground layers (layers.cfg's or the three defaults), each problem of
// layers.cfg, and which layer images hold which weights, on standard output with status 0; a
// second layer image or heightmap that does not fit the world gives status 1 and a line on
// standard error naming the file and what is wrong; a malformed command line gives status 2.
TEST_F(WorldTool, InfoDescribesTheWorldAndFailsWhenItsFilesDoNotFit)
{
    const std::string rgba = " -alpha on -depth 8 -define png:color-type=6 ";
    struct Case {
        const char* name;
        std::function<void(const fs::path& media)> make;  // changes to a new 120 x 90 world
        int status;
        std::vector<std::string> out;  // every piece must be in standard output
        std::vector<std::string> err;  // and in standard error (empty: no error output)
        std::string extraArgs = "";
    };
    const std::vector<Case> cases = {
        {"default world", [](const fs::path&) {}, 0,
         {"size: 120x90 samples\nheights: 120x90 in Media/mapa.bin\nlayer 1: Dirt.jpg, tiling 5\n"
          "layer 2: terr_rock6.jpg, tiling 4\nlayer 3: grass_1024.jpg, tiling 4\n"
          "(default layers: no Media/layers.cfg)\n"
          "terrain.png: 8-bit RGB, no alpha channel: no layer 4 weights (the world has 3 layers)\n"
          "terrain2.png: none\n"}, {}},
        {"six layers, one bad line, a second layer image", [&](const fs::path& m) {
             writeFile(m / "layers.cfg", "# six layers\nlayer = Dirt.jpg 5\nlayer = rock.jpg 2.5\n"
                                         "layer = ../outside.jpg 4\nlayer = grass.jpg\nlayer = sand.jpg 8\n"
                                         "layer = textures/snow.png 0.5\nlayer = mud.jpg 1\n");
             shell("convert -size 120x90 xc:red" + rgba + q(m / "terrain2.png"));
         }, 0,
         {"layer 1: Dirt.jpg, tiling 5\nlayer 2: rock.jpg, tiling 2.5\nlayer 3: grass.jpg, tiling 4\n"
          "layer 4: sand.jpg, tiling 8\nlayer 5: textures/snow.png, tiling 0.5\nlayer 6: mud.jpg, tiling 1\n",
          "problem: ", "layers.cfg:4: \"../outside.jpg\"", "terrain2.png: 8-bit RGBA, 120x90, fits the world"}, {}},
        {"terrain.png with alpha", [&](const fs::path& m) {
             shell("convert -size 120x90 xc:red" + rgba + q(m / "terrain.png"));
         }, 0, {"terrain.png: 8-bit RGBA, with an alpha channel: layer 4 weights are stored"}, {}},
        {"terrain2.png of another size", [&](const fs::path& m) {
             shell("convert -size 90x120 xc:red" + rgba + q(m / "terrain2.png"));
         }, 1, {"size: 120x90 samples\n"}, {"Media/terrain2.png: is 90 x 120 pixels", "120 x 90"}},
        {"terrain2.png without alpha", [&](const fs::path& m) {
             shell("convert -size 120x90 xc:red -depth 8 -define png:color-type=2 " + q(m / "terrain2.png"));
         }, 1, {}, {"Media/terrain2.png: is 8-bit RGB;", "8-bit RGBA"}},
        {"terrain2.png not a PNG", [](const fs::path& m) { writeFile(m / "terrain2.png", "weights"); }, 1, {},
         {"Media/terrain2.png: is not a PNG image"}},
        {"short heightmap", [](const fs::path& m) { writeFile(m / "mapa.bin", std::string(100, '\0')); }, 1,
         {"layer 1: Dirt.jpg"}, {"Media/mapa.bin: is 100 bytes", "21600"}},
        {"an argument too many", [](const fs::path&) {}, 2, {}, {"info takes only WORLD_DIR", "usage"}, " extra"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path world = dir_ / ("info" + std::to_string(n++));
        newWorld(world, "--size 120x90");
        c.make(world / "Media");
        const std::vector<std::string> before = names(world / "Media");
        const ToolRun run = tool("info " + q(world) + c.extraArgs);
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const std::string& piece : c.out)
            EXPECT_NE(run.out.find(piece), std::string::npos) << "missing '" << piece << "' in: " << run.out;
        for (const std::string& piece : c.err)
            EXPECT_NE(run.err.find(piece), std::string::npos) << "missing '" << piece << "' in: " << run.err;
        if (c.err.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_EQ(run.err.rfind("worldtool: ", 0), 0u) << run.err;
        EXPECT_EQ(names(world / "Media"), before) << "info only reads";
    }
}

// Shrinking filters: a 4097 x 4097 file whose ripple of period 8 is finer than a 1000 x 1000 world
// can hold comes out smooth (picking samples turned it into bands of its whole amplitude), while a
// ramp and a broad hill are reproduced within the rounding, and the corners stay the file's corners.
TEST_F(WorldTool, ShrinkingSmoothsAwayRipplesAndKeepsSmoothShapes)
{
    constexpr int n = 4097;
    constexpr double amplitude = 4000, pi = 3.14159265358979323846;
    const double step = double(n - 1) / (side - 1);
    struct Case {
        const char* name;
        std::function<double(double, double)> surface;  // file value at (x, y), in source samples
        double tolerance;  // of each world sample from the surface at its position; 0: the ripple's checks
    };
    const std::vector<Case> cases = {
        {"ripple of period 8", [&](double x, double y) {
             return 32768 + amplitude * (std::sin(2 * pi * x / 8 + 0.3) + std::sin(2 * pi * y / 8 + 1.1));
         }, 0},
        {"ramp", [](double x, double) { return 16000 + 8 * x; }, 0.5},
        {"broad hill", [&](double x, double y) {
             return 30000 + 3000 * std::sin(2 * pi * x / (n - 1)) * std::cos(3 * pi * y / (n - 1));
         }, 1.0},  // the file's own rounding to whole values and the world's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint16_t> values(std::size_t(n) * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                values[std::size_t(y) * n + x] = std::uint16_t(std::lround(c.surface(x, y)));
        writeFile(file("big.raw"), samples16(values, false));
        importHeights(q(file("big.raw")) + " --size 4097x4097 --format u16le");
        const std::vector<std::int16_t> h = worldHeights();
        ASSERT_EQ(h.size(), std::size_t(side) * side);
        for (auto [x, y] : {std::pair{0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1}})
            EXPECT_EQ(h[std::size_t(y) * side + x], values[std::size_t(y * (n - 1) / (side - 1)) * n +
                                                           std::size_t(x * (n - 1) / (side - 1))] - 32768);
        if (c.tolerance == 0) {
            // Inside the border (the border samples are the file's own): the mean and spread.
            double sum = 0, squares = 0, count = 0;
            for (int y = 1; y < side - 1; ++y)
                for (int x = 1; x < side - 1; ++x) {
                    const double v = h[std::size_t(y) * side + x];
                    sum += v;
                    squares += v * v;
                    ++count;
                }
            const double mean = sum / count, deviation = std::sqrt(squares / count - mean * mean);
            EXPECT_NEAR(mean, 0, 5);
            EXPECT_LT(deviation, amplitude / 20) << "the ripple folded into bands";
        } else {
            double worst = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    worst = std::max(worst, std::abs(h[std::size_t(y) * side + x] -
                                                     (c.surface(x * step, y * step) - 32768)));
            EXPECT_LE(worst, c.tolerance);
        }
    }
}

// A world of another size and shape: import resamples to the world's own size (growing, shrinking,
// and both at once along different axes, a bilinear surface reproduced), export writes and prints
// that size, and the round trip through both formats gives the map back byte for byte.
TEST_F(WorldTool, AWorldOfItsOwnSizeIsImportedAndExportedAtThatSize)
{
    constexpr int w = 1537, h = 731;
    const fs::path world = dir_ / "wide";
    newWorld(world, "--size 1537x731");
    const fs::path worldMap = world / "Media" / "mapa.bin";
    auto at = [&](const std::vector<std::int16_t>& m, int x, int y) { return int(m[std::size_t(y) * w + x]); };

    // Corners of a 2 x 2 file on the corners, a bilinear surface between them.
    writeFile(file("corners.raw"), bytesOf({-1000, 1000, 3000, -3000}));
    ToolRun run = tool("import-height " + q(world) + " " + q(file("corners.raw")) + " --size 2x2 --format s16le");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::int16_t> m = heightsOf(readFile(worldMap));
    ASSERT_EQ(m.size(), std::size_t(w) * h);
    for (int y : {0, 1, 365, 730})
        for (int x : {0, 1, 768, 1000, 1536}) {
            const double fx = x / double(w - 1), fy = y / double(h - 1);
            const double top = -1000 + 2000 * fx, bottom = 3000 - 6000 * fx;
            EXPECT_NEAR(at(m, x, y), top + (bottom - top) * fy, 0.5) << x << "," << y;
        }

    // 3001 x 400: shrunk along x, grown along y; a plane a + bx + cy comes through within rounding.
    constexpr int fw = 3001, fh = 400;
    std::vector<std::uint16_t> plane;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
            plane.push_back(std::uint16_t(1000 + 10 * x + 37 * y));
    writeFile(file("plane.raw"), samples16(plane, true));
    run = tool("import-height " + q(world) + " " + q(file("plane.raw")) + " --size 3001x400 --format u16be");
    ASSERT_EQ(run.status, 0) << run.err;
    m = heightsOf(readFile(worldMap));
    for (int y = 0; y < h; y += 10)
        for (int x = 0; x < w; x += 7) {
            const double sx = x * double(fw - 1) / (w - 1), sy = y * double(fh - 1) / (h - 1);
            EXPECT_NEAR(at(m, x, y), 1000 + 10 * sx + 37 * sy - 32768, 0.5) << x << "," << y;
        }

    const std::string before = readFile(worldMap);
    run = tool("export-height " + q(world) + " " + q(file("wide.raw")));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "--size 1537x731 --format s16le --range -32768 32767\n");
    EXPECT_TRUE(readFile(file("wide.raw")) == before);
    run = tool("export-height " + q(world) + " " + q(file("wide.png")));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(pngHeader(file("wide.png")), (std::vector<int>{w, h, 16, 0}));
    for (const char* name : {"wide.raw", "wide.png"}) {
        SCOPED_TRACE(name);
        const std::string options = std::string(name) == std::string("wide.raw")
                                        ? "--size 1537x731 --format s16le --range -32768 32767"
                                        : run.out.substr(0, run.out.size() - 1);
        writeFile(worldMap, std::string(before.size(), '\x55'));
        const ToolRun back = tool("import-height " + q(world) + " " + q(file(name)) + " " + options);
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_TRUE(readFile(worldMap) == before) << "the round trip changed the map";
    }
}

} // namespace

namespace {

Instances::Instance instanceAt(float x, float y, float z, std::uint8_t kind, std::uint16_t yaw, std::uint16_t scale)
{
    Instances::Instance i;
    i.x = x;
    i.y = y;
    i.z = z;
    i.kind = kind;
    i.yaw = yaw;
    i.scale = scale;
    return i;
}

} // namespace

// The world's instances as dotScene nodes for other engines: one node each, at its place, turned
// and sized as drawn, with an entity of its template's mesh; templates the list does not know are
// left out with a word, and a missing or damaged instance file writes nothing.
TEST_F(WorldTool, ExportInstancesWritesANodeForEachInstance)
{
    const fs::path out = dir_ / "forest.scene";
    ToolRun run = tool("export-instances " + q(world_) + " " + q(out));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("instances.bin: missing"), std::string::npos) << run.err;

    Instances instances;
    std::uint8_t tree, rock, other;
    ASSERT_TRUE(instances.kindOf("Tree", tree) && instances.kindOf("Rock", rock) && instances.kindOf("Unheard", other));
    instances.add({instanceAt(100.5f, 12.25f, -40, tree, 16384, 8192), instanceAt(-3000, -7, 2500, rock, 0, 4096),
                   instanceAt(1, 2, 3, other, 0, 4096), instanceAt(200, 0, 0, tree, 0, 2048)});
    writeFile(world_ / "Media" / "instances.bin", InstanceFile::bytes(instances));
    run = tool("export-instances " + q(world_) + " " + q(out));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("3 instances written"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("1 instances of templates"), std::string::npos) << run.err;

    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(out.string().c_str())) << doc.ErrorDesc();
    std::vector<const TiXmlElement*> nodes;
    for (const TiXmlElement* n = doc.RootElement()->FirstChildElement("nodes")->FirstChildElement("node"); n;
         n = n->NextSiblingElement("node"))
        nodes.push_back(n);
    ASSERT_EQ(nodes.size(), 3u);
    auto attr = [](const TiXmlElement* e, const char* child, const char* name) {
        return std::stod(e->FirstChildElement(child)->Attribute(name));
    };
    // The first tree: a quarter turn about the vertical at size 2.
    const TiXmlElement* first = nodes[0];
    const InstanceTemplates editors = InstanceTemplates::parse(readFile(PROJECT_SOURCE_DIR "/media/world/scatter.cfg"), "", nullptr);
    ASSERT_TRUE(editors.find("Tree"));
    EXPECT_EQ(std::string(first->FirstChildElement("entity")->Attribute("meshFile")), editors.find("Tree")->mesh);
    EXPECT_DOUBLE_EQ(attr(first, "position", "x"), 100.5);
    EXPECT_DOUBLE_EQ(attr(first, "position", "y"), 12.25);
    EXPECT_NEAR(attr(first, "rotation", "qy"), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(attr(first, "rotation", "qw"), std::sqrt(0.5), 1e-6);
    EXPECT_DOUBLE_EQ(attr(first, "scale", "y"), 2.0);
    std::vector<std::string> names;
    for (const TiXmlElement* n : nodes)
        names.push_back(n->Attribute("name"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Rock_1", "Tree_1", "Tree_2"}));

    // A damaged file: said, and the earlier output stays as it was.
    const std::string before = readFile(out);
    writeFile(world_ / "Media" / "instances.bin", "WEINST1\n\x01");
    run = tool("export-instances " + q(world_) + " " + q(out));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("instances.bin"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(out), before);
}
