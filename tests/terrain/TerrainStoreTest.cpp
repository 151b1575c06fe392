/*
 * Checks the heightmap store against files with known bytes. The tests write raw 16-bit samples,
 * register the folder and then construct a Terrain, which loads the file by its resource name;
 * pixels and saved bytes are compared with the input. Registration has to come before
 * construction, since loading happens in the constructor.
 */
#include "TerrainMedia.h"
#include "TestEngine.h"

#include "Terrain.h"

#include <OgreLogManager.h>

#include <vector>

namespace {

// Does not register itself, so a test has to add it to the log and remove it before it goes out of
// scope.
class LogCapture : public Ogre::LogListener {
public:
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override
    {
        lines.push_back(message);
    }
    std::vector<std::string> lines;
};

class HeightmapStore : public testsupport::HeadlessEngine {
protected:
    // As a member it is destroyed after TearDown, so it outlives the engine that has it
    // registered.
    terraintest::MediaFolder folder;
};

TEST_F(HeightmapStore, SampleIsTheLittleEndianWordAtItsByteOffset)
{
    // 2 bytes for each of 1000 * 1000 samples. Sample (3, 2) starts at byte 2 * (3 + 2 * 1000) =
    // 4006, low byte first, so 0x34, 0x12 reads as 0x1234.
    std::string bytes(2000000, '\0');
    bytes[4006] = '\x34';
    bytes[4007] = '\x12';
    bytes[0] = '\xff';
    bytes[1] = '\xff';
    bytes[2] = '\x00';
    bytes[3] = '\x80';
    folder.writeBytes("mapa.bin", bytes);
    folder.registerInGeneral();

    Terrain terrain("mapa.bin", 1000, 1000);
    EXPECT_EQ(terrain.getWidth(), 1000);
    EXPECT_EQ(terrain.getHeight(), 1000);
    EXPECT_EQ(terrain.getPixel(3, 2), 0x1234);
    EXPECT_EQ(terrain.getPixel(0, 0), -1);
    EXPECT_EQ(terrain.getPixel(1, 0), -32768);
    // The swapped coordinates of the first sample, which would not read 0 if the axes were mixed
    // up.
    EXPECT_EQ(terrain.getPixel(2, 3), 0);
    EXPECT_EQ(terrain.getTerrainPtr(), &terrain);
    EXPECT_EQ(terrain.getTerrainDataPtr()[3 + 2 * 1000], 0x1234);
}

TEST_F(HeightmapStore, SaveAfterLoadReproducesTheFileAndKeepsEdits)
{
    // 37 is odd, so the pattern runs through all 256 byte values and a lost or altered byte shows.
    // It starts with 11 and 48, which is sample 0x300B.
    std::string bytes(2 * 40 * 30, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) % 256);
    folder.writeBytes("map.bin", bytes);
    folder.registerInGeneral();

    Terrain terrain("map.bin", 40, 30);
    terrain.saveTerrainData();
    EXPECT_EQ(folder.readBytes("map.bin"), bytes);

    // The last sample, at byte 2 * (39 + 29 * 40) = 2398, so just the final two bytes may change.
    terrain.setPixel(39, 29, -1);
    terrain.saveTerrainData();
    const std::string saved = folder.readBytes("map.bin");
    ASSERT_EQ(saved.size(), bytes.size());
    EXPECT_EQ(saved.substr(saved.size() - 2), std::string("\xff\xff", 2));
    EXPECT_EQ(saved.substr(0, saved.size() - 2), bytes.substr(0, bytes.size() - 2));

    Terrain again("map.bin", 40, 30);
    EXPECT_EQ(again.getPixel(39, 29), -1);
    EXPECT_EQ(again.getPixel(5, 7), terrain.getPixel(5, 7));
}

TEST_F(HeightmapStore, OutOfRangeReadsGiveZeroAndWritesAreDropped)
{
    // Samples run from 100 to 157, so a returned 0 cannot be mistaken for map data.
    folder.writeHeightmap("map.bin", 8, 6, [](long x, long y) { return static_cast<short>(100 + x + 10 * y); });
    folder.registerInGeneral();
    Terrain terrain("map.bin", 8, 6);
    const std::vector<short> before(terrain.terrain, terrain.terrain + 48);

    // Each axis needs its own check: (8, 0) would land on index 8, which is (0, 1), and (-1, 5) on
    // index 39, which is (7, 4).
    const long outside[][2] = {{8, 0}, {0, 6}, {-1, 5}, {5, -1}, {8, 6}, {-1, -1}, {1000, 1000}};
    for (const auto& p : outside) {
        EXPECT_EQ(terrain.getPixel(p[0], p[1]), 0) << p[0] << "," << p[1];
        terrain.setPixel(p[0], p[1], 77);
    }
    EXPECT_EQ(std::vector<short>(terrain.terrain, terrain.terrain + 48), before);

    terrain.setPixel(7, 5, -5);
    EXPECT_EQ(terrain.getPixel(7, 5), -5);
    EXPECT_EQ(terrain.getPixel(0, 5), 150);
}

TEST_F(HeightmapStore, ShortFileKeepsWhatItHasZeroesTheRestAndWarns)
{
    // 5 whole samples of a 4 x 4 map (32 bytes expected).
    folder.writeBytes("short.bin", std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00", 10));
    folder.registerInGeneral();
    LogCapture log;
    // Added before construction, because the warning is logged while the file loads.
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&log);

    Terrain terrain("short.bin", 4, 4);
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&log);

    // Sample 4 is (0, 1) and holds 5; from sample 5 on the map is zero.
    for (long i = 0; i < 16; ++i)
        EXPECT_EQ(terrain.getPixel(i % 4, i / 4), i < 5 ? i + 1 : 0) << i;
    bool warned = false;
    // One line has to hold the file name, the 10 bytes found and the 32 expected.
    for (const std::string& line : log.lines)
        warned = warned || (line.find("short.bin") != std::string::npos && line.find("10") != std::string::npos &&
                            line.find("32") != std::string::npos);
    EXPECT_TRUE(warned);
}

TEST_F(HeightmapStore, LongerFileReadsOnlyTheMapAndSavesExactlyTheMap)
{
    // 38 bytes for a 32-byte map. The 6 extra bytes are gone after the save, which rewrites the
    // file at map size.
    std::string bytes(2 * 4 * 4 + 6, '\x07');
    folder.writeBytes("long.bin", bytes);
    folder.registerInGeneral();
    Terrain terrain("long.bin", 4, 4);
    EXPECT_EQ(terrain.getPixel(3, 3), 0x0707);
    terrain.saveTerrainData();
    EXPECT_EQ(folder.readBytes("long.bin"), std::string(32, '\x07'));
}

TEST_F(HeightmapStore, MissingFileRaisesTheEnginesError)
{
    folder.registerInGeneral();
    EXPECT_THROW(Terrain("absent.bin", 10, 10), Ogre::FileNotFoundException);
}

} // namespace
