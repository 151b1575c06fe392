/*
 * Checks the scene's way from disk into the editor and back: what start-up loads, what a save
 * writes or refuses to write, and what inserting a template adds. The save test makes real
 * failures with the Linux chattr command, then compares the files byte for byte with copies read
 * beforehand. Results reach the user through window "w2", whose caption gives the outcome and
 * whose text gives the details. The insert test goes through the template list and the pointer
 * node, then looks at the scene's root and at the loader's list of objects.
 */
#include "AppFixture.h"

#include "DataConnector.h"
#include "DotSceneLoader.h"
#include "DotSceneSaver.h"
#include "Interface.h"
#include "MySceneNode.h"
#include "Stronicowanie.h"

#include <MyGUI.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SceneFileTest : public StartedApp {
protected:
    template <typename T = MyGUI::Widget>
    T* widget(const std::string& name) { return app_->mGUI->findWidget<T>(name); }
    DataConnector* data() { return app_->getDataConnector(); }
    std::filesystem::path media() const { return std::filesystem::path(folder_->path()) / "Media"; }
    std::string saveText() { return widget<MyGUI::TextBox>("w2/text")->getCaption().asUTF8(); }
    std::string saveCaption() { return widget<MyGUI::Window>("w2")->getCaption().asUTF8(); }
};

TEST_F(SceneFileTest, StartUpLoadsTheWorldsSceneAndKeepsLoaderAndSaver)
{
    ASSERT_NE(data()->scLoader, nullptr);
    ASSERT_NE(data()->scSaver, nullptr);
    Ogre::SceneManager* scene = app_->mSceneMgr;
    EXPECT_EQ(scene->getAmbientLight(), Ogre::ColourValue(0.45f, 0.45f, 0.5f, 1));
    EXPECT_TRUE(scene->hasLight("Sun"));
    EXPECT_TRUE(scene->hasLight("Lamp_Square_Point"));
    EXPECT_TRUE(scene->hasEntity("House_West_Building"));
    EXPECT_EQ(data()->scLoader->dynamicObjects.size(), 36u);
    // The settlement's groups hang from the scene's root beside the terrain's node.
    auto* house = dynamic_cast<Ogre::MySceneNode*>(scene->getEntity("House_West_Building")->getParentSceneNode());
    // The cast gives null for a plain Ogre scene node, so this also checks that the loader built
    // the group with the editor's own node class.
    ASSERT_NE(house, nullptr);
    EXPECT_TRUE(house->isJoint());
    EXPECT_EQ(house->getParentSceneNode(), scene->getRootSceneNode());
}

// "Save map and scene" with a Media/ nothing can be written into: the user is told which files
// failed and why, nothing is lost, and a later save works.
TEST_F(SceneFileTest, AFailedSaveIsReportedAndTheEditorGoesOn)
{
    const std::string heights = readFile(media() / "mapa.bin");
    const std::string layers = readFile(media() / "terrain.png");
    const std::string scene = readFile(media() / "scene.xml");
    // Makes the map in memory differ from the one on disk; without an edit, an unchanged mapa.bin
    // would not show that the save had left it alone.
    app_->st->getTerrainPtr()->setPixel(500, 500, 1234);

    // The immutable flag on the folder stops files being created, renamed or removed in it, even
    // for root, which ordinary permissions would not stop. Setting it needs privileges and a file
    // system that supports it, so the test ends here if the command fails.
    ASSERT_EQ(std::system(("chattr +i '" + media().string() + "'").c_str()), 0);
    app_->inter->tb1SaveToFile(widget("tb1/save"));
    // Cleared straight after the save and before any check, so that a failing assertion cannot
    // leave a folder that the clean-up is unable to delete.
    std::system(("chattr -i '" + media().string() + "'").c_str());

    EXPECT_TRUE(widget("w2")->getVisible());
    EXPECT_EQ(saveCaption(), "Save failed");
    const std::string text = saveText();
    for (const char* file : {"Media/mapa.bin:", "Media/terrain.png:", "Media/scene.xml:"})
        EXPECT_NE(text.find(file), std::string::npos) << file << " missing from: " << text;
    // This is the system's text for EPERM, the error an immutable folder gives; missing
    // permissions would read "Permission denied".
    EXPECT_NE(text.find("Operation not permitted"), std::string::npos) << text;
    EXPECT_EQ(text.find("saved."), std::string::npos) << text;
    EXPECT_EQ(readFile(media() / "mapa.bin"), heights);
    EXPECT_EQ(readFile(media() / "terrain.png"), layers);
    EXPECT_EQ(readFile(media() / "scene.xml"), scene);
    EXPECT_EQ(app_->st->getTerrainPtr()->getPixel(500, 500), 1234) << "the edit stays in memory";
    app_->inter->tb1OknoZamknij(widget("w2/zamknij"));

    // Only one file that cannot be replaced: it is named, and the other two are not replaced
    // either (a save is all or nothing).
    ASSERT_EQ(std::system(("chattr +i '" + (media() / "scene.xml").string() + "'").c_str()), 0);
    // This time the folder is writable, so new files can be made in it and mapa.bin and
    // terrain.png could be replaced; only scene.xml refuses. The save has to find that out before
    // it replaces either of the others.
    app_->inter->tb1SaveToFile(widget("tb1/save"));
    std::system(("chattr -i '" + (media() / "scene.xml").string() + "'").c_str());
    EXPECT_EQ(saveCaption(), "Save failed");
    EXPECT_NE(saveText().find("Media/scene.xml:"), std::string::npos) << saveText();
    EXPECT_EQ(saveText().find("Media/mapa.bin"), std::string::npos) << saveText();
    EXPECT_NE(saveText().find("Nothing was replaced"), std::string::npos) << saveText();
    EXPECT_EQ(readFile(media() / "mapa.bin"), heights);
    EXPECT_EQ(readFile(media() / "terrain.png"), layers);
    EXPECT_FALSE(std::filesystem::exists(media() / "mapa.bin.bak")) << "no backup was made either";

    // Both flags are off again and the edited height is still in memory, so the same editor
    // session must now save normally.
    app_->inter->tb1SaveToFile(widget("tb1/save"));
    EXPECT_EQ(saveCaption(), "Saved");
    EXPECT_EQ(saveText(), "Map, layers and scene saved.");
    EXPECT_EQ(readFile(media() / "scene.xml"), data()->scSaver->sceneToXML());
    // Every file the saves wrote went into the working folder's Media/ only.
    for (const auto& entry : std::filesystem::directory_iterator(media()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(SceneFileTest, InsertPutsTheChosenTemplateAtThePointer)
{
    Ogre::Stronicowanie* ground = app_->st;
    if (!ground->sphareNode) // the pointer comes with the brush; a node stands in for it until then
        ground->sphareNode = ground->bigPlain->createChildSceneNode("pointer stand-in");
    // The fractions show how the position is made whole: they are cut towards zero, giving 300, 10
    // and -20. Rounding would give 301, 11 and -21, and a floor would give -21 for z.
    ground->sphareNode->setPosition(300.7f, 10.9f, -20.6f);

    auto* list = widget<MyGUI::ListBox>("tb3/list");
    list->setIndexSelected(MyGUI::ITEM_NONE);
    const size_t before = app_->mSceneMgr->getRootSceneNode()->numChildren();
    app_->inter->tb3InsertObject(widget("tb3/insert"));
    EXPECT_EQ(app_->mSceneMgr->getRootSceneNode()->numChildren(), before) << "nothing chosen, nothing inserted";

    size_t house = MyGUI::ITEM_NONE;
    for (size_t i = 0; i < list->getItemCount(); ++i)
        if (list->getItemNameAt(i) == "House.oxml")
            house = i;
    // Needed before the row is chosen: ITEM_NONE would only clear the choice, and the insert would
    // then do nothing, as in the first half.
    ASSERT_NE(house, MyGUI::ITEM_NONE);
    list->setIndexSelected(house);
    app_->inter->tb3InsertObject(widget("tb3/insert"));
    ASSERT_EQ(app_->mSceneMgr->getRootSceneNode()->numChildren(), before + 1);
    // Relies on Ogre adding a new child at the end of its parent's list, so the last child is the
    // inserted group.
    Ogre::Node* inserted = app_->mSceneMgr->getRootSceneNode()->getChildren().back();
    EXPECT_EQ(inserted->getName(), "House");
    EXPECT_EQ(inserted->getPosition(), Ogre::Vector3(300, 10, -20));
    EXPECT_TRUE(app_->mSceneMgr->hasEntity("House_Building"));
    // Start-up left 36 names in this list and now there are just two, so an insert replaces its
    // contents instead of adding to them. Each name carries the group's name in front, as in
    // "House_" before "Building".
    EXPECT_EQ(data()->scLoader->dynamicObjects, (std::vector<std::string>{"House_Crate_Box", "House_Building"}))
        << "child nodes are built before the node's own entities";
}

} // namespace
