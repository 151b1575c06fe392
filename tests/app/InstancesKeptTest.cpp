// Scattered instances are kept with the world: "Save map and scene" writes Media/instances.bin
// (through a temporary file, with a backup of the one it replaces), the next start reads them
// back, the autosave keeps them and its recovery gives them back, and a damaged instance file is
// said at start while the rest of the world opens; the save that replaces it keeps it aside.
#include "ViewFixture.h"

#include "Autosaver.h"
#include "EditHistory.h"
#include "InstanceFile.h"
#include "Instances.h"
#include "Interface.h"
#include "Stronicowanie.h"
#include "World.h"

#include <MyGUI.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A row of trees near the start, as the scatter brush would plant them.
std::vector<Instances::Instance> trees(Instances& instances, int count, float z)
{
    std::uint8_t tree = 0;
    EXPECT_TRUE(instances.kindOf("Tree", tree));
    std::vector<Instances::Instance> row;
    for (int i = 0; i < count; ++i) {
        Instances::Instance t;
        t.x = 40.0f * float(i) - 300;
        t.y = 2.5f * float(i);
        t.z = z;
        t.kind = tree;
        t.yaw = std::uint16_t(977 * i);
        row.push_back(t);
    }
    return row;
}

class InstancesKeptTest : public ViewedApp {
protected:
    Instances& instances() { return app_->mWorld->instances(); }
    // The instances change as an edit does: the history counts an unsaved edit (a stroke).
    void plant(const std::vector<Instances::Instance>& row)
    {
        instances().add(row);
        chooseMode("button1");
        data()->painSize = 4;
        data()->painHeight = 10;
        ASSERT_TRUE(click(600, 450, OIS::MB_Left));
        ASSERT_TRUE(data()->history->unsaved());
    }
    void save()
    {
        app_->inter->tb1SaveToFile(nullptr);
        saveText = app_->mGUI->findWidget<MyGUI::TextBox>("w2/text")->getCaption().asUTF8();
        app_->inter->tb1OknoZamknij(nullptr);
    }
    std::string saveText;
};

TEST_F(InstancesKeptTest, SavedWithABackupReadBackAndKeptByTheAutosave)
{
    EXPECT_TRUE(instances().empty());
    // A world that never had instances gets no file from a save.
    save();
    EXPECT_FALSE(fs::exists("Media/instances.bin")) << saveText;

    plant(trees(instances(), 30, 500));
    save();
    ASSERT_TRUE(fs::exists("Media/instances.bin")) << saveText;
    const std::string first = readFile("Media/instances.bin");
    EXPECT_FALSE(app_->mWorld->instancesChanged());
    {
        World reopened;
        reopened.loadInstances("Media/instances.bin");
        EXPECT_EQ(reopened.instancesProblem(), "");
        EXPECT_EQ(reopened.instances().all(), instances().all());
        EXPECT_EQ(reopened.instances().names(), instances().names());
    }

    // A second save keeps the first one's file as the backup.
    plant(trees(instances(), 10, 900));
    save();
    EXPECT_EQ(readFile("Media/instances.bin.bak"), first);
    EXPECT_EQ(readFile("Media/instances.bin"), InstanceFile::bytes(instances()));

    // The autosave holds the instances planted since the save, and its recovery gives them back.
    plant(trees(instances(), 5, -700));
    ASSERT_TRUE(app_->mAutosaver->writeNow());
    const std::vector<Instances::Instance> planted = instances().all();
    std::unique_ptr<World> world(new World);
    world->load("mapa.bin", "terrain.png");
    world->loadInstances("Media/instances.bin");
    ASSERT_EQ(world->instances().size(), 40u) << "Media/ holds the saved ones";
    Autosaver next(Autosaver::mediaFolder(), 120);
    ASSERT_EQ(next.inspect().state, Autosaver::Found::OFFERED);
    next.chooseRecover();
    next.recoverWorld(world.get());
    EXPECT_EQ(world->instances().all(), planted);
    EXPECT_TRUE(world->instancesChanged()) << "recovered instances are unsaved";

    // Instances not changed since the save are not in the next autosave.
    save();
    plant({});
    ASSERT_TRUE(app_->mAutosaver->writeNow());
    bool listed = false;
    for (const auto& entry : fs::directory_iterator("Media/.autosave"))
        listed = listed || entry.path().filename().string().rfind("instances", 0) == 0;
    EXPECT_FALSE(listed);
}

class DamagedInstancesTest : public InstancesKeptTest {
protected:
    void prepareWorld() override
    {
        std::ofstream out("Media/instances.bin", std::ios::binary);
        out << "WEINST1\n" << std::string(7, '\x01');
    }
};

TEST_F(DamagedInstancesTest, SaidAtStartTheWorldOpensAndTheSaveKeepsItAside)
{
    MyGUI::Window* message = app_->mGUI->findWidget<MyGUI::Window>("w2");
    EXPECT_TRUE(message->getVisible());
    const std::string text = app_->mGUI->findWidget<MyGUI::TextBox>("w2/text")->getCaption().asUTF8();
    EXPECT_NE(text.find("instances.bin"), std::string::npos) << text;
    EXPECT_FALSE(app_->st->lista.empty()) << "the world opened";
    EXPECT_TRUE(instances().empty());
    app_->inter->tb1OknoZamknij(nullptr);

    const std::string damaged = readFile("Media/instances.bin");
    plant(trees(instances(), 3, 0));
    save();
    EXPECT_EQ(readFile("Media/instances.bin"), InstanceFile::bytes(instances())) << saveText;
    EXPECT_FALSE(fs::exists("Media/instances.bin.bak")) << "the backup is never the damaged file";
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator("Media"))
        if (entry.path().filename().string().rfind("instances.bin.damaged-", 0) == 0)
            keptAside = readFile(entry.path()) == damaged;
    EXPECT_TRUE(keptAside);
}

} // namespace

namespace {

// A world with its own list of what the scatter brush plants: the Scatter sheet offers that list.
class OwnScatterListTest : public InstancesKeptTest {
protected:
    void prepareWorld() override
    {
        std::ofstream out("Media/scatter.cfg");
        out << "# only rocks here\ntemplate = Boulder rock_scatter.mesh rock_far.mesh 50\n";
    }
};

TEST_F(OwnScatterListTest, TheSheetOffersTheWorldsOwnTemplates)
{
    EXPECT_TRUE(app_->mGUI->findWidgetT("tb4/template/Boulder", false));
    EXPECT_FALSE(app_->mGUI->findWidgetT("tb4/template/Tree", false));
}

} // namespace
