// The world's ground layer list in Media/layers.cfg: the defaults without the file, each kind of
// line that cannot be used reported by its line and skipped, the written text read back exactly,
// the limits of editing the list and the texture scales the material gets.
#include "GroundLayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// Failures show a layer as its line in the file would.
static void PrintTo(const GroundLayers::Layer& layer, std::ostream* out)
{
    *out << "\"" << layer.texture << "\" " << layer.tiling;
}

namespace {

using Layer = GroundLayers::Layer;

// Gives each test an empty Media folder in a temporary world. The layer file itself is not
// created, so a test starts without one until it writes it.
class GroundLayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("ground-layers-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Media");
        path_ = (dir_ / "Media" / GroundLayers::FILE_NAME).string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Binary mode keeps "\r\n" and "\n" as the test wrote them. The stream is a temporary that
    // closes at the end of the statement, so a load right after it sees the whole text.
    void write(const std::string& text) const { std::ofstream(path_, std::ios::binary | std::ios::trunc) << text; }
    // Writes `text` to the file and reads it as the editor does.
    GroundLayers load(const std::string& text) const
    {
        write(text);
        return GroundLayers::load(path_);
    }
    // Copies the layers out in order, so that one comparison covers count, order, names and
    // tilings, and a failure prints them through PrintTo.
    std::vector<Layer> layersOf(const GroundLayers& list) const
    {
        std::vector<Layer> out;
        for (size_t i = 0; i < list.size(); ++i)
            out.push_back(list.at(i));
        return out;
    }
    // Joins the problems into one text for failure messages.
    std::string all(const std::vector<std::string>& problems) const
    {
        std::string out;
        for (const std::string& p : problems)
            out += p + "\n";
        return out;
    }
    fs::path dir_;
    std::string path_;
};

// Written out here rather than taken from GroundLayers, so that a change of the defaults in the
// class shows up as a failure. The order counts too.
const std::vector<Layer> TODAYS_LAYERS = {{"Dirt.jpg", 5}, {"terr_rock6.jpg", 4}, {"grass_1024.jpg", 4}};

TEST_F(GroundLayersTest, AMissingFileGivesTodaysLayersWithoutAProblemAndIsNotCreated)
{
    // Calls the class directly, because the fixture's load() would write the file first.
    const GroundLayers list = GroundLayers::load(path_);
    EXPECT_EQ(layersOf(list), TODAYS_LAYERS);
    EXPECT_TRUE(list.isDefault());
    EXPECT_EQ(list, GroundLayers());
    EXPECT_TRUE(list.problems.empty()) << all(list.problems);
    EXPECT_FALSE(fs::exists(path_)) << "a world without the file stays without it";
    EXPECT_TRUE(fs::is_empty(dir_ / "Media")) << "nothing was written";
}

TEST_F(GroundLayersTest, AFileNamingTodaysLayersEqualsTheDefaults)
{
    // Any spacing around '=', comments, blank lines, CR line ends and the tiling left out (4).
    const GroundLayers list = load("# the ground\n"
                                   "\n"
                                   "layer=Dirt.jpg 5\r\n"
                                   "   layer =   terr_rock6.jpg    # rock, tiling 4 by default\n"
                                   "\t\n"
                                   "layer = grass_1024.jpg\t4");
    // isDefault() goes by the layers read, not by the file's text: this file is spaced and
    // commented quite differently from what text() writes.
    EXPECT_TRUE(list.isDefault()) << list.text();
    EXPECT_TRUE(list.problems.empty()) << all(list.problems);

    // What the class writes for the defaults reads back as them, and says each layer plainly.
    const std::string text = GroundLayers().text();
    // The newline in front ties the first layer to the start of a line, and the single string also
    // checks that the three follow each other with nothing between.
    EXPECT_NE(text.find("\nlayer = Dirt.jpg 5\nlayer = terr_rock6.jpg 4\nlayer = grass_1024.jpg 4\n"), std::string::npos)
        << text;
    const GroundLayers again = load(text);
    EXPECT_TRUE(again.isDefault());
    EXPECT_TRUE(again.problems.empty()) << all(again.problems);

    GroundLayers changed;
    // One tiling changed from 5 to 6 is enough for the list to stop being the default.
    ASSERT_TRUE(changed.setTiling(0, 6));
    EXPECT_FALSE(changed.isDefault());
    EXPECT_NE(changed, GroundLayers());
}

// Each bad line stands between usable ones (after `fill` of them, and one more after it while the
// list has room); it is reported with its line number and what is wrong, and only it is skipped.
TEST_F(GroundLayersTest, ABadLineIsReportedByItsNumberAndSkippedKeepingTheRest)
{
    struct Case {
        const char* line;
        const char* says;
        size_t fill;
    };
    // Keys are case-sensitive, so "Layer" is unknown. A comment is cut off before the line is
    // judged, which leaves "layer =    # nothing" without a name. The last word after a space is
    // taken as the tiling, so "my rock.png" is read as a file "my" with the tiling "rock.png"; a
    // name with spaces needs its tiling written out. 1e9 and nan do count as numbers and fail on
    // the range instead, while "5x" and "5,5" are not numbers at all.
    const Case cases[] = {
        {"Dirt.jpg 5", "not \"layer = <file name> <tiling>\"", 1},
        {"layer Dirt.jpg 5", "not \"layer = <file name> <tiling>\"", 1},
        {"texture = Dirt.jpg 5", "unknown key \"texture\"", 1},
        {"Layer = Dirt.jpg 5", "unknown key \"Layer\"", 1},
        {"layer =", "no file name", 1},
        {"layer =    # nothing", "no file name", 1},
        {"layer = /usr/share/textures/Dirt.jpg 5", "\"/usr/share/textures/Dirt.jpg\" is not a file name", 1},
        {"layer = ../Dirt.jpg 5", "\"../Dirt.jpg\" is not a file name", 1},
        {"layer = textures/../../Dirt.jpg", "\"textures/../../Dirt.jpg\" is not a file name", 1},
        {"layer = textures//Dirt.jpg 5", "is not a file name", 1},
        {"layer = textures/ 5", "is not a file name", 1},
        {"layer = Dirt$.jpg 5", "is not a file name", 1},
        {"layer = Dirt.jpg=2 5", "is not a file name", 1},
        {"layer = Dirt.jpg 0", "tiling 0 of Dirt.jpg is not from 0.001 to 1000", 1},
        {"layer = Dirt.jpg -1", "tiling -1 of Dirt.jpg is not from 0.001 to 1000", 1},
        {"layer = Dirt.jpg 1e9", "tiling 1e9 of Dirt.jpg is not from 0.001 to 1000", 1},
        {"layer = Dirt.jpg 1000.5", "is not from 0.001 to 1000", 1},
        {"layer = Dirt.jpg nan", "is not from 0.001 to 1000", 1},
        {"layer = Dirt.jpg abc", "tiling \"abc\" of Dirt.jpg is not a number", 1},
        {"layer = Dirt.jpg 5x", "tiling \"5x\" of Dirt.jpg is not a number", 1},
        {"layer = Dirt.jpg 5,5", "is not a number", 1},
        {"layer = my rock.png", "tiling \"rock.png\" of my is not a number (a file name with spaces", 1},
        {"layer = ninth.jpg 3", "more than 8 layers (the most a world has); ninth.jpg skipped", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The expected list grows along with the file's text, so the two cannot drift apart.
        std::vector<Layer> kept;
        std::string text = "# layers\n";
        for (size_t i = 0; i < c.fill; ++i) {
            // Each filler has its own name and tiling (fill0.jpg 1, fill1.jpg 2 and so on), so a
            // lost or swapped line shows in the comparison.
            kept.push_back({"fill" + std::to_string(i) + ".jpg", double(i + 1)});
            text += "layer = " + kept.back().texture + " " + std::to_string(i + 1) + "\n";
        }
        text += std::string(c.line) + "\n";
        // With eight fillers the list is already full. One more line would be reported as well and
        // break the count of one problem below.
        if (c.fill < GroundLayers::MAX_LAYERS) {
            kept.push_back({"textures/after.png", 2.5});
            text += "layer = textures/after.png 2.5\n";
        }
        const GroundLayers list = load(text);
        EXPECT_EQ(layersOf(list), kept) << list.text();
        ASSERT_EQ(list.problems.size(), 1u) << all(list.problems);
        const std::string& problem = list.problems[0];
        const std::string where = path_ + ":" + std::to_string(c.fill + 2) + ": ";
        // Comparing from position 0 requires the message to begin with the path and line number,
        // not just to contain them.
        EXPECT_EQ(problem.compare(0, where.size(), where), 0) << problem;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        EXPECT_NE(problem.find("skipped"), std::string::npos) << problem;
    }
}

TEST_F(GroundLayersTest, AFileWithNothingUsableGivesTheDefaultsAndSaysSo)
{
    // lineProblems counts only the reports about single lines; the closing report about the
    // defaults comes on top.
    struct Case {
        const char* text;
        size_t lineProblems;
    };
    const Case cases[] = {
        {"", 0},
        {"# only a comment\n\n", 0},
        {"layer = /etc/passwd 4\nlayer = ../x.png\nlayer = Dirt.jpg 0\nbrush = 5\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const GroundLayers list = load(c.text);
        EXPECT_TRUE(list.isDefault()) << list.text();
        // The third text has four unusable lines, each with its own report, and the closing one
        // makes five. An empty file has the closing one alone.
        ASSERT_EQ(list.problems.size(), c.lineProblems + 1) << all(list.problems);
        EXPECT_EQ(list.problems.back(), path_ + ": no usable layer; using the default layers (Dirt.jpg, "
                                                "terr_rock6.jpg, grass_1024.jpg)");
    }

    // A file that is there but cannot be read: a folder in its place.
    fs::remove(path_);
    // A missing file is silent, but something at the path that cannot be read as a file is
    // reported, in a single message without a line number.
    fs::create_directories(path_);
    const GroundLayers list = GroundLayers::load(path_);
    EXPECT_TRUE(list.isDefault());
    ASSERT_EQ(list.problems.size(), 1u) << all(list.problems);
    EXPECT_EQ(list.problems[0], path_ + ": cannot read the ground layers (not a file); using the default layers "
                                        "(Dirt.jpg, terr_rock6.jpg, grass_1024.jpg)");
}

TEST_F(GroundLayersTest, EightLayersWithFractionalTilingsReadBackExactly)
{
    // Covers both ends of the tiling range, 0.001 and 1000, a name with a space, and values such
    // as 0.1 and 1.0 / 3 that a double cannot hold exactly. They must come back as the same
    // double, so the text needs enough digits for each.
    const std::vector<Layer> eight = {{"rock.png", 0.1},
                                      {"textures/rock 2.png", 2.5},
                                      {"a-b_c.JPG", 1000},
                                      {"textures/old/sand.dds", 0.001},
                                      {"third.png", 1.0 / 3},
                                      {"g2.png", 7.77},
                                      {"Snow.tga", 123.456},
                                      {"grass_1024.jpg", 3}};
    GroundLayers list;
    // A new list starts with the three default layers. These are overwritten in place and the
    // other five appended, which fills the list to its limit of eight.
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(list.setTexture(i, eight[i].texture));
        ASSERT_TRUE(list.setTiling(i, eight[i].tiling));
    }
    for (size_t i = 3; i < eight.size(); ++i)
        ASSERT_TRUE(list.add(eight[i]));
    ASSERT_EQ(layersOf(list), eight);

    const std::string text = list.text();
    // Tilings are written in short form: 0.1 and not a long row of digits, 1000 without a fraction
    // or exponent.
    for (const char* line : {"\nlayer = rock.png 0.1\n", "\nlayer = textures/rock 2.png 2.5\n", "\nlayer = a-b_c.JPG 1000\n",
                             "\nlayer = textures/old/sand.dds 0.001\n", "\nlayer = grass_1024.jpg 3\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // Every line but the layers' is a comment: the header that describes the format.
    size_t layerLines = 0;
    // Steps from one line start to the next and ends when the start reaches the text's length,
    // which relies on the text ending in a newline. An empty line would fail the '#' check, so the
    // header may not contain any.
    for (size_t start = 0; start < text.size(); start = text.find('\n', start) + 1) {
        const std::string line = text.substr(start, text.find('\n', start) - start);
        if (line.compare(0, 8, "layer = ") == 0)
            ++layerLines;
        else
            EXPECT_EQ(line[0], '#') << line;
    }
    EXPECT_EQ(layerLines, eight.size());

    const GroundLayers again = load(text);
    EXPECT_TRUE(again.problems.empty()) << all(again.problems);
    EXPECT_EQ(layersOf(again), eight) << again.text();
    EXPECT_EQ(again, list);
    // Writing what was read gives the same text again, so loading and saving repeatedly does not
    // alter the file.
    EXPECT_EQ(again.text(), text);
}

TEST_F(GroundLayersTest, EditsStayWithinTheLimits)
{
    GroundLayers list;
    // Numbering starts at the default size of three, so the added names run from extra3.png to
    // extra7.png.
    for (size_t n = list.size(); n < GroundLayers::MAX_LAYERS; ++n)
        ASSERT_TRUE(list.add({"extra" + std::to_string(n) + ".png", 2}));
    EXPECT_FALSE(list.add({"ninth.png", 2})) << "full";
    EXPECT_EQ(list.size(), GroundLayers::MAX_LAYERS);

    // The index equals the size here, one past the last layer.
    EXPECT_FALSE(list.remove(GroundLayers::MAX_LAYERS));
    // Removing at index 0 moves the others down, so the layers go from the front and extra7.png,
    // added last, is the one left.
    while (list.size() > 1)
        ASSERT_TRUE(list.remove(0));
    EXPECT_FALSE(list.remove(0)) << "the last layer stays";
    ASSERT_EQ(list.size(), 1u);
    // A copy, because layer 0 is edited further down and refused edits are compared with this
    // state.
    const Layer last = list.at(0);
    EXPECT_EQ(last.texture, "extra7.png");
    // Reading a layer that is not there throws, whereas the editing calls return false for such an
    // index.
    EXPECT_THROW(list.at(1), std::out_of_range);

    // Names: what setTexture and add refuse, as load does, and what they take.
    const std::vector<std::string> badNames = {"",          " ",          "/abs/rock.png", "../rock.png", "a/../b.png",
                                               "a/./b.png", "a//b.png",   "textures/",     "rock.png ",   " rock.png",
                                               "rock#.png", "rock\t.png", "rock\\x.png",   "r\xc3\xb6" "ck.png", ".."};
    // The list holds one layer, so add() has room and can refuse only because of the name. The
    // non-ASCII name is split into two literals because the hex escape would otherwise take the
    // "c" of "ck" as another digit.
    for (const std::string& name : badNames) {
        SCOPED_TRACE("\"" + name + "\"");
        EXPECT_FALSE(GroundLayers::validName(name));
        EXPECT_FALSE(list.setTexture(0, name));
        EXPECT_FALSE(list.add({name, 4}));
        // A refused edit must leave the list exactly as it was, not half changed.
        EXPECT_EQ(list.at(0), last);
        EXPECT_EQ(list.size(), 1u);
    }
    // Spaces inside a name, subfolders and a leading dot are fine. What is refused above is a
    // space at either end, an empty, "." or ".." part between slashes, and characters outside the
    // allowed set.
    for (const std::string name : {"Dirt.jpg", "textures/rock.png", "my rock 2.PNG", "a/b/c-d_e.f", ".hidden.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(GroundLayers::validName(name));
        EXPECT_TRUE(list.setTexture(0, name));
        EXPECT_EQ(list.at(0).texture, name);
    }
    // The name is a usable one, so the index alone is the reason for refusal.
    EXPECT_FALSE(list.setTexture(1, "Dirt.jpg")) << "no layer there";

    // Tilings.
    for (const double tiling : {0.0, -1.0, 0.0009, 1000.001, 1e9, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(tiling);
        // 0.0009 and 1000.001 lie just outside the limits. NaN compares false with everything, so
        // a check that only asks whether a value is too small or too large would let it through.
        EXPECT_FALSE(list.setTiling(0, tiling));
        EXPECT_FALSE(list.add({"more.png", tiling}));
        // Still the tiling of extra7.png, since the names set above changed only the texture.
        EXPECT_EQ(list.at(0).tiling, last.tiling);
    }
    // Both limits are themselves allowed, and the value is kept as given, without rounding.
    for (const double tiling : {0.001, 0.5, 2.5, 1000.0}) {
        EXPECT_TRUE(list.setTiling(0, tiling));
        EXPECT_EQ(list.at(0).tiling, tiling);
    }
    EXPECT_FALSE(list.setTiling(1, 4)) << "no layer there";
}

TEST_F(GroundLayersTest, TextureScalesAreTheMaterialsFloatsExactly)
{
    // The scale is one divided by the tiling: the defaults 5, 4 and 4 give 0.2, 0.25 and 0.25.
    // Comparing without a tolerance means that the rounding to float must also come out the same.
    const GroundLayers defaults;
    EXPECT_EQ(defaults.at(0).textureScale(), 0.2f);
    EXPECT_EQ(defaults.at(1).textureScale(), 0.25f);
    EXPECT_EQ(defaults.at(2).textureScale(), 0.25f);
    // Includes both limits, which swap ends (1000 gives 0.001 and 0.001 gives 1000), and 3, whose
    // inverse has no exact float.
    const struct {
        double tiling;
        float scale;
    } cases[] = {{5, 0.2f}, {4, 0.25f}, {2.5, 0.4f}, {1, 1.0f}, {1000, 0.001f}, {0.001, 1000.0f}, {3, 1.0f / 3}};
    for (const auto& c : cases)
        EXPECT_EQ((Layer{"x.png", c.tiling}.textureScale()), c.scale) << c.tiling;
}

} // namespace
