/*
 * Checks the heightmap store against real files: how bytes become samples, that saving writes the
 * same layout back, and how bad coordinates, wrong file lengths and missing files are handled. A
 * test writes its files into the fixture's folder, registers the folder as a resource location,
 * and only then constructs a Terrain, which is given just a file name and finds the file through
 * the engine. Results are read back both through the object and from the file's raw bytes.
 */
#include "TerrainMedia.h"
#include "TestEngine.h"

#include "Terrain.h"

#include <OgreLogManager.h>

#include <vector>

namespace {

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
    terraintest::MediaFolder folder;
};

TEST_F(HeightmapStore, SampleIsTheLittleEndianWordAtItsByteOffset)
{
    std::string bytes(2000000, '\0');
    // Sample (3, 2) is number 3 + 2 * 1000 = 2003, so it starts at byte 4006, low byte first: 34
    // 12 reads as 0x1234. The first two samples cover the sign: ff ff is -1 and 00 80 is -32768.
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
    // The mirrored coordinate still reads 0, so x and y are not swapped.
    EXPECT_EQ(terrain.getPixel(2, 3), 0);
    EXPECT_EQ(terrain.getTerrainPtr(), &terrain);
    EXPECT_EQ(terrain.getTerrainDataPtr()[3 + 2 * 1000], 0x1234);
}

TEST_F(HeightmapStore, SaveAfterLoadReproducesTheFileAndKeepsEdits)
{
    std::string bytes(2 * 40 * 30, '\0');
    // 37 shares no factor with 256, so any 256 bytes in a row contain every byte value, and a byte
    // lost or altered on the way shows.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) % 256);
    folder.writeBytes("map.bin", bytes);
    folder.registerInGeneral();

    Terrain terrain("map.bin", 40, 30);
    terrain.saveTerrainData();
    EXPECT_EQ(folder.readBytes("map.bin"), bytes);

    // The last sample fills the file's final two bytes, so the edit must change those and leave
    // the rest alone.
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
    // Heights run from 100 to 157, never 0, so a 0 from getPixel can only mean out of range.
    folder.writeHeightmap("map.bin", 8, 6, [](long x, long y) { return static_cast<short>(100 + x + 10 * y); });
    folder.registerInGeneral();
    Terrain terrain("map.bin", 8, 6);
    const std::vector<short> before(terrain.terrain, terrain.terrain + 48);

    // Each axis needs its own check. (8, 0) would be index 8, really sample (0, 1), and (-1, 5)
    // would be index 39, really sample (7, 4); a test on the index alone would accept both.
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

// A file of any other length than 2 x w x h bytes is not this map (cut short, or with bytes added):
// it is refused, with its size and the size expected, and left as it is.
TEST_F(HeightmapStore, AFileOfAnotherLengthIsRefusedWithItsSizeAndTheSizeExpected)
{
    // A 4 x 4 map needs 32 bytes. The list has an empty file, lengths one byte to either side, and
    // 64, which is exactly double.
    const size_t lengths[] = {0, 10, 31, 33, 38, 64};
    for (size_t length : lengths)
        folder.writeBytes("length" + std::to_string(length) + ".bin", std::string(length, '\x07'));
    folder.registerInGeneral();
    for (size_t length : lengths) {
        const std::string name = "length" + std::to_string(length) + ".bin";
        const std::string bytes(length, '\x07');
        // Caught by hand and not with EXPECT_THROW, because the message has to be examined too.
        try {
            Terrain terrain(name, 4, 4);
            ADD_FAILURE() << "a heightmap of " << length << " bytes loaded as a 4 x 4 map";
        } catch (const Ogre::Exception& e) {
            const std::string text = e.getDescription();
            EXPECT_NE(text.find(name), std::string::npos) << text;
            EXPECT_NE(text.find("has " + std::to_string(length) + " bytes"), std::string::npos) << text;
            EXPECT_NE(text.find("4 x 4 samples has 32"), std::string::npos) << text;
        }
        EXPECT_EQ(folder.readBytes(name), bytes) << "nothing is written";
    }
}

TEST_F(HeightmapStore, MissingFileRaisesTheEnginesError)
{
    folder.registerInGeneral();
    EXPECT_THROW(Terrain("absent.bin", 10, 10), Ogre::FileNotFoundException);
}

} // namespace
