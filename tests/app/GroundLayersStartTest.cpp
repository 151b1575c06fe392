// A world's own ground layers at start-up: Media/layers.cfg names the pages' textures (also one
// in Media/textures/) and their tiling; a missing image is drawn plain grey and a bad line is
// skipped, both said in the start window; the Texture sheet names the layers by their textures.
#include "ViewFixture.h"

#include "GroundPictures.h"

#include "GroundTextures.h"
#include "Interface.h"
#include "Stronicowanie.h"
#include "World.h"
#include "LayersTextures.h"
#include "Terrain.h"
#include "Autosaver.h"
#include "DataConnector.h"
#include "EditHistory.h"

#include <MyGUI.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using groundpictures::contrast;
using groundpictures::verticalChange;
using groundpictures::writeChecker;

class GroundLayersStartTest : public StartedApp {
protected:
    void prepareWorld() override
    {
        writeChecker();
        std::ofstream("Media/layers.cfg") << "# mine\nlayer = textures/checker.ppm 8\nlayer = missing.png 2\n"
                                             "layer = ../outside.png 3\nlayer = grass_1024.jpg\n";
    }
};

TEST_F(GroundLayersStartTest, ThePagesDrawTheFilesLayersAndTheStartSaysWhatCouldNotBeUsed)
{
    const GroundLayers& ground = app_->mWorld->groundLayers();
    ASSERT_EQ(ground.size(), 3u);
    EXPECT_EQ(ground.at(0).texture, "textures/checker.ppm");
    ASSERT_EQ(ground.problems.size(), 1u);
    EXPECT_NE(ground.problems[0].find("layers.cfg:4"), std::string::npos) << ground.problems[0];

    const struct { const char* texture; float scale; } expected[] = {
        {"textures/checker.ppm", 0.125f}, {GroundTextures::PLAIN, 0.5f}, {"grass_1024.jpg", 0.25f}};
    ASSERT_FALSE(app_->st->lista.empty());
    for (Strona* page : app_->st->lista) {
        Ogre::Pass* pass = page->mat->getTechnique(0)->getPass(0);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pass->getTextureUnitState(i + 1)->getTextureName(), expected[i].texture);
            EXPECT_FLOAT_EQ(pass->getTextureUnitState(i + 1)->getTextureUScale(), expected[i].scale);
        }
    }
    // The checkerboard was read whole.
    Ogre::TexturePtr checker = Ogre::TextureManager::getSingleton().getByName("textures/checker.ppm", "General");
    ASSERT_TRUE(checker);
    EXPECT_EQ(checker->getWidth(), 64u);

    // Said at start: the bad line and the missing image.
    MyGUI::Window* message = app_->mGUI->findWidget<MyGUI::Window>("w2");
    EXPECT_TRUE(message->getVisible());
    const std::string text = app_->mGUI->findWidget<MyGUI::TextBox>("w2/text")->getCaption().asUTF8();
    EXPECT_NE(text.find("missing.png"), std::string::npos) << text;
    EXPECT_NE(text.find("layers.cfg:4"), std::string::npos) << text;

    // The Texture sheet's list, by texture.
    MyGUI::ComboBox* list = app_->mGUI->findWidget<MyGUI::ComboBox>("tb2/select");
    ASSERT_EQ(list->getItemCount(), 3u);
    EXPECT_EQ(list->getItemNameAt(0), "1: textures/checker.ppm");
    EXPECT_EQ(list->getItemNameAt(1), "2: missing.png (unusable: plain grey)");
    EXPECT_EQ(list->getItemNameAt(2), "3: grass_1024.jpg");

    // The layer file is the user's: start-up never rewrites it.
    std::ifstream in("Media/layers.cfg");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "# mine");
}

} // namespace

namespace {

using GroundTextureChoiceTest = StartedApp;

TEST_F(GroundTextureChoiceTest, AChosenTextureShowsOnEveryPageIsOneStepAndIsSavedAndAutosaved)
{
    auto unitOf = [](Strona* page, int layer) { return page->mat->getTechnique(0)->getPass(0)->getTextureUnitState(layer + 1); };
    ASSERT_FALSE(std::filesystem::exists("Media/layers.cfg"));
    EXPECT_FALSE(app_->inter->chooseGroundTexture(1, "../outside.png", 2)) << "a name outside Media/";
    EXPECT_FALSE(app_->inter->chooseGroundTexture(1, "grass_1024.jpg", 0)) << "a tiling of 0";
    EXPECT_FALSE(app_->inter->chooseGroundTexture(7, "grass_1024.jpg", 2)) << "no eighth layer";
    EXPECT_EQ(app_->getDataConnector()->history->size(), 0u);

    ASSERT_TRUE(app_->inter->chooseGroundTexture(1, "grass_1024.jpg", 2));
    for (Strona* page : app_->st->lista) {
        EXPECT_EQ(unitOf(page, 1)->getTextureName(), "grass_1024.jpg");
        EXPECT_FLOAT_EQ(unitOf(page, 1)->getTextureUScale(), 0.5f);
    }
    EXPECT_EQ(app_->mGUI->findWidget<MyGUI::ComboBox>("tb2/select")->getItemNameAt(1), "2: grass_1024.jpg");
    ASSERT_EQ(app_->getDataConnector()->history->size(), 1u);
    EXPECT_EQ(app_->getDataConnector()->history->nextUndoName(), "texture of layer 2");

    app_->inter->undo();
    for (Strona* page : app_->st->lista)
        EXPECT_EQ(unitOf(page, 1)->getTextureName(), "terr_rock6.jpg");
    EXPECT_TRUE(app_->mWorld->groundLayers().isDefault());
    app_->inter->redo();
    EXPECT_EQ(unitOf(app_->st->lista.front(), 1)->getTextureName(), "grass_1024.jpg");

    // The autosave keeps the changed layers; "Save map and scene" writes them into Media/.
    ASSERT_TRUE(app_->mAutosaver->writeNow());
    const std::string autosaved = app_->mAutosaver->lastFolder() + "/layers-1.cfg";
    EXPECT_EQ(GroundLayers::load(autosaved), app_->mWorld->groundLayers());
    app_->inter->tb1SaveToFile(nullptr);
    const GroundLayers saved = GroundLayers::load("Media/layers.cfg");
    EXPECT_TRUE(saved.problems.empty());
    EXPECT_EQ(saved, app_->mWorld->groundLayers());
    EXPECT_EQ(saved.at(1).texture, "grass_1024.jpg");
    // A second change is saved over it, the first kept as the backup.
    ASSERT_TRUE(app_->inter->chooseGroundTexture(0, "terr_rock6.jpg", 3));
    app_->inter->tb1SaveToFile(nullptr);
    EXPECT_EQ(GroundLayers::load("Media/layers.cfg.bak"), saved);
    EXPECT_EQ(GroundLayers::load("Media/layers.cfg").at(0).texture, "terr_rock6.jpg");

    // An image that is not one: its layer is drawn plain grey, and the status line says why.
    std::filesystem::create_directories("Media/textures");
    std::ofstream("Media/textures/broken.png") << "not an image at all";
    ASSERT_TRUE(app_->inter->chooseGroundTexture(2, "textures/broken.png", 4));
    EXPECT_EQ(unitOf(app_->st->lista.front(), 2)->getTextureName(), GroundTextures::PLAIN);
    const std::string status = app_->mGUI->findWidget<MyGUI::TextBox>("status")->getCaption().asUTF8();
    EXPECT_NE(status.find("textures/broken.png"), std::string::npos) << status;
    EXPECT_EQ(app_->mGUI->findWidget<MyGUI::ComboBox>("tb2/select")->getItemNameAt(2),
              "3: textures/broken.png (unusable: plain grey)");

    // Put right and chosen again (with another tiling), it is used.
    Ogre::Image good(Ogre::PF_BYTE_RGB, 4, 4);
    good.setColourAt(Ogre::ColourValue::White, 1, 1, 0);
    good.save("Media/textures/broken.png");
    ASSERT_TRUE(app_->inter->chooseGroundTexture(2, "textures/broken.png", 5));
    EXPECT_EQ(unitOf(app_->st->lista.front(), 2)->getTextureName(), "textures/broken.png");
}

} // namespace

namespace {

// Bare ground of the default world, with a checkerboard image in Media/textures/ to choose.
class GroundPictureTest : public ViewedApp {
protected:
    void prepareWorld() override
    {
        writeChecker();
    }
};

TEST_F(GroundPictureTest, TheChosenTextureShowsOnlyWhereItsLayerIsPainted)
{
    using Ogre::Vector3;
    // Layer 1 (red) on the map's west half, layer 3 (blue) on its east half.
    LayersTextures* layers = app_->mWorld->layers();
    for (size_t y = 0; y < layers->map.getHeight(); ++y)
        for (size_t x = 0; x < layers->map.getWidth(); ++x)
            layers->map.setColourAt(x < 500 ? Ogre::ColourValue(1, 0, 0) : Ogre::ColourValue(0, 0, 1), x, y, 0);
    app_->mWorld->changedAll(World::LAYERS);
    ASSERT_TRUE(app_->inter->chooseGroundTexture(0, "textures/checker.ppm", 40));

    // From above the boundary (x = 0), the west half of the view left, the east half right.
    lookFrom(Vector3(0, 500, 0), Vector3(0, 0, -1));
    Ogre::Root::getSingleton().renderOneFrame();
    Ogre::Image shot;
    shot.create(Ogre::PF_BYTE_RGB, app_->mWindow->getWidth(), app_->mWindow->getHeight());
    app_->mWindow->copyContentsToMemory(shot.getPixelBox(), Ogre::RenderTarget::FB_AUTO);
    const float west = contrast(shot, 300, 420, 160, 200), east = contrast(shot, 580, 420, 160, 200);
    EXPECT_GT(west, 0.25f) << "the checkerboard on layer 1's ground";
    EXPECT_LT(east, 0.15f) << "no checkerboard on layer 3's ground";
}

} // namespace

namespace {

using CliffPictureTest = GroundPictureTest;

TEST_F(CliffPictureTest, ACliffShowsItsTextureFromTheSideNotStreaks)
{
    using Ogre::Vector3;
    // A wall 1,500 units high along x = 420 (column 521), all of layer 1, the checkerboard.
    ::Terrain* heights = app_->mWorld->terrain();
    LayersTextures* layers = app_->mWorld->layers();
    for (long y = 0; y < heights->h; ++y)
        for (long x = 0; x < heights->w; ++x) {
            heights->setPixel(x, y, x > 520 ? 1500 : 0);
            layers->map.setColourAt(Ogre::ColourValue(1, 0, 0), size_t(x), size_t(y), 0);
        }
    app_->mWorld->changedAll(World::HEIGHTS);
    app_->mWorld->changedAll(World::LAYERS);
    ASSERT_TRUE(app_->inter->chooseGroundTexture(0, "textures/checker.ppm", 10));

    // Facing the wall from the west, its face fills the view's middle.
    lookFrom(Vector3(-300, 700, 0), Vector3(420, 700, 0));
    Ogre::Root::getSingleton().renderOneFrame();
    Ogre::Image shot;
    shot.create(Ogre::PF_BYTE_RGB, app_->mWindow->getWidth(), app_->mWindow->getHeight());
    app_->mWindow->copyContentsToMemory(shot.getPixelBox(), Ogre::RenderTarget::FB_AUTO);
    EXPECT_GT(verticalChange(shot, 420, 300, 200, 200), 0.15f) << "the wall shows the checkerboard's rows";
}

} // namespace

