#include "SceneFiles.h"

#include "LayersTextures.h"
#include "Terrain.h"
#include "World.h"
#include "WorldFilesHarness.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as an empty string instead of raising an error, so a missing
// file shows up in the callers as a content mismatch.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The heightmap, layer image and scene saves on files in a folder of "General".
class WorldFilesTest : public SceneFiles {
protected:
    void SetUp() override
    {
        SceneFiles::SetUp();
        // The engine encodes and decodes PNG through codecs that plugins register, so both
        // writeLayerImage and the loads in the tests depend on this one.
        loadPlugin("Codec_FreeImage");
    }
    // Writes "terrain.png": a layer image of the heightmap's size filled with one colour.
    void writeLayerImage(Ogre::ColourValue colour)
    {
        Ogre::Image image(Ogre::PF_BYTE_RGB, 1000, 1000);
        image.setTo(colour);
        write("terrain.png", image.encode("png")->getAsString());
    }
};

// With a backup of the last save beside it, the message also names the backup and how to put it back.
TEST_F(WorldFilesTest, AnUnreadableWorldFileNamesItsBackupWhenThereIsOne)
{
    write("terrain.png", "this is no image");
    // The order matters: the backup written in the second round stays in the folder, so the round
    // without one has to come first.
    for (bool withBackup : {false, true}) {
        if (withBackup)
            write("terrain.png.bak", "the previous layer image");
        try {
            LayersTextures layers("terrain.png");
            FAIL() << "a corrupt layer image loaded";
        } catch (const Ogre::Exception& e) {
            const std::string text = e.getDescription();
            const std::string backup = folder_ + "/terrain.png.bak";
            EXPECT_NE(text.find("delete terrain.png from the working folder's Media/"), std::string::npos) << text;
            // Comparing with withBackup checks both directions: the backup's path must be absent
            // in the first round and present in the second.
            EXPECT_EQ(text.find(backup) != std::string::npos, withBackup) << text;
            EXPECT_EQ(text.find("cp " + backup + " " + folder_ + "/terrain.png") != std::string::npos, withBackup) << text;
        }
    }
}

TEST_F(WorldFilesTest, UnreadableWorldFilesNameTheFileAndTheWayBack)
{
    write("terrain.png", "this is no image");
    try {
        LayersTextures layers("terrain.png");
        FAIL() << "a corrupt layer image loaded";
    } catch (const Ogre::Exception& e) {
        const std::string text = e.getDescription();
        EXPECT_NE(text.find(folder_ + "/terrain.png"), std::string::npos) << text;
        EXPECT_NE(text.find("delete terrain.png from the working folder's Media/"), std::string::npos) << text;
        // The cut-off word matches "decode", "decoding" and "decoder" alike.
        EXPECT_NE(text.find("decod"), std::string::npos) << "the engine's reason is kept: " << text;
    }
    try {
        Terrain terrain;
        terrain.loadTerrainData("missing-heights.bin", 1000, 1000);
        FAIL() << "a missing heightmap loaded";
    } catch (const Ogre::FileNotFoundException& e) {
        // Only the file-not-found type is caught; another exception would escape and fail the
        // test.
        const std::string text = e.getDescription();
        EXPECT_NE(text.find("heightmap"), std::string::npos) << text;
        EXPECT_NE(text.find("missing-heights.bin"), std::string::npos) << text;
    }
}

// A world's size is its layer image's: a world of any size from 50 to 16385 samples a side opens,
// and files that do not fit each other, or a size out of range, are refused naming both files,
// their sizes and what to do; what was loaded before stays.
TEST_F(WorldFilesTest, TheWorldTakesItsSizeFromTheLayerImageAndRefusesFilesThatDoNotFit)
{
    auto layerImage = [&](const std::string& name, Ogre::uint32 w, Ogre::uint32 h) {
        Ogre::Image image(Ogre::PF_BYTE_RGB, w, h);
        image.setTo(Ogre::ColourValue(1, 0, 0));
        write(name, image.encode("png")->getAsString());
    };
    layerImage("wide.png", 1537, 731);
    write("wide.bin", std::string(2 * 1537 * 731, '\x05'));
    World world;
    world.load("wide.bin", "wide.png");
    EXPECT_EQ(world.width(), 1537);
    EXPECT_EQ(world.height(), 731);
    EXPECT_EQ(world.terrain()->getPixel(1536, 730), 0x0505);

    struct Case {
        const char* heights;
        std::string heightBytes;
        const char* layers;
        Ogre::uint32 w, h;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"short.bin", std::string(2 * 1537 * 731 - 2, '\0'), "wide.png", 1537, 731,
         {"short.bin", "has 2247092 bytes", "wide.png", "1537 x 731", "2247094"}},
        {"square.bin", std::string(2000000, '\0'), "wide.png", 1537, 731,
         {"square.bin", "2000000 bytes", "another world"}},
        {"wide.bin", "", "tiny.png", 49, 60, {"tiny.png", "49 x 60 pixels", "50 to 16385 samples a side"}},
    };
    for (const Case& c : cases) {
        if (!c.heightBytes.empty())
            write(c.heights, c.heightBytes);
        if (std::string(c.layers) != "wide.png")
            layerImage(c.layers, c.w, c.h);
        try {
            world.load(c.heights, c.layers);
            ADD_FAILURE() << c.heights << " with " << c.layers << " loaded";
        } catch (const Ogre::Exception& e) {
            for (const std::string& part : c.said)
                EXPECT_NE(e.getDescription().find(part), std::string::npos) << part << " not in: " << e.getDescription();
        }
        EXPECT_EQ(world.width(), 1537) << "the world loaded before stays";
        EXPECT_EQ(readFile(folder_ + "/wide.bin").size(), 2u * 1537 * 731) << "nothing is written";
    }
}

TEST_F(WorldFilesTest, SavesReplaceTheFilesAndFailuresSayWhichFileAndWhy)
{
    write("mapa.bin", std::string(2000000, '\1'));
    Terrain terrain;
    terrain.loadTerrainData("mapa.bin", 1000, 1000);
    terrain.setPixel(3, 0, 0x1234);
    terrain.saveTerrainData();
    const std::string heights = readFile(folder_ + "/mapa.bin");
    ASSERT_EQ(heights.size(), 2000000u);
    EXPECT_EQ(heights.substr(6, 2), std::string("\x34\x12", 2)) << "little-endian samples";

    writeLayerImage(Ogre::ColourValue(1, 0, 0));
    LayersTextures layers("terrain.png");
    // No weight on the fourth layer (alpha): the file stays an RGB image.
    layers.map.setColourAt(Ogre::ColourValue(0, 0, 1, 0), 10, 20, 0);
    layers.save(folder_ + "/terrain.png");
    Ogre::Image back;
    std::ifstream png(folder_ + "/terrain.png", std::ios::binary);
    Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&png, false));
    back.load(stream, "png");
    EXPECT_EQ(back.getColourAt(10, 20, 0), Ogre::ColourValue(0, 0, 1));
    EXPECT_EQ(back.getColourAt(11, 20, 0), Ogre::ColourValue(1, 0, 0));

    // A folder nothing can be written into.
    ASSERT_EQ(std::system(("chattr +i '" + folder_ + "'").c_str()), 0) << "chattr is needed to make a folder read-only";
    auto expectFailure = [&](const std::function<void()>& save, const std::string& file) {
        try {
            save();
            ADD_FAILURE() << "saving " << file << " into a read-only folder succeeded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(folder_ + "/" + file + ": ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("Operation not permitted"), std::string::npos) << e.what();
        }
    };
    terrain.setPixel(3, 0, 7);
    expectFailure([&] { terrain.saveTerrainData(); }, "mapa.bin");
    expectFailure([&] { layers.save(folder_ + "/terrain.png"); }, "terrain.png");
    expectFailure([&] { Ogre::DotSceneSaver(scene_).saveSceneToXML(folder_ + "/scene.xml"); }, "scene.xml");
    std::system(("chattr -i '" + folder_ + "'").c_str());
    EXPECT_EQ(readFile(folder_ + "/mapa.bin"), heights);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/scene.xml"));
}

// A process killed while it saves leaves every file either as it was or as the save made it,
// never torn.
TEST_F(WorldFilesTest, AKillDuringASaveLeavesTheOldFilesWhole)
{
    write("mapa.bin", std::string(2000000, '\1'));
    writeLayerImage(Ogre::ColourValue(1, 0, 0));
    Ogre::DotSceneSaver saver(scene_);
    // This first save gives the scene an old version on disk that the killed saves can be compared
    // with.
    saver.saveSceneToXML(folder_ + "/scene.xml");

    Terrain terrain;
    terrain.loadTerrainData("mapa.bin", 1000, 1000);
    LayersTextures layers("terrain.png");
    const std::string oldHeights = readFile(folder_ + "/mapa.bin");
    const std::string oldLayers = readFile(folder_ + "/terrain.png");
    const std::string oldScene = readFile(folder_ + "/scene.xml");

    // The new state the killed process tries to write.
    for (long i = 0; i < 1000 * 1000; ++i)
        terrain.terrain[i] = 0x0202;
    layers.map.setTo(Ogre::ColourValue(0, 1, 0));
    scene_->getRootSceneNode()->createChildSceneNode("New")->setPosition(1, 2, 3);
    // Taken before the forks, so it describes the same scene that each child inherits and writes.
    const std::string newScene = saver.sceneToXML();

    int tornOrMissing = 0, killedMidway = 0;
    for (int round = 0; round < 12; ++round) {
        // The child gets a copy of the parent's memory with the new state in it, so its saves
        // touch the parent's files but not the parent's objects.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                terrain.saveTerrainData();
                layers.save(folder_ + "/terrain.png");
                saver.saveSceneToXML(folder_ + "/scene.xml");
            }
        }
        // The delay grows from 3 ms in round 0 to 3000 + 11 * 7000 = 80000 microseconds in round
        // 11, which spreads the kills over different moments of the saves.
        usleep(useconds_t(3000 + round * 7000));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting also ensures that the child is gone before its files are read.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string heights = readFile(folder_ + "/mapa.bin");
        const std::string layer = readFile(folder_ + "/terrain.png");
        const std::string sceneText = readFile(folder_ + "/scene.xml");
        // With 0x0202 in each sample the new file is 2,000,000 bytes of 2 whatever the byte order.
        // A mix of old and new bytes, a short file or a missing one equals neither version.
        const bool heightsWhole = heights == oldHeights || heights == std::string(2000000, '\2');
        const bool sceneWhole = sceneText == oldScene || sceneText == newScene;
        Ogre::Image image;
        // Only the old image is compared byte for byte. A new one is decoded, and its last pixel,
        // (999, 999), must be green; an image that does not decode leaves layerWhole false.
        bool layerWhole = layer == oldLayers;
        if (!layerWhole) {
            try {
                // The stream reads straight from layer's buffer and does not free it, so layer has
                // to outlive the stream.
                Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(layer.data()), layer.size()));
                image.load(stream, "png");
                layerWhole = image.getWidth() == 1000 && image.getColourAt(999, 999, 0) == Ogre::ColourValue(0, 1, 0);
            } catch (const Ogre::Exception&) {
            }
        }
        if (!heightsWhole || !layerWhole || !sceneWhole)
            ++tornOrMissing;
        // The folder is not reset between rounds. Once the heightmap and the scene have both been
        // replaced, neither returns to its old bytes, so only rounds up to that point can count
        // here.
        if (heights == oldHeights || sceneText == oldScene)
            ++killedMidway;
    }
    EXPECT_EQ(tornOrMissing, 0);
    EXPECT_GT(killedMidway, 0) << "no kill landed before the save ended; the test proved nothing";
    // Killed saves leave temporary files beside the targets; the next save of each file clears them.
    terrain.saveTerrainData();
    layers.save(folder_ + "/terrain.png");
    saver.saveSceneToXML(folder_ + "/scene.xml");
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// Every input that once broke a loader (found by the fuzzer, see scripts/fuzz.sh) still loads
// without a crash, a sanitizer report or an exception the editor would not survive.
TEST(WorldFileRegressions, FuzzerFindingsStayFixed)
{
    testsupport::WorldFilesHarness harness(MEDIA_BUILD_DIR "/world");
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PROJECT_SOURCE_DIR "/tests/dotxml/regressions")) {
        const std::string bytes = readFile(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(harness.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        ++replayed;
    }
    // The harness itself on a known scene: what it builds and saves.
    const std::string scene = readFile(MEDIA_SOURCE_DIR "/seed/scene.xml");
    harness.run(testsupport::WorldFilesHarness::SCENE, scene);
    EXPECT_EQ(harness.lastEntities, 36u);
    EXPECT_NE(harness.lastSaved.find("House_West_Building"), std::string::npos);
    harness.run(testsupport::WorldFilesHarness::TEMPLATE, readFile(MEDIA_SOURCE_DIR "/objects/House.oxml"));
    EXPECT_EQ(harness.lastEntities, 2u);
    EXPECT_NE(harness.lastSaved.find("<position x=\"100\" y=\"20\" z=\"50\" />"), std::string::npos) << harness.lastSaved;
    // A world of 61 x 73 samples, its heightmap whole and one byte short.
    std::string world("\x0b\x00\x17\x00", 4);
    for (int i = 0; i < 61 * 73; ++i)
        world += std::string{char(i * 37), char(i % 251 - 128)};
    harness.run(testsupport::WorldFilesHarness::WORLD, world);
    EXPECT_TRUE(harness.lastWorldOpened);
    harness.run(testsupport::WorldFilesHarness::WORLD, world.substr(0, world.size() - 1));
    EXPECT_FALSE(harness.lastWorldOpened);
    // An autosave's blocks of a 70 x 50 world: heights of block (0, 0), second-image pixels of
    // block (1, 0) cut at the right edge; applied and written again, they give the same world.
    auto number = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    std::string blocks = std::string("WEBLKS1\n") + number(70) + number(50) + number(64) + number(2);
    blocks += number(0) + number(0) + number(0) + world.substr(4, 64 * 50 * 2);
    blocks += number(2) + number(1) + number(0) + world.substr(4, 6 * 50 * 4);
    EXPECT_NO_THROW(harness.run(testsupport::WorldFilesHarness::AUTOSAVE_BLOCKS, blocks));
    EXPECT_NO_THROW(harness.run(testsupport::WorldFilesHarness::AUTOSAVE_BLOCKS, blocks.substr(0, blocks.size() - 7)));
    RecordProperty("replayed", replayed);
}

} // namespace
