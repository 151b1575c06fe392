/*
 * Checks the image of layer weights: cutting rectangles from it, saving it, reading the PNG forms
 * it may come in, and the errors for missing or damaged files. The fixture starts the engine
 * without a window and gives each test a media folder of its own. Tests that need a map call
 * makeMap() first; the others construct their own LayersTextures. Results are compared as raw
 * bytes or 8-bit weights, with the engine's own decoder as the reference for loading.
 */
#include "TerrainMedia.h"
#include "TestEngine.h"

#include "LayersTextures.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

class LayerMap : public testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        HeadlessEngine::SetUp();
        // Ogre reads PNG files through a codec plugin, so it must be loaded before a test opens an
        // image.
        loadPlugin("Codec_STBI");
    }

    // Loads a 1000 x 1000 RGB layer image with distinct pixels.
    void makeMap()
    {
        // The image has to be in the folder and the folder registered before LayersTextures looks
        // the file up by name.
        folder.writeImage("terrain.png", 1000, 1000, terraintest::layerColour);
        folder.registerInGeneral();
        layers = std::make_unique<LayersTextures>("terrain.png");
    }

    terraintest::MediaFolder folder;
    std::unique_ptr<LayersTextures> layers;
};

// Compares row by row, because a row of the crop is followed in the source by pixels outside the
// rectangle. Both images must share a format and the rectangle must fit. For a crop at (500, 450)
// of a 1000-wide RGBA map, the first row starts at byte (450 * 1000 + 500) * 4 = 1802000.
bool sameRect(const Ogre::Image& crop, const Ogre::Image& source, size_t ox, size_t oy)
{
    const size_t bpp = Ogre::PixelUtil::getNumElemBytes(source.getFormat());
    for (size_t y = 0; y < crop.getHeight(); ++y)
        if (std::memcmp(crop.getData() + y * crop.getWidth() * bpp,
                        source.getData() + ((oy + y) * source.getWidth() + ox) * bpp, crop.getWidth() * bpp) != 0)
            return false;
    return true;
}

TEST_F(LayerMap, CropCutsTheRectangleOrReturnsTheWholeMap)
{
    makeMap();
    ASSERT_EQ(layers->map.getWidth(), 1000u);
    // The file's three channels are held as four (no weight on the fourth layer).
    ASSERT_EQ(layers->fileFormat, Ogre::PF_BYTE_RGB);
    ASSERT_EQ(layers->map.getFormat(), Ogre::PF_BYTE_RGBA);
    EXPECT_EQ(layers->map.getData()[3], 0);

    struct Case {
        size_t x, y, w, h;
        bool fits;
    };
    // The last fitting offset is 950, as 950 + 50 = 1000. At 951 one column or row would lie
    // outside, and the whole map is expected back instead of a smaller crop.
    const Case cases[] = {
        {0, 0, 50, 50, true},   {950, 950, 50, 50, true}, {500, 450, 50, 50, true}, {951, 0, 50, 50, false},
        {0, 951, 50, 50, false}, {0, 0, 1000, 1000, true}, {999, 999, 1, 1, true},
    };
    for (const Case& c : cases) {
        Ogre::Image crop = layers->getCropImage(c.x, c.y, c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        EXPECT_EQ(crop.getFormat(), Ogre::PF_BYTE_RGBA);
        EXPECT_EQ(crop.getDepth(), 1u);
        EXPECT_EQ(crop.getNumMipmaps(), 0u);
        if (c.fits) {
            ASSERT_EQ(crop.getWidth(), c.w);
            ASSERT_EQ(crop.getHeight(), c.h);
            EXPECT_TRUE(sameRect(crop, layers->map, c.x, c.y));
        } else {
            ASSERT_EQ(crop.getWidth(), 1000u);
            ASSERT_EQ(crop.getHeight(), 1000u);
            EXPECT_TRUE(sameRect(crop, layers->map, 0, 0));
        }
    }
    // Spot check against the colours the map was written with.
    Ogre::Image corner = layers->getCropImage(950, 950, 50, 50);
    // Pixel (49, 49) of the crop cut at 950 is pixel (999, 999) of the map.
    Ogre::ColourValue written = terraintest::layerColour(999, 999);
    // The file has no alpha and the map holds 0 for it, so the expected colour needs the same
    // before the packed values are compared.
    written.a = 0;
    EXPECT_EQ(corner.getColourAt(49, 49, 0).getAsRGBA(), written.getAsRGBA());
}

TEST_F(LayerMap, CropOfAnotherImageKeepsItsFormat)
{
    makeMap();
    Ogre::Image rgba(Ogre::PF_BYTE_RGBA, 64, 32);
    // Red follows the column and green the row, so no two pixels are equal and a crop taken from a
    // wrong offset would differ.
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 64; ++x)
            rgba.setColourAt(Ogre::ColourValue(x / 255.0f, y / 255.0f, 0.5f, 0.25f), x, y, 0);
    Ogre::Image crop = layers->getCropImage(&rgba, 10, 4, 20, 8);
    EXPECT_EQ(crop.getFormat(), Ogre::PF_BYTE_RGBA);
    ASSERT_EQ(crop.getWidth(), 20u);
    EXPECT_TRUE(sameRect(crop, rgba, 10, 4));
}

TEST_F(LayerMap, SaveWritesMediaFolderOfTheWorkingDirectory)
{
    makeMap();
    // Changes one pixel in memory, so that the saved file can match only if it was written from
    // the map and not copied from the original image.
    layers->map.setColourAt(Ogre::ColourValue(1, 0, 0), 7, 9, 0);
    std::filesystem::create_directories(folder.file("work/Media"));
    const std::string previous = std::filesystem::current_path().string();
    // save() writes relative to the working directory, so the test enters a folder with a Media
    // directory and goes back afterwards, as the setting holds for the whole process.
    std::filesystem::current_path(folder.file("work"));
    layers->save();
    std::filesystem::current_path(previous);

    Ogre::Image saved;
    // Opened by path and not through the resource group, where the same name stands for the
    // original image.
    saved.load(Ogre::DataStreamPtr(new Ogre::FileStreamDataStream(
                   new std::ifstream(folder.file("work/Media/terrain.png"), std::ios::binary))),
               "png");
    ASSERT_EQ(saved.getWidth(), 1000u);
    EXPECT_TRUE(sameRect(saved, layers->map, 0, 0));
}

// Every PNG form a user's layer image may come in reads row by row as the engine's codec reads it
// (the same weights; no alpha becomes no weight on layer 4), interlaced ones too, and a damaged
// or cut one raises the engine's error and leaves the map as it was.
TEST_F(LayerMap, EveryPngFormReadsAsTheEnginesCodecReadsIt)
{
    if (std::system("command -v convert >/dev/null") != 0)
        GTEST_SKIP() << "ImageMagick's convert is needed";
    // A picture with many colours and a soft alpha, written in each form.
    const std::string source = folder.file("source.png");
    // With 67 pixels a row, three-channel rows are 201 bytes long, not a multiple of four, so
    // wrong assumptions about row padding would show.
    ASSERT_EQ(std::system(("convert -size 67x41 gradient:red-blue \\( -size 67x41 gradient:white-black -rotate 90 -resize 67x41! \\) "
                           "-alpha off -compose copy_opacity -composite '" + source + "'").c_str()), 0);
    struct Form {
        const char* name;
        const char* options;
    };
    const Form forms[] = {
        {"rgb8", "-alpha off -define png:color-type=2 -depth 8"},
        {"rgba8", "-define png:color-type=6 -depth 8"},
        {"rgb16", "-alpha off -define png:color-type=2 -depth 16"},
        {"rgba16", "-define png:color-type=6 -depth 16"},
        {"grey8", "-alpha off -colorspace gray -define png:color-type=0 -depth 8"},
        {"grey16", "-alpha off -colorspace gray -define png:color-type=0 -depth 16"},
        {"palette", "-alpha off -colors 200 -define png:color-type=3"},
        {"interlaced", "-define png:color-type=6 -depth 8 -interlace PNG"},
    };
    for (const Form& form : forms) {
        const std::string path = folder.file(std::string(form.name) + ".png");
        ASSERT_EQ(std::system(("convert '" + source + "' " + form.options + " '" + path + "'").c_str()), 0) << form.name;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        // The engine's own reading, converted to weights.
        Ogre::Image decoded;
        // The stream reads the string's memory without owning it (no freeing, read-only), so bytes
        // must outlive it. The cast is there because the constructor takes a non-const pointer.
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size(), false, true));
        decoded.load(stream, "png");
        Ogre::Image expected(LayersTextures::FORMAT, decoded.getWidth(), decoded.getHeight());
        Ogre::PixelUtil::bulkPixelConversion(decoded.getPixelBox(), expected.getPixelBox());
        // The conversion fills a missing alpha with full opacity, but here it must mean no weight,
        // so every fourth byte is set to 0.
        if (!Ogre::PixelUtil::hasAlpha(decoded.getFormat()))
            for (size_t i = 3; i < expected.getSize(); i += 4)
                expected.getData()[i] = 0;

        // Starts from a 1 x 1 map, so that the sizes checked below can only come from the load.
        LayersTextures layers("terrain.png", 1, 1);
        layers.load(bytes);
        ASSERT_EQ(layers.map.getWidth(), 67u) << form.name;
        ASSERT_EQ(layers.map.getHeight(), 41u) << form.name;
        size_t differing = 0;
        // A difference of 1 is allowed, since reducing 16-bit channels to 8 bits may round either
        // way.
        for (size_t i = 0; i < expected.getSize(); ++i)
            differing += std::abs(int(layers.map.getData()[i]) - int(expected.getData()[i])) > 1;
        EXPECT_EQ(differing, 0u) << form.name << ": weights that differ from the engine's reading by more than 1";
        EXPECT_EQ(Ogre::PixelUtil::hasAlpha(layers.fileFormat), Ogre::PixelUtil::hasAlpha(decoded.getFormat())) << form.name;

        // Damaged: the map stays as it was.
        std::string cut = bytes.substr(0, bytes.size() / 2);
        EXPECT_THROW(layers.load(cut), Ogre::Exception) << form.name;
        std::string garbled = bytes;
        // The PNG signature and header chunk take the first 33 bytes and stay intact, so the
        // damage lies in what follows them. XOR with a nonzero value changes each byte it touches.
        for (size_t i = 60; i < garbled.size(); i += 5)
            garbled[i] = char(garbled[i] ^ 0x33);
        EXPECT_THROW(layers.load(garbled), Ogre::Exception) << form.name;
        EXPECT_EQ(layers.map.getWidth(), 67u) << form.name;
    }
}

TEST_F(LayerMap, MissingImageRaisesTheEnginesError)
{
    // Nothing was written to the folder, so the name cannot be found there and the constructor
    // itself must throw.
    folder.registerInGeneral();
    EXPECT_THROW(LayersTextures("absent.png"), Ogre::Exception);
}

} // namespace
