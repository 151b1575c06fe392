// "Save map and scene" in the background: the world is copied when the save starts, and edits made
// while it writes are not in the files and stay unsaved; undoing them comes back to the saved state.
#include "AppFixture.h"

#include "Autosaver.h"
#include "BrushTool.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "Interface.h"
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

} // namespace
