// The settings file: the defaults are written when it is missing and read back the same; each
// kind of line gives its value or keeps the default with a report that names the line; the values
// the editor stores on quitting are read back at the next start, with the user's other lines kept.
#include "EditorSettings.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class EditorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart. An id can come
        // round again, so whatever an earlier run left under this name is removed first.
        dir_ = fs::temp_directory_path() / ("settings-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "editor.cfg").string();
    }
    void TearDown() override
    {
        // The immutable flag has to go before anything else: while it is set, neither the
        // permissions change nor the removal below can succeed, even for root.
        if (immutable_)
            std::system(("chattr -i '" + dir_.string() + "'").c_str());
        // Gives back the write permission that lockFolder took away; without it an ordinary user
        // could not delete the file inside. On a folder that was never locked it does no harm.
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    std::string read() const
    {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and a
    // load on the next line sees the whole text.
    void write(const std::string& text) const { std::ofstream(path_, std::ios::binary | std::ios::trunc) << text; }
    // No one may add, remove or rename a file in the folder; root ignores permissions, so it is
    // also made immutable then.
    void lockFolder()
    {
        // Read and execute stay on, so a test can still list the folder and open the file in it to
        // check that nothing changed.
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        if (::geteuid() == 0) {
            // A failed ASSERT returns from this helper only, not from the test that called it, so
            // the caller has to check HasFatalFailure. The flag below is set only once chattr has
            // worked, which keeps TearDown from undoing something that was not done.
            ASSERT_EQ(std::system(("chattr +i '" + dir_.string() + "'").c_str()), 0) << "chattr is needed";
            immutable_ = true;
        }
    }
    fs::path dir_;
    std::string path_;
    bool immutable_ = false;
};

// The comment lines above a key's line in `text` and that line.
std::string block(const std::string& text, const std::string& key)
{
    std::istringstream in(text);
    std::string line, comments;
    while (std::getline(in, line)) {
        // The three extra characters are " = ", so only a line that starts with the key and has
        // exactly this spacing matches. An indented line or "brush_size=3" is passed over, which
        // suits the text the editor writes itself.
        if (line.compare(0, key.size() + 3, key + " = ") == 0)
            return comments + line + "\n";
        // Comment lines pile up until some other line clears them, so only those directly above
        // the key are returned. For an empty line, line[0] is the terminating zero, which is valid
        // to read and also clears the pile.
        comments = line[0] == '#' ? comments + line + "\n" : std::string();
    }
    // This text does not begin with "# ", so a missing key fails the check for an explanation and
    // the message names the key.
    return "no line of " + key;
}

TEST_F(EditorSettingsTest, AMissingFileIsWrittenWithTheDefaultsAndReadsBackTheSame)
{
    const EditorSettings first = EditorSettings::load(path_);
    EXPECT_EQ(first.autosaveSeconds, 120.0);
    EXPECT_TRUE(first.problems.empty());
    ASSERT_TRUE(fs::exists(path_));
    std::ifstream in(path_);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("autosave_interval = 120"), std::string::npos) << text;
    EXPECT_NE(text.find("0 turns"), std::string::npos) << "the file explains itself: " << text;
    // The file exists by now, so this load has to parse the text the first one wrote, where the
    // first had nothing to read.
    const EditorSettings again = EditorSettings::load(path_);
    EXPECT_EQ(again.autosaveSeconds, 120.0);
    EXPECT_TRUE(again.problems.empty());
}

TEST_F(EditorSettingsTest, EachLineGivesItsValueOrKeepsTheDefaultAndSaysWhere)
{
    struct Case {
        const char* text;
        double seconds;
        const char* problem; // "" for none
    };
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
        std::ofstream(path_, std::ios::trunc) << c.text;
        const EditorSettings s = EditorSettings::load(path_);
        // Comparing doubles exactly is sound here, since 0, 2.5, 30 and 120 have exact binary
        // forms.
        EXPECT_EQ(s.autosaveSeconds, c.seconds) << c.text;
        if (*c.problem) {
            // Stops the test when the count is wrong, so that the index on the next line cannot
            // run past the end of an empty list.
            ASSERT_EQ(s.problems.size(), 1u) << c.text;
            EXPECT_NE(s.problems[0].find(c.problem), std::string::npos) << s.problems[0];
        } else {
            EXPECT_TRUE(s.problems.empty()) << c.text << (s.problems.empty() ? "" : s.problems[0]);
        }
    }
}

TEST_F(EditorSettingsTest, TheBrushAndTheCameraAreStoredAndReadBackAtTheNextStart)
{
    const EditorSettings defaults = EditorSettings::load(path_);
    EXPECT_EQ(defaults.brushSize, 8);
    EXPECT_EQ(defaults.brushStrength, 20);
    EXPECT_EQ(defaults.heightTool, EditorSettings::RAISE);
    EXPECT_EQ(defaults.paintLayer, 1);
    EXPECT_EQ(defaults.camera, EditorSettings::VIEWPORT);
    EXPECT_TRUE(defaults.problems.empty());
    // Kept as the reference for the store below, which must reproduce it byte for byte.
    const std::string written = read();
    // Each key has its line and an explanation above it.
    for (const char* key : {"autosave_interval", "brush_size", "brush_strength", "height_tool", "paint_layer", "camera",
                            "view_distance", "instance_distance"})
        EXPECT_EQ(block(written, key).compare(0, 2, "# "), 0) << key << " in\n" << written;
    for (const char* words : {"brush_size = 8\n", "brush_strength = 20\n", "height_tool = raise\n", "paint_layer = 1\n",
                              "camera = viewport\n", "right button", "middle one", "wheel", "Left Ctrl, X or Y"})
        EXPECT_NE(written.find(words), std::string::npos) << words << " in\n" << written;

    std::string error;
    ASSERT_TRUE(EditorSettings::store(path_, defaults, &error)) << error;
    EXPECT_EQ(read(), written) << "storing the values the file holds changes nothing";

    // Each value set here differs from its default, so a key that store or load forgot would come
    // back as the default and fail below. The size of 30 and the strength of -50 also lie right on
    // their limits.
    EditorSettings changed = defaults;
    changed.autosaveSeconds = 2.5;
    changed.brushSize = 30;
    changed.brushStrength = -50;
    changed.heightTool = EditorSettings::FLATTEN;
    changed.paintLayer = 3;
    changed.camera = EditorSettings::CLASSIC;
    // Into the file written before and, when it is gone, into a new one.
    for (bool present : {true, false}) {
        // The first pass rewrites values inside the existing file; the second removes the file, so
        // store has to create it.
        if (!present)
            fs::remove(path_);
        ASSERT_TRUE(EditorSettings::store(path_, changed, &error)) << error;
        if (!present) {
            EXPECT_EQ(read(), changed.text());
        }
        const EditorSettings again = EditorSettings::load(path_);
        // The operands streamed after an expectation are evaluated only when it fails, so front()
        // is not called on an empty list.
        EXPECT_TRUE(again.problems.empty()) << again.problems.front();
        // Comparing the texts also covers settings that are not checked one by one below, such as
        // view_distance.
        EXPECT_EQ(again.text(), changed.text()) << "present " << present;
        EXPECT_EQ(again.autosaveSeconds, 2.5);
        EXPECT_EQ(again.brushSize, 30);
        EXPECT_EQ(again.brushStrength, -50);
        EXPECT_EQ(again.heightTool, EditorSettings::FLATTEN);
        EXPECT_EQ(again.paintLayer, 3);
        EXPECT_EQ(again.camera, EditorSettings::CLASSIC);
    }
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename(), "editor.cfg") << "no temporary stays behind";
}

TEST_F(EditorSettingsTest, AStoreRewritesValuesWhereTheyStandKeepsEveryOtherLineAndAppendsWhatIsMissing)
{
    // The lines differ in ways a rewrite could lose: spacing, trailing comments, a carriage
    // return, an unknown key, a key without a value, a repeated key, and a last line without a
    // line end. paint_layer and both distances are left out so that they have to be appended.
    write("# my own notes\n"
          "\n"
          "autosave_interval = 30.0   # half a minute\n"
          "  brush_size=3\n"
          "colour = blue\n"
          "camera = viewport\r\n"
          "\t# indented # comment\n"
          "height_tool =\n"
          "brush_size = 30 # again\n"
          "brush_strength = 5 # mine");
    EditorSettings values = EditorSettings::load(path_);
    ASSERT_EQ(values.problems.size(), 2u);
    EXPECT_NE(values.problems[0].find("editor.cfg:5: unknown setting \"colour\""), std::string::npos) << values.problems[0];
    EXPECT_NE(values.problems[1].find("editor.cfg:8: height_tool must be"), std::string::npos) << values.problems[1];
    // autosaveSeconds is left as loaded. Its line must therefore keep "30.0", although the same
    // value would be written as "30" in a new file.
    values.brushSize = 12;
    values.brushStrength = -7;
    values.heightTool = EditorSettings::SMOOTH;
    values.paintLayer = 2;
    values.camera = EditorSettings::CLASSIC;

    std::string error;
    ASSERT_TRUE(EditorSettings::store(path_, values, &error)) << error;
    // Both brush_size lines get 12: a later line overrides an earlier one on loading, so a 30 left
    // in the second would undo the store. The unfinished last line gets a line end before the
    // missing settings follow, each with its explanation.
    EXPECT_EQ(read(), "# my own notes\n"
                      "\n"
                      "autosave_interval = 30.0   # half a minute\n"
                      "  brush_size=12\n"
                      "colour = blue\n"
                      "camera = classic\r\n"
                      "\t# indented # comment\n"
                      "height_tool = smooth\n"
                      "brush_size = 12 # again\n"
                      "brush_strength = -7 # mine\n" +
                          block(values.text(), "paint_layer") + block(values.text(), "view_distance") +
                          block(values.text(), "instance_distance"));

    const EditorSettings again = EditorSettings::load(path_);
    EXPECT_EQ(again.text(), values.text());
    // The height_tool problem is gone because store filled in the value; the unknown key was kept
    // and is reported again.
    ASSERT_EQ(again.problems.size(), 1u);
    EXPECT_NE(again.problems[0].find("unknown setting \"colour\""), std::string::npos) << again.problems[0];
}

TEST_F(EditorSettingsTest, EachNewSettingTakesItsAllowedValuesAndKeepsTheDefaultForAnyOther)
{
    struct Case {
        const char* key;
        const char* value;
        bool allowed;
    };
    // Most numbers sit on a limit or one step beyond it. "8.5" and "2e1" are refused because the
    // brush settings take plain whole numbers, and the twenty-digit one is too large for a 64-bit
    // integer. "Raise" shows that case matters. A distance of 0 is allowed although it lies below
    // the stated range, and distances may have fractions.
    const Case cases[] = {
        {"brush_size", "0", true},        {"brush_size", "30", true},          {"brush_size", "31", false},
        {"brush_size", "-1", false},      {"brush_size", "8.5", false},        {"brush_size", "", false},
        {"brush_size", "big", false},     {"brush_size", "99999999999999999999", false},
        {"brush_strength", "-50", true},  {"brush_strength", "50", true},      {"brush_strength", "51", false},
        {"brush_strength", "-51", false}, {"brush_strength", "2e1", false},
        {"height_tool", "smooth", true},  {"height_tool", "flatten", true},    {"height_tool", "Raise", false},
        {"height_tool", "lower", false},
        {"paint_layer", "8", true},       {"paint_layer", "0", false},         {"paint_layer", "9", false},
        {"paint_layer", "one", false},
        {"camera", "classic", true},      {"camera", "orbit", false},          {"camera", "", false},
        {"view_distance", "0", true},     {"view_distance", "30000", true},    {"view_distance", "163840.5", true},
        {"view_distance", "4999", false}, {"view_distance", "400001", false},  {"view_distance", "far", false},
        {"view_distance", "-30000", false},
        {"instance_distance", "0", true}, {"instance_distance", "500", true}, {"instance_distance", "20000", true},
        {"instance_distance", "2500.5", true}, {"instance_distance", "499", false}, {"instance_distance", "20001", false},
        {"instance_distance", "near", false}, {"instance_distance", "-4000", false},
    };
    // What each key's problem line says is allowed.
    const std::pair<std::string, std::string> allowedText[] = {{"brush_size", "0 to 30"},
                                                               {"brush_strength", "-50 to 50"},
                                                               {"height_tool", "raise, smooth or flatten"},
                                                               {"paint_layer", "1 to 8"},
                                                               {"camera", "viewport or classic"},
                                                               {"view_distance", "5000 to 400000"},
                                                               {"instance_distance", "500 to 20000"}};
    const std::string defaults = EditorSettings().text();
    for (const Case& c : cases) {
        const std::string key = c.key, label = key + " = " + c.value;
        write("# a comment\n" + label + "\n");
        const EditorSettings s = EditorSettings::load(path_);
        // Only that key's value differs from the defaults, when it was allowed.
        std::string expected = defaults;
        if (c.allowed) {
            // The leading line end anchors the search to the start of a line, and the 1 added
            // steps past it. For camera, the span from there to the next line end is "camera =
            // viewport", which is replaced by "camera = classic". This relies on text() printing
            // an allowed value just as the case spells it.
            const size_t at = expected.find("\n" + key + " = ") + 1;
            expected.replace(at, expected.find('\n', at) - at, label);
        }
        // For a refused value the expected text is the untouched defaults, so this also catches a
        // bad value that slips into some other setting.
        EXPECT_EQ(s.text(), expected) << label;
        if (c.allowed) {
            EXPECT_TRUE(s.problems.empty()) << label << ": " << s.problems.front();
            continue;
        }
        ASSERT_EQ(s.problems.size(), 1u) << label;
        const std::string& problem = s.problems[0];
        EXPECT_NE(problem.find("editor.cfg:2: " + key + " must be "), std::string::npos) << problem;
        for (const auto& a : allowedText)
            if (a.first == key) {
                EXPECT_NE(problem.find(a.second), std::string::npos) << problem;
            }
        const std::string kept = block(defaults, key);
        // Cuts the default out of the key's line. "brush_size = 8" and its line end are 15
        // characters with " = " at 10, so the value starts at 13 and is 15 - 10 - 4 = 1 long; the
        // 4 covers " = " and the line end. For a value of 31 the tail is: (not "31"); keeping 8.
        const std::string tail = std::string("(not \"") + c.value + "\"); keeping " +
                                 kept.substr(kept.rfind(" = ") + 3, kept.size() - kept.rfind(" = ") - 4);
        // The minimum guards against a problem shorter than the tail: the unsigned subtraction
        // would wrap round and substr would throw instead of the comparison failing.
        EXPECT_EQ(problem.substr(problem.size() - std::min(problem.size(), tail.size())), tail) << problem;
    }

    // A bad line keeps what an earlier line gave.
    write("brush_size = 12\nbrush_size = 99\n");
    const EditorSettings s = EditorSettings::load(path_);
    EXPECT_EQ(s.brushSize, 12);
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_NE(s.problems[0].find("editor.cfg:2: brush_size must be"), std::string::npos) << s.problems[0];
    EXPECT_NE(s.problems[0].find("keeping 12"), std::string::npos) << s.problems[0];
}

TEST_F(EditorSettingsTest, AStoreThatCannotWriteSaysWhyAndLeavesTheFile)
{
    const std::string old = "# mine\nbrush_size = 3\n";
    write(old);
    EditorSettings values = EditorSettings::load(path_);
    values.brushSize = 20;
    values.camera = EditorSettings::CLASSIC;

    // The folder is gone, or it cannot be written.
    const std::string nowhere = (dir_ / "missing" / "editor.cfg").string();
    std::string error;
    // Starts as true so that the check below passes only if store really returned false.
    bool stored = true;
    EXPECT_NO_THROW(stored = EditorSettings::store(nowhere, values, &error));
    EXPECT_FALSE(stored);
    EXPECT_NE(error.find(nowhere + ": "), std::string::npos) << error;
    // Store must not create the folders that are missing on the way to the file.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));

    lockFolder();
    // The ASSERT inside lockFolder ended only that function; without this check the test would go
    // on with a folder that can still be written.
    if (HasFatalFailure())
        return;
    // Cleared so that the message from the first failure cannot pass for one from the second.
    error.clear();
    stored = true;
    EXPECT_NO_THROW(stored = EditorSettings::store(path_, values, &error));
    EXPECT_FALSE(stored);
    EXPECT_NE(error.find(path_ + ": "), std::string::npos) << error;
    // The 2 stands for the colon and space after the path, so anything longer contains a reason.
    EXPECT_GT(error.size(), path_.size() + 2) << "and why";
    // The locked folder still lets the existing file be written in place. That store fails here
    // shows that it needs a new entry in the folder, which is what keeps the old text whole.
    EXPECT_EQ(read(), old);
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename(), "editor.cfg") << "no temporary stays behind";
    EXPECT_FALSE(EditorSettings::store(path_, values, nullptr)) << "the reason is optional";
}

// The limits of brush_size and brush_strength are the bars' ranges in the layout: the size bar's
// positions are the radius, the strength bar's position p gives p - range / 2.
TEST_F(EditorSettingsTest, TheBrushLimitsAreThoseOfTheBarsInTheLayout)
{
    TiXmlDocument layout(MEDIA_SOURCE_DIR "/gui/main.layout");
    ASSERT_TRUE(layout.LoadFile()) << layout.ErrorDesc();
    std::map<std::string, int> ranges;
    // The widgets are nested, so they are walked with an explicit stack: each element taken off
    // pushes its child widgets before its own properties are read.
    std::vector<const TiXmlElement*> open{layout.RootElement()};
    while (!open.empty()) {
        const TiXmlElement* e = open.back();
        open.pop_back();
        for (const TiXmlElement* child = e->FirstChildElement("Widget"); child; child = child->NextSiblingElement("Widget"))
            open.push_back(child);
        // Null for an element without a name, such as a root may be; the loop below then does not
        // start, so null is not used as a map key.
        const char* name = e->Attribute("name");
        for (const TiXmlElement* p = e->FirstChildElement("Property"); name && p; p = p->NextSiblingElement("Property"))
            if (p->Attribute("key") && std::string(p->Attribute("key")) == "Range")
                ranges[name] = std::atoi(p->Attribute("value"));
    }
    for (const char* sheet : {"tb1", "tb2"}) {
        // Positions run from 0 to range - 1, so a largest size of 30 needs a range of 31. A bar
        // that is not in the layout gives 0 from the map and fails here.
        EXPECT_EQ(ranges[sheet + std::string("/bar/size")], EditorSettings::MAX_BRUSH_SIZE + 1) << sheet;
        // With a range of 101, position 0 gives -50 and position 100 gives 100 - 50 = 50. An even
        // range of 100 would pass the first check below but reach only 99 - 50 = 49, so the two
        // checks together demand an odd range.
        const int range = ranges[sheet + std::string("/bar/height")];
        EXPECT_EQ(range / 2, EditorSettings::MAX_BRUSH_STRENGTH) << sheet;
        EXPECT_EQ(range - 1 - range / 2, EditorSettings::MAX_BRUSH_STRENGTH) << sheet << ": the last position";
    }
    EXPECT_LE(EditorSettings::DEFAULT_BRUSH_SIZE, EditorSettings::MAX_BRUSH_SIZE);
    EXPECT_LE(EditorSettings::DEFAULT_BRUSH_STRENGTH, EditorSettings::MAX_BRUSH_STRENGTH);
}

} // namespace
