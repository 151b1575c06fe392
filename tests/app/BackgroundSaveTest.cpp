// "Save map and scene" in the background: the world is frozen when the save starts, and edits made
// while it writes are not in the files and stay unsaved; undoing them comes back to the saved state.
// The frozen world keeps aside only the blocks edited before the save read them.
#include "AppFixture.h"

#include "Autosaver.h"
#include "BrushTool.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "FrozenWorld.h"
#include "Interface.h"
#include "LayersTextures.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "World.h"
#include "WorldSave.h"

#include <MyGUI.h>

#include <fstream>
#include <iterator>

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using BackgroundSaveTest = StartedApp;

TEST_F(BackgroundSaveTest, EditsMadeWhileItWritesStayUnsaved)
{
    EditHistory& history = *app_->getDataConnector()->history;
    ::Terrain& heights = *app_->mWorld->terrain();
    app_->getDataConnector()->painSize = 6;
    app_->getDataConnector()->painHeight = 40;
    // One stroke before the save, one while it writes.
    app_->mBrush->stroke(Ogre::Vector3(0, 0, 0));
    const std::string copied(reinterpret_cast<const char*>(heights.getTerrainDataPtr()), 2 * size_t(heights.w) * size_t(heights.h));
    app_->inter->startSave();
    ASSERT_TRUE(app_->mWorldSave->busy());
    EXPECT_FALSE(app_->mWorldSave->start()) << "one save at a time";
    // The copy is taken in a later frame, once its buffers are ready.
    for (int frame = 0; frame < 500 && !app_->mWorldSave->copied(); ++frame)
        Ogre::Root::getSingleton().renderOneFrame();
    ASSERT_TRUE(app_->mWorldSave->copied());
    app_->mBrush->stroke(Ogre::Vector3(2000, 0, 2000));
    EXPECT_TRUE(history.unsaved());

    for (int frame = 0; frame < 2000 && app_->mWorldSave->busy(); ++frame)
        Ogre::Root::getSingleton().renderOneFrame();
    ASSERT_FALSE(app_->mWorldSave->busy()) << "the save did not end";
    EXPECT_TRUE(fileBytes("Media/mapa.bin") == copied) << "the files hold the world as the save copied it";
    EXPECT_TRUE(app_->mGUI->findWidget<MyGUI::Window>("w2")->getVisible());
    EXPECT_EQ(app_->mGUI->findWidget<MyGUI::Window>("w2")->getCaption(), "Saved");
    EXPECT_TRUE(history.unsaved()) << "the stroke made while it wrote is not saved";
    app_->inter->undo();
    EXPECT_FALSE(history.unsaved()) << "undone back to the state the save wrote";
    app_->inter->redo();
    EXPECT_TRUE(history.unsaved());

    // The autosave keeps that stroke as a change to the files the save wrote.
    const std::string now(reinterpret_cast<const char*>(heights.getTerrainDataPtr()), copied.size());
    ASSERT_TRUE(app_->mAutosaver->writeNow());
    World world;
    world.load("mapa.bin", "terrain.png");
    Autosaver next(Autosaver::mediaFolder(), 120);
    ASSERT_EQ(next.inspect().state, Autosaver::Found::OFFERED);
    next.chooseRecover();
    next.recoverWorld(&world);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(world.terrain()->getTerrainDataPtr()), copied.size()) == now);
}

// Whatever the user does while a save reads the world (strokes, paint, an undo, a ground layer
// added), the rows read are the world as it was frozen; only edited blocks are kept aside; and a
// change made without saying so first marks the frozen world torn.
TEST_F(BackgroundSaveTest, TheFrozenWorldReadsTheWorldAsItWasWhateverIsEditedMeanwhile)
{
    World& world = *app_->mWorld;
    EditHistory& history = *app_->getDataConnector()->history;
    app_->getDataConnector()->painSize = 6;
    app_->getDataConnector()->painHeight = 40;
    // Strokes before the freeze, below the rows read first: undone while it reads.
    app_->mBrush->stroke(Ogre::Vector3(3000, 0, 3500));
    app_->st->setSelectedLayer(2);
    app_->mBrush->stroke(Ogre::Vector3(2500, 0, 2500));
    app_->st->setSelectedLayer(0);
    const long w = world.width(), h = world.height();
    const std::string heights(reinterpret_cast<const char*>(world.terrain()->getTerrainDataPtr()), 2 * size_t(w) * size_t(h));
    const std::string weights(reinterpret_cast<const char*>(world.layers()->map.getData()), world.layers()->map.getSize());

    FrozenWorld frozen(world, false);
    std::string readHeights, readWeights;
    std::vector<unsigned char> line(size_t(w) * 4);
    auto readRows = [&](long from, long to) {
        for (long y = from; y < to; ++y) {
            frozen.row(BlockChanges::HEIGHTS, y, line.data());
            readHeights.append(reinterpret_cast<const char*>(line.data()), size_t(w) * 2);
            frozen.row(BlockChanges::LAYERS, y, line.data());
            readWeights.append(reinterpret_cast<const char*>(line.data()), size_t(w) * 4);
        }
    };
    readRows(0, h / 2);
    // Edits above, across and below the rows read so far, then every stroke undone.
    for (const Ogre::Vector3& at : {Ogre::Vector3(-4000, 0, -4000), Ogre::Vector3(0, 0, 0), Ogre::Vector3(-2000, 0, 4000)})
        app_->mBrush->stroke(at);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(history.undo());
    const std::size_t keptByStrokes = frozen.keptBytes();
    EXPECT_GT(keptByStrokes, 0u);
    EXPECT_LT(keptByStrokes, (heights.size() + weights.size()) / 20) << "only the edited blocks are kept";
    ASSERT_TRUE(app_->inter->addGroundLayer("grass_1024.jpg", 3)) << "a fourth layer rewrites every pixel's alpha";
    readRows(h / 2, h);
    EXPECT_TRUE(readHeights == heights) << "the heights as they were frozen";
    EXPECT_TRUE(readWeights == weights) << "the layer pixels as they were frozen";
    EXPECT_FALSE(frozen.torn());

    // A change the frozen world was not told of beforehand, where it has not read yet.
    FrozenWorld unaware(world, false);
    world.terrain()->terrain[size_t(h - 1) * size_t(w)] += 5;
    world.changed({0, h - 1, 0, h - 1}, World::HEIGHTS);
    EXPECT_TRUE(unaware.torn());
}

} // namespace
