// The generated GUI pictures: sizes the XML relies on, texels the skins sample, and the same bytes
// on every run.
#include "TestEngine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class GuiAtlas : public testsupport::HeadlessEngine {
protected:
    Ogre::Image load(const std::string& file)
    {
        Ogre::Image image;
        std::ifstream probe(std::string(MEDIA_BUILD_DIR "/gui/") + file, std::ios::binary);
        Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&probe, false));
        image.load(stream, "png");
        return image;
    }
};

TEST_F(GuiAtlas, PicturesHaveTheSizesAndTexelsTheSkinsUse)
{
    loadPlugin("Codec_STBI");
    const Ogre::Image atlas = load("ui_skin.png");
    EXPECT_EQ(atlas.getWidth(), 256u);
    EXPECT_EQ(atlas.getHeight(), 256u);
    // Block 1 is clear, block 26 black, block 0 white; the hue strip starts red and is blue at 2/6.
    EXPECT_EQ(atlas.getColourAt(12, 4, 0).a, 0.0f);
    EXPECT_EQ(atlas.getColourAt(8 * 26 + 4, 4, 0), Ogre::ColourValue(0, 0, 0, 1));
    EXPECT_EQ(atlas.getColourAt(4, 4, 0), Ogre::ColourValue::White);
    const Ogre::ColourValue red = atlas.getColourAt(0, 70, 0), blue = atlas.getColourAt(85, 70, 0);
    EXPECT_GT(red.r, 0.95f);
    EXPECT_LT(red.g + red.b, 0.05f);
    EXPECT_GT(blue.b, 0.95f);
    EXPECT_LT(blue.r + blue.g, 0.05f);

    const Ogre::Image pointers = load("ui_pointers.png");
    EXPECT_EQ(pointers.getWidth(), 64u);
    EXPECT_EQ(pointers.getHeight(), 32u);
    // Hot spots: the arrow's tip at (1, 1), the hand's fingertip at (13, 2) of its cell.
    EXPECT_GT(pointers.getColourAt(2, 2, 0).a, 0.5f);
    EXPECT_GT(pointers.getColourAt(32 + 13, 3, 0).a, 0.5f);

    const Ogre::Image loading = load("ui_loading.png");
    EXPECT_EQ(loading.getWidth(), 1024u);
    EXPECT_EQ(loading.getHeight(), 768u);
}

TEST(GuiAtlasTool, WritesTheSameBytesOnEveryRun)
{
    const auto folder = std::filesystem::temp_directory_path() / ("guiatlas-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string cmd = "'" PROJECT_BUILD_DIR "/tools/guiatlas/guiatlas' '" + folder.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* file : {"ui_skin.png", "ui_pointers.png", "ui_loading.png"})
        EXPECT_EQ(readAll((folder / file).string()), readAll(std::string(MEDIA_BUILD_DIR "/gui/") + file)) << file;
    std::filesystem::remove_all(folder);
}

} // namespace
