// Autosave, recovery, backups and full disks through the real editor in a working folder made
// as ./run makes one: the autosave follows the interval and the unsaved edits, its files are
// whole and load, quitting keeps the edits, a save replaces the autosave and keeps backups, the
// start-up check tells whole autosaves from broken ones, the recover window's answers, and
// writes that hit a file-size limit leave every earlier file whole and say so. An autosave holds
// only the blocks changed since Media/'s files, and each one after the first only those changed
// since the one before.
#include "ViewFixture.h"

#include "Autosaver.h"
#include "DotSceneSaver.h"
#include "EditHistory.h"
#include "Interface.h"
#include "LayersTextures.h"
#include "RecoverWindow.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "World.h"

#include <MyGUI.h>
#include <tinyxml.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Returns the file's bytes as they are on disk. A file that can't be opened gives an empty string
// and no error, so a missing file shows up later as a wrong size or as different content.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The stream is closed on return, so the next reader or start-up check
// sees all the bytes.
void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files may not grow past `bytes` while it lives (writes beyond fail with EFBIG, as on a full
// disk, instead of the process being killed).
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, because the default action of SIGXFSZ
    // ends the process at the first write past the limit. The old handler and limit are kept for
    // the destructor.
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit changes. A process may raise its soft limit again up to the hard one
        // without privileges, which the destructor depends on.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor in reverse: the limit goes up first, so no write can still exceed it
    // once the old signal handler is back.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_;
    void (*previousHandler_)(int);
};

// The files that make up one saved world. The same names are used in Media/ and in the autosave
// folder, and with ".bak" appended for the backups.
const char* const WORLD_FILES[] = {"mapa.bin", "terrain.png", "scene.xml"};

class AutosaveTest : public ViewedApp {
protected:
    fs::path media() { return fs::path(folder_->path()) / "Media"; }
    fs::path autosave() { return media() / ".autosave"; }
    Autosaver& autosaver() { return *app_->mAutosaver; }
    EditHistory& history() { return *data()->history; }

    // A snapshot by file name, so that two moments can be compared byte for byte with one ==.
    std::map<std::string, std::string> mediaFiles()
    {
        std::map<std::string, std::string> files;
        for (const char* name : WORLD_FILES)
            files[name] = readFile(media() / name);
        return files;
    }

    // One raising height stroke at a point of the view.
    void stroke(int x = 600, int y = 450)
    {
        chooseMode("button1");
        data()->painSize = 8;
        data()->painHeight = 40;
        // One click must add exactly one revision. A click that misses the ground adds none, and
        // the tests that count on an unsaved edit would then check nothing.
        const std::uint64_t before = history().revision();
        click(x, y, OIS::MB_Left);
        ASSERT_EQ(history().revision(), before + 1) << "the stroke at " << x << ", " << y << " missed the ground";
    }

    // "Save map and scene", its window then closed so that it does not cover the view.
    void save()
    {
        app_->inter->tb1SaveToFile(nullptr);
        // Caption and text are copied while the window is still open, so a test can check them
        // after it has been closed.
        saveCaption = app_->mGUI->findWidget<MyGUI::Window>("w2")->getCaption().asUTF8();
        saveText = app_->mGUI->findWidget<MyGUI::TextBox>("w2/text")->getCaption().asUTF8();
        app_->inter->tb1OknoZamknij(nullptr);
    }
    // Results of the latest save(); the next call overwrites them.
    std::string saveCaption, saveText;

    // A left click of the GUI's mouse in the middle of a widget.
    void clickWidget(const char* name)
    {
        MyGUI::Widget* w = app_->mGUI->findWidget<MyGUI::Widget>(name);
        const int x = w->getAbsoluteLeft() + w->getWidth() / 2, y = w->getAbsoluteTop() + w->getHeight() / 2;
        auto& input = MyGUI::InputManager::getInstance();
        input.injectMouseMove(x, y, 0);
        input.injectMousePress(x, y, MyGUI::MouseButton::Left);
        input.injectMouseRelease(x, y, MyGUI::MouseButton::Left);
    }

    // Frames of the editor's frame hook `seconds` apart, then the autosave in progress finished.
    void frames(int count, float seconds)
    {
        // No real time passes: the seconds are only reported to the hook, so frames(5, 60) plays
        // 300 seconds at once. The hook must also return true, meaning that the editor goes on
        // running.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(app_->frameRenderingQueued(frame(seconds)));
        // Without this a test could look at the folder while an autosave is still being written.
        autosaver().finish();
    }

    // A copy of the w * h heights, so later strokes and undos leave it unchanged and it can serve
    // as the expected value.
    std::vector<short> memoryHeights()
    {
        Terrain* t = app_->st->getTerrainPtr();
        return std::vector<short>(t->terrain, t->terrain + t->w * t->h);
    }

    // Media/'s world with the autosave offered at the next start applied, as a recovery makes it.
    std::unique_ptr<World> recovered(std::string* sceneFile = nullptr)
    {
        std::unique_ptr<World> world(new World);
        world->load("mapa.bin", "terrain.png");
        world->loadGroundLayers((media() / "layers.cfg").string());
        Autosaver next(Autosaver::mediaFolder(), 120);
        const Autosaver::Found found = next.inspect();
        EXPECT_EQ(found.state, Autosaver::Found::OFFERED) << found.reason;
        if (found.state != Autosaver::Found::OFFERED)
            return nullptr;
        next.chooseRecover();
        next.recoverWorld(world.get());
        if (sceneFile)
            *sceneFile = next.recoveredSceneFile();
        return world;
    }

    // The autosave gives back the world in memory: the same heights and layer pixels, and a
    // scene document with every group of the scene.
    void expectAutosaveHolds(const std::vector<short>& heights)
    {
        std::string scene;
        const std::unique_ptr<World> world = recovered(&scene);
        ASSERT_TRUE(world);
        const Terrain* t = world->terrain();
        EXPECT_TRUE(std::vector<short>(t->terrain, t->terrain + t->w * t->h) == heights);
        const Ogre::Image& map = app_->st->getLayersTexturesPtr()->map;
        ASSERT_EQ(world->layers()->map.getSize(), map.getSize());
        EXPECT_EQ(std::memcmp(world->layers()->map.getData(), map.getData(), map.getSize()), 0);
        EXPECT_EQ(readFile(scene), data()->scSaver->sceneToXML());
    }

    // The files of the autosave folder by name.
    std::map<std::string, std::string> autosaveFiles(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = readFile(entry.path());
        return files;
    }
};

TEST_F(AutosaveTest, WrittenAfterTheIntervalOnlyWithUnsavedEditsAndRemovedBySaving)
{
    ASSERT_EQ(autosaver().interval(), 120.0) << "editor.cfg's default";
    EXPECT_TRUE(fs::exists(fs::path(folder_->path()) / "editor.cfg")) << "the settings file is written with the defaults";
    const auto before = mediaFiles();

    frames(5, 60);
    EXPECT_FALSE(fs::exists(autosave())) << "nothing to keep without edits";

    stroke();
    // The 300 idle seconds above must not count towards the interval: 100 is still below 120, and
    // the 30 of the next step bring it to 130.
    frames(1, 100);
    EXPECT_FALSE(fs::exists(autosave())) << "before the interval is over";
    frames(1, 30);
    ASSERT_TRUE(fs::exists(autosave())) << "the interval is over and there is an unsaved stroke";
    expectAutosaveHolds(memoryHeights());
    EXPECT_EQ(mediaFiles(), before) << "the user's own files are never written by an autosave";
    EXPECT_EQ(autosaver().autosavesWritten(), 1);

    // Nothing new: no rewrite; a new stroke: the next interval writes it.
    frames(3, 60);
    EXPECT_EQ(autosaver().autosavesWritten(), 1);
    stroke(650, 470);
    // 180 seconds are one full interval of 120 and half of another, so exactly one more autosave
    // is expected.
    frames(3, 60);
    EXPECT_EQ(autosaver().autosavesWritten(), 2);
    expectAutosaveHolds(memoryHeights());

    save();
    EXPECT_FALSE(fs::exists(autosave())) << "a whole save makes the autosave unnecessary";
    EXPECT_FALSE(history().unsaved());
    frames(3, 60);
    EXPECT_FALSE(fs::exists(autosave())) << "the saved world is not autosaved again";
    // Undo after the save is an unsaved edit again.
    history().undo();
    frames(3, 60);
    EXPECT_TRUE(fs::exists(autosave()));
}

// After the first autosave, each one adds only the blocks changed since the one before, and the
// recovery of Media/ plus all of them is the world in memory, after strokes and undos alike.
TEST_F(AutosaveTest, EachAutosaveAddsOnlyTheBlocksChangedSinceTheOneBefore)
{
    World& world = *app_->mWorld;
    const size_t worldBytes = size_t(world.width()) * size_t(world.height()) * (2 + 4);
    stroke();
    ASSERT_TRUE(autosaver().writeNow());
    EXPECT_FALSE(autosaver().lastAdded());
    EXPECT_LT(autosaver().lastBytes(), worldBytes / 20) << "a stroke's blocks and the scene, not the world";
    const std::string firstBlocks = readFile(autosave() / "changes-1.blocks");

    stroke(650, 470);
    ASSERT_TRUE(autosaver().writeNow());
    EXPECT_TRUE(autosaver().lastAdded());
    EXPECT_EQ(readFile(autosave() / "changes-1.blocks"), firstBlocks) << "the earlier blocks are not written again";
    EXPECT_TRUE(fs::exists(autosave() / "changes-2.blocks"));
    EXPECT_TRUE(fs::exists(autosave() / "scene-2.xml"));
    EXPECT_FALSE(fs::exists(autosave() / "scene-1.xml")) << "only the newest scene file is kept";
    expectAutosaveHolds(memoryHeights());

    // Undone back to Media/'s heights.
    history().undo();
    history().undo();
    ASSERT_TRUE(autosaver().writeNow());
    expectAutosaveHolds(memoryHeights());
    // A change of the scene alone adds no blocks.
    app_->mSceneMgr->setAmbientLight(Ogre::ColourValue(0.3f, 0.2f, 0.1f));
    ASSERT_TRUE(autosaver().writeNow());
    EXPECT_TRUE(autosaver().lastAdded());
    EXPECT_FALSE(fs::exists(autosave() / "changes-4.blocks"));
    expectAutosaveHolds(memoryHeights());

    // However many additions, the autosave is written whole again before its list grows long.
    Terrain& heights = *world.terrain();
    for (int i = 0; i < 80; ++i) {
        const long x = 37 * i % world.width(), y = 53 * i % world.height();
        heights.terrain[y * heights.w + x] += 7;
        world.changed({x, y, x, y}, World::HEIGHTS);
        ASSERT_TRUE(autosaver().writeNow());
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(autosave()))
        files += entry.path().extension() == ".blocks";
    EXPECT_LE(files, 64u);
    expectAutosaveHolds(memoryHeights());
}

TEST_F(AutosaveTest, QuittingWithEditsLeavesAnAutosaveAndWithoutEditsNone)
{
    // Set directly, this gives the clean case first. The false result would only end the render
    // loop, which is not running here, so the same application can be used again after the flag is
    // cleared.
    app_->mShutDown = true;
    EXPECT_FALSE(app_->frameRenderingQueued(frame(0.02f)));
    EXPECT_FALSE(fs::exists(autosave())) << "nothing unsaved";

    app_->mShutDown = false;
    stroke();
    const auto heights = memoryHeights();
    // Escape through the real key handler.
    pointTo(512, 500);
    xdotool("key Escape");
    captureInput();
    // There is no finish() after this frame: the files must be whole by the time the quitting
    // frame returns, since no later frame would complete them.
    EXPECT_FALSE(app_->frameRenderingQueued(frame(0.02f))) << "Escape still quits, asking nothing";
    ASSERT_TRUE(fs::exists(autosave()));
    expectAutosaveHolds(heights);
}

// With Media/ not writable the autosave of quitting goes to the user's folder for this world and
// the next start offers it from there; when that cannot be written either, quitting asks first.
TEST_F(AutosaveTest, QuittingWhenMediaCannotBeWrittenKeepsTheEditsElsewhereOrAsks)
{
    auto immutable = [](const fs::path& path, bool on) {
        return std::system(("chattr " + std::string(on ? "+i '" : "-i '") + path.string() + "'").c_str());
    };
    const fs::path state = fs::path(folder_->path()) / "state";
    const fs::path fallback = autosaver().fallbackFolder();
    EXPECT_EQ(fallback.string().rfind((state / "world-editor" / "autosave").string() + "/", 0), 0u) << fallback;

    stroke();
    const auto heights = memoryHeights();
    ASSERT_EQ(immutable(media(), true), 0) << "chattr is needed";
    app_->mShutDown = true;
    const bool goesOn = app_->frameRenderingQueued(frame(0.02f));
    immutable(media(), false);
    EXPECT_FALSE(goesOn) << "the edits are kept: quitting asks nothing";
    EXPECT_FALSE(fs::exists(autosave()));
    ASSERT_TRUE(fs::exists(fallback / Autosaver::INFO));
    EXPECT_TRUE(fs::exists(fallback / "changes-1.blocks"));
    EXPECT_NE(autosaver().lastFailure().find(fallback.string()), std::string::npos) << autosaver().lastFailure();

    history().undo();
    Autosaver next(Autosaver::mediaFolder(), 120);
    const Autosaver::Found found = next.inspect();
    ASSERT_EQ(found.state, Autosaver::Found::OFFERED) << found.reason;
    EXPECT_EQ(found.folder, fallback.string());
    next.chooseRecover();
    next.recoverWorld(app_->mWorld);
    EXPECT_EQ(memoryHeights(), heights) << "recovered from the user's folder";

    // Neither place can be written: quitting asks, Cancel stays, "Quit anyway" quits.
    stroke(650, 470);
    fs::remove_all(fallback);
    const fs::path userFolders = fallback.parent_path();
    ASSERT_EQ(immutable(userFolders, true), 0);
    ASSERT_EQ(immutable(media(), true), 0);
    app_->mShutDown = true;
    EXPECT_TRUE(app_->frameRenderingQueued(frame(0.02f))) << "quitting would lose the edits: it asks first";
    EXPECT_TRUE(app_->mRecover->askingQuit());
    EXPECT_NE(app_->mRecover->quitText().find("could not be kept"), std::string::npos) << app_->mRecover->quitText();
    clickWidget("quit/cancel");
    EXPECT_FALSE(app_->mRecover->askingQuit());
    EXPECT_TRUE(app_->frameRenderingQueued(frame(0.02f))) << "Cancel goes back to the editor";
    app_->mShutDown = true;
    EXPECT_TRUE(app_->frameRenderingQueued(frame(0.02f)));
    clickWidget("quit/anyway");
    const bool quitAnyway = !app_->frameRenderingQueued(frame(0.02f));
    immutable(media(), false);
    immutable(userFolders, false);
    EXPECT_TRUE(quitAnyway);
}

TEST_F(AutosaveTest, BackupsAfterTwoSavesHoldTheFirstSavesFiles)
{
    save();
    const auto first = mediaFiles();
    // Equal bytes alone could not tell a linked file from a copy, so the inode numbers of the
    // first save are remembered as well.
    std::map<std::string, ino_t> firstInodes;
    for (const char* name : WORLD_FILES) {
        struct stat info;
        ASSERT_EQ(::stat((media() / name).c_str(), &info), 0);
        firstInodes[name] = info.st_ino;
    }
    stroke();
    // The stroke changes the heights and the ambient light changes the scene document, so both
    // files differ between the saves and a backup of the wrong generation is noticed.
    app_->mSceneMgr->setAmbientLight(Ogre::ColourValue(0.1f, 0.2f, 0.3f));
    save();
    const auto second = mediaFiles();
    EXPECT_NE(second.at("mapa.bin"), first.at("mapa.bin"));
    EXPECT_NE(second.at("scene.xml"), first.at("scene.xml"));
    for (const char* name : WORLD_FILES) {
        EXPECT_EQ(readFile(media() / (std::string(name) + ".bak")), first.at(name)) << name;
        // The backup is the first save's file itself, linked under the new name, not a copy.
        struct stat info;
        ASSERT_EQ(::stat((media() / (std::string(name) + ".bak")).c_str(), &info), 0);
        EXPECT_EQ(info.st_ino, firstInodes[name]) << name;
    }
}

TEST_F(AutosaveTest, StartupCheckTellsWholeAutosavesFromBrokenAndOlderOnes)
{
    stroke();
    ASSERT_TRUE(autosaver().writeNow());
    const fs::path good = media() / "good-autosave";
    fs::copy(autosave(), good, fs::copy_options::recursive);

    struct Case {
        const char* name;
        std::function<void()> damage;
        Autosaver::Found::State expected;
        const char* reason;
    };
    // A block's record: its image, column and row of blocks, after the file's 24-byte header.
    auto garble = [&](size_t at, char with) {
        std::string bytes = readFile(autosave() / "changes-1.blocks");
        bytes[at] = with;
        writeFile(autosave() / "changes-1.blocks", bytes);
    };
    const auto mapaTime = fs::last_write_time(media() / "mapa.bin");
    const std::vector<Case> cases = {
        {"whole", [] {}, Autosaver::Found::OFFERED, ""},
        {"never finished", [&] { fs::remove(autosave() / Autosaver::INFO); }, Autosaver::Found::UNUSABLE, "autosave.info"},
        {"cut blocks", [&] { fs::resize_file(autosave() / "changes-1.blocks", 1000); }, Autosaver::Found::UNUSABLE, "changes-1.blocks"},
        {"missing blocks", [&] { fs::remove(autosave() / "changes-1.blocks"); }, Autosaver::Found::UNUSABLE, "changes-1.blocks is missing"},
        {"not blocks", [&] { garble(0, 'X'); }, Autosaver::Found::UNUSABLE, "not a file of changed blocks"},
        {"a block off the world", [&] { garble(24 + 4 + 3, '\x7f'); }, Autosaver::Found::UNUSABLE, "outside its world"},
        {"not a scene", [&] {
             std::string xml = readFile(autosave() / "scene-1.xml");
             std::fill(xml.begin(), xml.end(), 'x');
             writeFile(autosave() / "scene-1.xml", xml);
         }, Autosaver::Found::UNUSABLE, "scene-1.xml"},
        {"Media/ newer", [&] {
             fs::last_write_time(media() / "scene.xml", fs::last_write_time(autosave() / Autosaver::INFO) + std::chrono::seconds(5));
         }, Autosaver::Found::OLDER, "scene.xml"},
        // Another heightmap put in Media/ with an old time: the blocks belong to the earlier one.
        {"Media/ heightmap replaced", [&] {
             writeFile(media() / "mapa.bin", readFile(media() / "mapa.bin"));
             fs::last_write_time(media() / "mapa.bin", mapaTime - std::chrono::seconds(60));
         }, Autosaver::Found::OLDER, "mapa.bin changed"},
        {"killed between the two renames", [&] { fs::rename(autosave(), media() / ".autosave-old"); },
         Autosaver::Found::OFFERED, ""},
        {"killed while writing the next one", [&] {
             fs::create_directory(media() / ".autosave-new");
             writeFile(media() / ".autosave-new" / "mapa.bin", "half");
         }, Autosaver::Found::OFFERED, ""},
        {"killed while adding to it", [&] {
             writeFile(autosave() / "changes-2.blocks", "half");
             writeFile(autosave() / "scene-2.xml.tmp-abcdef", "<sce");
         }, Autosaver::Found::OFFERED, ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(autosave());
        fs::copy(good, autosave(), fs::copy_options::recursive);
        fs::last_write_time(media() / "scene.xml", fs::last_write_time(autosave() / Autosaver::INFO) - std::chrono::seconds(5));
        fs::last_write_time(media() / "mapa.bin", mapaTime);
        c.damage();
        Autosaver startup(Autosaver::mediaFolder(), 120);
        const Autosaver::Found found = startup.inspect();
        EXPECT_EQ(found.state, c.expected) << c.name << ": " << found.reason;
        EXPECT_NE(found.reason.find(c.reason), std::string::npos) << c.name << ": " << found.reason;
        EXPECT_TRUE(fs::exists(autosave())) << c.name << ": nothing is removed without the user";
        EXPECT_FALSE(fs::exists(media() / ".autosave-new")) << c.name;
        EXPECT_FALSE(fs::exists(media() / ".autosave-old")) << c.name;
        if (found.state == Autosaver::Found::OFFERED) {
            EXPECT_TRUE(autosaveFiles(autosave()) == autosaveFiles(good)) << c.name << ": what a kill left beside it goes";
        }
    }
    fs::last_write_time(media() / "mapa.bin", mapaTime);
}

TEST_F(AutosaveTest, TheRecoverWindowsAnswersRecoverTheWorldOrDiscardTheAutosave)
{
    stroke();
    const auto stroked = memoryHeights();
    ASSERT_TRUE(autosaver().writeNow());
    history().undo();
    ASSERT_NE(memoryHeights(), stroked);

    Gui::RecoverWindow& window = *app_->mRecover;
    auto answerBy = [&](const char* button) {
        window.ask(std::time(nullptr) - 300, std::time(nullptr));
        app_->mRoot->renderOneFrame();
        EXPECT_TRUE(window.asking());
        EXPECT_NE(window.text().find("5 minutes ago"), std::string::npos) << window.text();
        clickWidget(button);
        EXPECT_FALSE(window.asking());
        return window.answer();
    };

    ASSERT_EQ(answerBy("recover/recover"), Gui::RecoverWindow::RECOVER);
    Autosaver recovered(Autosaver::mediaFolder(), 120);
    ASSERT_EQ(recovered.inspect().state, Autosaver::Found::OFFERED);
    recovered.chooseRecover();
    recovered.recoverWorld(app_->mWorld);
    EXPECT_EQ(memoryHeights(), stroked) << "the autosave's heights replace those of Media/";
    recovered.attach(app_->mWorld, data()->scSaver, data()->history);
    EXPECT_TRUE(history().unsaved()) << "a recovered world is unsaved until the user saves it";

    ASSERT_EQ(answerBy("recover/discard"), Gui::RecoverWindow::DISCARD);
    Autosaver discarded(Autosaver::mediaFolder(), 120);
    ASSERT_EQ(discarded.inspect().state, Autosaver::Found::OFFERED);
    discarded.discard();
    EXPECT_FALSE(fs::exists(autosave()));
    EXPECT_EQ(discarded.inspect().state, Autosaver::Found::NONE);
}

TEST_F(AutosaveTest, FullDiskLeavesEveryEarlierFileWholeAndSaysSo)
{
    stroke();
    ASSERT_TRUE(autosaver().writeNow());
    save();
    stroke(650, 470);
    ASSERT_TRUE(autosaver().writeNow());
    const auto media0 = mediaFiles();
    std::map<std::string, std::string> backups;
    for (const char* name : WORLD_FILES)
        backups[name] = readFile(media() / (std::string(name) + ".bak"));
    const auto autosaved = autosaveFiles(autosave());
    stroke(610, 455);
    const auto edited = memoryHeights();

    {
        FileSizeLimit limit(100);
        // The autosave: reported once in the corner, the previous autosave whole.
        EXPECT_FALSE(autosaver().writeNow());
        EXPECT_FALSE(autosaver().writeNow());
        EXPECT_TRUE(app_->mRecover->noticeShown());
        EXPECT_NE(app_->mRecover->noticeText().find("changes-1.blocks"), std::string::npos) << app_->mRecover->noticeText();
        EXPECT_NE(autosaver().lastFailure().find("File too large"), std::string::npos) << autosaver().lastFailure();
        // The save: every file named with its reason, nothing replaced.
        save();
    }
    const std::string report = saveText;
    EXPECT_EQ(saveCaption, "Save failed");
    for (const char* name : WORLD_FILES) {
        EXPECT_NE(report.find(name), std::string::npos) << report;
        EXPECT_EQ(readFile(media() / (std::string(name) + ".bak")), backups[name]) << name;
    }
    EXPECT_NE(report.find("File too large"), std::string::npos) << report;
    EXPECT_TRUE(autosaveFiles(autosave()) == autosaved) << "the previous autosave is whole";
    EXPECT_EQ(mediaFiles(), media0);
    EXPECT_EQ(memoryHeights(), edited) << "the edits stay in memory";
    EXPECT_TRUE(history().unsaved());
    EXPECT_TRUE(fs::exists(autosave())) << "a failed save keeps the autosave";
    for (const auto& entry : fs::directory_iterator(media()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();

    // Room again: both go through, and the notice goes away.
    EXPECT_TRUE(autosaver().writeNow());
    EXPECT_FALSE(app_->mRecover->noticeShown());
    save();
    EXPECT_EQ(saveCaption, "Saved");
    EXPECT_FALSE(fs::exists(autosave()));
}

} // namespace
