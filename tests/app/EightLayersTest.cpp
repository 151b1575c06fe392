// Up to eight ground layers: "Add layer" and "Remove layer" are one step each and carry the
// layers' weights along; layer 7 is painted, saved into terrain2.png, reopened, autosaved and
// recovered byte for byte; an old three-layer world saves its weights as they were, as RGB; a damaged terrain2.png
// is said and kept aside.
#include "ViewFixture.h"

#include "GroundPictures.h"

#include "Autosaver.h"
#include "BrushTool.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "GroundLayersPanel.h"
#include "Interface.h"
#include "LayersTextures.h"
#include "QuestionWindow.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "World.h"

#include <MyGUI.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both layer images' weights, as one byte string (compared with EXPECT_TRUE: too long to print).
std::string weights(const World& world)
{
    std::string bytes;
    for (const LayersTextures* image : {world.layers(), world.moreLayers()})
        if (image)
            bytes.append(reinterpret_cast<const char*>(image->map.getData()), image->map.getSize());
    return bytes;
}

// The 8-bit weight of layer `layer` (from 1) at sample (x, y).
int weightOf(const World& world, int layer, size_t x, size_t y)
{
    const LayersTextures* image = layer <= 4 ? world.layers() : world.moreLayers();
    if (!image)
        return 0;
    return image->map.getData()[(y * image->map.getWidth() + x) * 4 + size_t(layer - 1) % 4];
}

using EightLayersTest = StartedApp;

TEST_F(EightLayersTest, AddedAndRemovedLayersAreOneStepEachAndKeepEveryLayersPainting)
{
    World& world = *app_->mWorld;
    Gui::Interface& gui = *app_->inter;
    EditHistory& history = *app_->getDataConnector()->history;
    MyGUI::ComboBox* list = app_->mGUI->findWidget<MyGUI::ComboBox>("tb2/select");
    const std::string three = weights(world);
    ASSERT_EQ(world.moreLayers(), nullptr);

    // Five more layers: the list and the pages follow, the new layer is the chosen one.
    for (int i = 4; i <= 8; ++i)
        ASSERT_TRUE(gui.addGroundLayer(i % 2 ? "grass_1024.jpg" : "Dirt.jpg", i)) << i;
    EXPECT_FALSE(gui.addGroundLayer("Dirt.jpg", 3)) << "a ninth layer";
    EXPECT_FALSE(app_->mGUI->findWidget<MyGUI::Button>("tb2/layer/add")->getEnabled());
    ASSERT_EQ(world.groundLayers().size(), 8u);
    ASSERT_EQ(list->getItemCount(), 8u);
    EXPECT_EQ(list->getItemNameAt(6), "7: grass_1024.jpg");
    EXPECT_EQ(list->getIndexSelected(), 7u);
    EXPECT_EQ(history.size(), 5u);
    EXPECT_EQ(history.nextUndoName(), "add layer 8");
    ASSERT_NE(world.moreLayers(), nullptr);
    EXPECT_TRUE(weights(world).substr(0, three.size()) == three) << "new layers start without weight";
    for (Strona* page : app_->st->lista) {
        Ogre::Pass* pass = page->mat->getTechnique(0)->getPass(0);
        EXPECT_EQ(pass->getFragmentProgramName(), "TerrainFP8");
        // The weights of layers 1-4, eight textures, the weights of layers 5-8.
        ASSERT_EQ(pass->getNumTextureUnitStates(), 10u);
        EXPECT_EQ(pass->getTextureUnitState(7)->getTextureName(), "grass_1024.jpg");
    }

    // A full-strength stroke on layer 7 (one step) leaves it alone at its centre; the page shows it.
    list->setIndexSelected(6);
    gui.tb2Select(list, 6);
    app_->getDataConnector()->painSize = 6;
    app_->getDataConnector()->painHeight = 50;
    app_->mBrush->stroke(Ogre::Vector3(0, 0, 0));
    EXPECT_EQ(history.nextUndoName(), "paint stroke");
    const Ogre::BrushTool::Sample centre = app_->mBrush->centreSample(Ogre::Vector3(0, 0, 0));
    ASSERT_EQ(centre.column, 500);
    ASSERT_EQ(centre.row, 500);
    for (int layer = 1; layer <= 8; ++layer)
        EXPECT_EQ(weightOf(world, layer, 500, 500), layer == 7 ? 255 : 0) << "layer " << layer;
    for (Strona* page : app_->st->lista)
        EXPECT_TRUE(page->showsLayerSquare());
    const std::string painted = weights(world);

    // Removing layer 2 asks first; "Cancel" changes nothing, "Remove" moves layer 7 to 6.
    list->setIndexSelected(1);
    gui.askRemoveGroundLayer();
    ASSERT_TRUE(gui.question->asking());
    EXPECT_NE(gui.question->text().find("layer 2 (terr_rock6.jpg)"), std::string::npos) << gui.question->text();
    EXPECT_TRUE(gui.closeTopWindow()) << "Escape is Cancel";
    EXPECT_EQ(world.groundLayers().size(), 8u);
    gui.askRemoveGroundLayer();
    gui.question->answer(0);
    ASSERT_EQ(world.groundLayers().size(), 7u);
    EXPECT_EQ(history.nextUndoName(), "remove layer 2");
    EXPECT_EQ(list->getItemCount(), 7u);
    EXPECT_EQ(weightOf(world, 6, 500, 500), 255);
    EXPECT_EQ(weightOf(world, 7, 500, 500), 0);
    EXPECT_EQ(world.groundLayers().at(5).texture, "grass_1024.jpg");

    // Undo and redo give back each state byte for byte.
    gui.undo();
    EXPECT_EQ(world.groundLayers().size(), 8u);
    EXPECT_TRUE(weights(world) == painted);
    gui.redo();
    EXPECT_EQ(world.groundLayers().size(), 7u);
    gui.undo();
    gui.undo(); // the stroke
    for (int i = 0; i < 5; ++i)
        gui.undo();
    EXPECT_TRUE(world.groundLayers().isDefault());
    EXPECT_TRUE(weights(world).substr(0, three.size()) == three);
    for (Strona* page : app_->st->lista)
        EXPECT_EQ(page->mat->getTechnique(0)->getPass(0)->getFragmentProgramName(), "TerrainFP");
}

TEST_F(EightLayersTest, EightPaintedLayersAreSavedReopenedAutosavedAndRecoveredByteForByte)
{
    World& world = *app_->mWorld;
    Gui::Interface& gui = *app_->inter;
    LayersTextures oldLayerImage("terrain.png", 1, 1);
    oldLayerImage.load(fileBytes("Media/terrain.png"));

    // An old three-layer world saves as it was: the same weights in an RGB layer image, no new files.
    gui.tb1SaveToFile(nullptr);
    LayersTextures saved("terrain.png", 1, 1);
    saved.load(fileBytes("Media/terrain.png"));
    EXPECT_EQ(saved.fileFormat, oldLayerImage.fileFormat);
    EXPECT_EQ(saved.fileFormat, Ogre::PF_BYTE_RGB);
    EXPECT_TRUE(saved.map.getSize() == oldLayerImage.map.getSize() &&
                std::memcmp(saved.map.getData(), oldLayerImage.map.getData(), saved.map.getSize()) == 0);
    EXPECT_FALSE(fs::exists("Media/terrain2.png"));
    EXPECT_FALSE(fs::exists("Media/layers.cfg"));

    // Eight layers, each painted in a disc of its own.
    for (int i = 4; i <= 8; ++i)
        ASSERT_TRUE(gui.addGroundLayer("grass_1024.jpg", 3));
    for (int layer = 1; layer <= 8; ++layer) {
        app_->st->setSelectedLayer(layer);
        app_->st->drawCircle(100 * layer, 300, 8, 40);
    }
    world.changedAll(World::LAYERS);
    EXPECT_GT(weightOf(world, 4, 400, 300), 200);
    EXPECT_GT(weightOf(world, 8, 800, 300), 200);
    gui.tb1SaveToFile(nullptr);
    ASSERT_TRUE(fs::exists("Media/terrain2.png"));
    EXPECT_TRUE(fs::exists("Media/terrain.png.bak"));

    // Read back as the editor reads a world: every weight of both images.
    World reopened;
    reopened.load("mapa.bin", "terrain.png");
    reopened.loadGroundLayers("Media/layers.cfg");
    EXPECT_EQ(reopened.groundLayers(), world.groundLayers());
    ASSERT_NE(reopened.moreLayers(), nullptr);
    EXPECT_TRUE(reopened.loadProblems().empty());
    EXPECT_TRUE(weights(reopened) == weights(world));
    // terrain.png now holds layer 4 in its alpha, terrain2.png is RGBA.
    EXPECT_TRUE(Ogre::PixelUtil::hasAlpha(reopened.layers()->fileFormat));
    EXPECT_TRUE(Ogre::PixelUtil::hasAlpha(reopened.moreLayers()->fileFormat));

    // The autosave keeps both images and a recovery gives them back.
    app_->st->setSelectedLayer(7);
    app_->st->drawCircle(600, 600, 8, 50);
    app_->mWorld->changed({592, 592, 608, 608}, World::LAYERS);
    ASSERT_TRUE(app_->mAutosaver->writeNow());
    const std::string folder = app_->mAutosaver->lastFolder();
    // It holds the blocks changed since the save, of both images.
    EXPECT_TRUE(fs::exists(folder + "/changes-1.blocks"));
    EXPECT_FALSE(fs::exists(folder + "/terrain2.png"));
    Autosaver later(Autosaver::mediaFolder(), 60);
    ASSERT_EQ(later.inspect().state, Autosaver::Found::OFFERED);
    later.chooseRecover();
    World recovered;
    recovered.load("mapa.bin", "terrain.png");
    recovered.loadGroundLayers("Media/layers.cfg");
    later.recoverWorld(&recovered);
    EXPECT_TRUE(weights(recovered) == weights(world));
    EXPECT_EQ(recovered.groundLayers(), world.groundLayers());
}

// A world whose terrain2.png is damaged opens with layers 5-8 unpainted and says so; the save
// that writes the image anew keeps the damaged file aside.
class DamagedSecondImageTest : public StartedApp {
protected:
    void prepareWorld() override
    {
        std::ofstream("Media/terrain2.png") << "not a picture";
        std::ofstream("Media/layers.cfg") << "layer = Dirt.jpg 5\nlayer = terr_rock6.jpg 4\nlayer = grass_1024.jpg 4\n"
                                             "layer = Dirt.jpg 2\nlayer = grass_1024.jpg 2\n";
    }
};

TEST_F(DamagedSecondImageTest, ItIsSaidAndKeptAsideByTheSave)
{
    World& world = *app_->mWorld;
    ASSERT_EQ(world.groundLayers().size(), 5u);
    ASSERT_EQ(world.loadProblems().size(), 1u);
    EXPECT_NE(world.loadProblems()[0].find("terrain2.png"), std::string::npos) << world.loadProblems()[0];
    const std::string text = app_->mGUI->findWidget<MyGUI::TextBox>("w2/text")->getCaption().asUTF8();
    EXPECT_NE(text.find("terrain2.png"), std::string::npos) << text;
    ASSERT_NE(world.moreLayers(), nullptr) << "five layers have a second image to paint";
    EXPECT_EQ(weightOf(world, 5, 10, 10), 0);

    app_->inter->tb1SaveToFile(nullptr);
    bool keptAside = false;
    for (const fs::directory_entry& entry : fs::directory_iterator("Media"))
        if (entry.path().filename().string().rfind("terrain2.png.damaged-", 0) == 0)
            keptAside = fileBytes(entry.path().string()) == "not a picture";
    EXPECT_TRUE(keptAside);
    LayersTextures saved("terrain2.png", 1, 1);
    saved.load(fileBytes("Media/terrain2.png"));
    EXPECT_EQ(saved.map.getWidth(), world.layers()->map.getWidth());
    EXPECT_TRUE(world.loadProblems().empty());
}

} // namespace

namespace {

using EightLayerPictureTest = ViewedApp;

TEST_F(EightLayerPictureTest, LayerSevenShowsWhereItIsPaintedAndFromTheSideOnACliff)
{
    // A checkerboard for layer 7; the west half of the map all layer 7, the east half layer 3.
    groundpictures::writeChecker();
    for (int i = 4; i <= 8; ++i)
        ASSERT_TRUE(app_->inter->addGroundLayer(i == 7 ? "textures/checker.ppm" : "Dirt.jpg", 40));
    World& world = *app_->mWorld;
    Ogre::Image& first = world.layers()->map;
    Ogre::Image& second = world.moreLayers()->map;
    for (size_t y = 0; y < first.getHeight(); ++y)
        for (size_t x = 0; x < first.getWidth(); ++x) {
            const size_t at = (y * first.getWidth() + x) * 4;
            std::memset(first.getData() + at, 0, 4);
            std::memset(second.getData() + at, 0, 4);
            (x < 500 ? second.getData()[at + 2] : first.getData()[at + 2]) = 255;
        }
    world.changedAll(World::LAYERS);

    lookFrom(Ogre::Vector3(0, 500, 0), Ogre::Vector3(0, 0, -1));
    Ogre::Root::getSingleton().renderOneFrame();
    Ogre::Image shot;
    shot.create(Ogre::PF_BYTE_RGB, app_->mWindow->getWidth(), app_->mWindow->getHeight());
    app_->mWindow->copyContentsToMemory(shot.getPixelBox(), Ogre::RenderTarget::FB_AUTO);
    EXPECT_GT(groundpictures::contrast(shot, 300, 420, 160, 200), 0.25f) << "the checkerboard on layer 7's ground";
    EXPECT_LT(groundpictures::contrast(shot, 580, 420, 160, 200), 0.15f) << "no checkerboard on layer 3's ground";

    // A wall 1,500 units high along x = 420 (column 521) on layer 7's ground shows the
    // checkerboard's rows from the side, not streaks down it.
    ::Terrain* heights = world.terrain();
    for (long y = 0; y < heights->h; ++y)
        for (long x = 0; x < heights->w; ++x) {
            heights->setPixel(x, y, x > 520 ? 1500 : 0);
            const size_t at = (size_t(y) * first.getWidth() + size_t(x)) * 4;
            std::memset(first.getData() + at, 0, 4);
            std::memset(second.getData() + at, 0, 4);
            second.getData()[at + 2] = 255;
        }
    world.changedAll(World::HEIGHTS);
    world.changedAll(World::LAYERS);
    ASSERT_TRUE(app_->inter->chooseGroundTexture(6, "textures/checker.ppm", 10));
    lookFrom(Ogre::Vector3(-300, 700, 0), Ogre::Vector3(420, 700, 0));
    Ogre::Root::getSingleton().renderOneFrame();
    app_->mWindow->copyContentsToMemory(shot.getPixelBox(), Ogre::RenderTarget::FB_AUTO);
    EXPECT_GT(groundpictures::verticalChange(shot, 420, 300, 200, 200), 0.15f) << "the wall shows the checkerboard's rows";
}

} // namespace
