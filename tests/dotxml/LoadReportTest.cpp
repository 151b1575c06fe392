// The loader's report of the last scene load: files cut short or broken are loaded as far as
// their text goes and say where they stopped; skipped objects are counted.
#include "SceneFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string seed()
{
    std::ifstream in(MEDIA_SOURCE_DIR "/seed/scene.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Node start tags in a text, counted apart from the loader's own count.
int nodeTags(const std::string& text)
{
    int count = 0;
    for (size_t at = text.find("<node"); at != std::string::npos; at = text.find("<node", at + 1))
        count += text.compare(at, 6, "<nodes") != 0;
    return count;
}

int lineOf(const std::string& text, size_t offset) { return int(std::count(text.begin(), text.begin() + offset, '\n')) + 1; }

// A summary fits the small message window: at most 6 lines of at most 56 characters.
void expectFitsTheWindow(const std::string& summary)
{
    std::istringstream lines(summary);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_LE(line.size(), 56u) << line;
    }
    EXPECT_LE(count, 6) << summary;
}

class LoadReportTest : public SceneFiles {};

TEST_F(LoadReportTest, AFileCutShortLoadsAsFarAsItGoesAndSaysWhere)
{
    const std::string cut = seed().substr(0, 5000);
    const std::string path = folder_ + "/cut.xml";
    std::ofstream(path, std::ios::binary) << cut;
    loader_.parseDotSceneFile(path, "General", scene_);
    refresh();

    const Ogre::LoadReport& report = loader_.lastReport();
    EXPECT_TRUE(report.fileRead);
    EXPECT_FALSE(report.wellFormed);
    EXPECT_TRUE(report.sceneRoot);
    // TinyXML stops on the last line, at the first attribute of the entity cut short there.
    const std::string lastLine = cut.substr(cut.rfind('\n') + 1);
    ASSERT_NE(lastLine.find("<entity name="), std::string::npos) << lastLine;
    EXPECT_EQ(report.errorRow, lineOf(cut, cut.size()));
    EXPECT_EQ(report.errorColumn, int(lastLine.find("name=")) + 1);
    EXPECT_EQ(report.errorText, "Error parsing Element.");
    // Every node whose start tag is in the text is there, the ones the cut runs through too;
    // the entity cut short is not.
    EXPECT_GT(report.nodesLoaded, 0);
    EXPECT_EQ(report.nodesLoaded, nodeTags(cut));
    ASSERT_NE(node("Grove_Start_3"), nullptr);
    EXPECT_EQ(node("Grove_Start_3")->getPosition(), Ogre::Vector3(-70, -0.5f, 90));
    EXPECT_TRUE(scene_->hasEntity("Grove_Start_Pine_2"));
    EXPECT_FALSE(scene_->hasEntity("Grove_Start_Tree_3"));
    EXPECT_EQ(report.nodesAfterError, 0) << "the text ends at the error";
    EXPECT_FALSE(report.readWhole());
    EXPECT_TRUE(report.readInPart());
    EXPECT_TRUE(loader_.fileReadInPart());

    const std::string where = "line " + std::to_string(report.errorRow) + ", column " + std::to_string(report.errorColumn);
    EXPECT_TRUE(logged("[DotSceneLoader] The TiXmlDocument reported an error at " + where + ": Error parsing Element."));
    const std::string summary = report.summary("Media/scene.xml");
    EXPECT_EQ(summary, "Media/scene.xml could not be read whole:\nError parsing Element at " + where + ".\n" +
                           std::to_string(nodeTags(cut)) + " nodes were loaded.");
    expectFitsTheWindow(summary);

    // What was loaded saves as a whole file.
    Ogre::SceneManager* fresh = root_->createSceneManager("DefaultSceneManager", "fresh");
    write("resaved.xml", saved());
    loader_.parseDotScene("resaved.xml", "General", fresh, nullptr, "");
    EXPECT_TRUE(loader_.lastReport().readWhole()) << loader_.lastReport().summary("resaved.xml");
    EXPECT_EQ(loader_.lastReport().nodesLoaded, nodeTags(cut));
    root_->destroySceneManager(fresh);
}

// An error in the middle of a file: the part before it is loaded, and the nodes after it are
// estimated from their tags in the text.
TEST_F(LoadReportTest, AnErrorInTheMiddleCountsTheNodesAfterIt)
{
    std::string text = seed();
    const std::string grove = "<node name=\"Grove_Start\"";
    const size_t at = text.find(grove);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + grove.size(), " broken");
    loadScene(text);

    const Ogre::LoadReport& report = loader_.lastReport();
    EXPECT_FALSE(report.wellFormed);
    EXPECT_EQ(report.errorRow, lineOf(text, at));
    EXPECT_EQ(report.nodesLoaded, nodeTags(text.substr(0, at)));
    EXPECT_EQ(report.nodesAfterError, nodeTags(text.substr(at)));
    EXPECT_EQ(report.nodesLoaded + report.nodesAfterError, nodeTags(seed()));
    EXPECT_EQ(node("Grove_Start"), nullptr);
    EXPECT_NE(node("Lamp_Gate_Stand"), nullptr);
    const std::string summary = report.summary("Media/scene.xml");
    std::string oneLine = summary;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    EXPECT_NE(oneLine.find(" nodes were loaded; about " + std::to_string(report.nodesAfterError) +
                           " after that point were skipped."),
              std::string::npos)
        << summary;
    expectFitsTheWindow(summary);
}

TEST_F(LoadReportTest, WholeMissingForeignAndIncompleteFiles)
{
    struct Case {
        const char* what;
        std::string text; // empty: no such file
        bool fileRead, wellFormed, sceneRoot;
        int nodesLoaded, entitiesSkipped;
        bool whole;
        std::string summary;
    };
    const Case cases[] = {
        {"the default world", seed(), true, true, true, nodeTags(seed()), 0, true,
         "Media/scene.xml was read whole: " + std::to_string(nodeTags(seed())) + " nodes were loaded."},
        {"a missing file", "", false, false, false, 0, 0, false,
         "Media/scene.xml could not be read:\nThe file is missing or cannot be opened."},
        {"a template, not a scene", R"(<node name="NotAScene" />)", true, true, false, 0, 0, false,
         "Media/scene.xml could not be read:\nIts root element is not <scene>.\nNo nodes were loaded."},
        {"a mesh not at hand", R"(<scene><nodes><node name="N"><entity name="Gone" meshFile="nothing.mesh" />
         <entity name="Here" meshFile="crate.mesh" /></node></nodes></scene>)", true, true, true, 1, 1, false,
         "Media/scene.xml could not be read whole:\n1 node was loaded; 1 entity that could not be built was\nskipped."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "case" + std::to_string(n++) + ".xml";
        if (!c.text.empty())
            write(name, c.text);
        loader_.parseDotScene(name, "General", scene_, nullptr, "");
        const Ogre::LoadReport& report = loader_.lastReport();
        EXPECT_EQ(report.fileRead, c.fileRead) << c.what;
        EXPECT_EQ(report.wellFormed, c.wellFormed) << c.what;
        EXPECT_EQ(report.sceneRoot, c.sceneRoot) << c.what;
        EXPECT_EQ(report.nodesLoaded, c.nodesLoaded) << c.what;
        EXPECT_EQ(report.entitiesSkipped, c.entitiesSkipped) << c.what;
        EXPECT_EQ(report.readWhole(), c.whole) << c.what;
        EXPECT_EQ(loader_.fileReadInPart(), c.fileRead && !c.whole) << c.what;
        EXPECT_EQ(report.summary("Media/scene.xml"), c.summary) << c.what;
        expectFitsTheWindow(report.summary("Media/scene.xml"));
    }

    // Inserting a template is no scene load: the report stays the last scene's.
    insert(R"(<node name="Inserted"><entity name="Inserted_Gone" meshFile="nothing.mesh" /></node>)", Ogre::Vector3::ZERO);
    EXPECT_NE(node("Inserted"), nullptr);
    EXPECT_EQ(loader_.lastReport().nodesLoaded, 1);
    EXPECT_EQ(loader_.lastReport().entitiesSkipped, 1);
}

} // namespace
