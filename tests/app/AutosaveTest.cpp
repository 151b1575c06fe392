// Autosave, recovery, backups and full disks through the real editor in a working folder made
// as ./run makes one: the autosave follows the interval and the unsaved edits, its files are
// whole and load, quitting keeps the edits, a save replaces the autosave and keeps backups, the
// start-up check tells whole autosaves from broken ones, the recover window's answers, and
// writes that hit a file-size limit leave every earlier file whole and say so.
#include "ViewFixture.h"

#include "Autosaver.h"
#include "DotSceneSaver.h"
#include "EditHistory.h"
#include "Interface.h"
#include "LayersTextures.h"
#include "RecoverWindow.h"
#include "Stronicowanie.h"
#include "Terrain.h"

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

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files may not grow past `bytes` while it lives (writes beyond fail with EFBIG, as on a full
// disk, instead of the process being killed).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_;
    void (*previousHandler_)(int);
};

const char* const WORLD_FILES[] = {"mapa.bin", "terrain.png", "scene.xml"};

class AutosaveTest : public ViewedApp {
protected:
    fs::path media() { return fs::path(folder_->path()) / "Media"; }
    fs::path autosave() { return media() / ".autosave"; }
    Autosaver& autosaver() { return *app_->mAutosaver; }
    EditHistory& history() { return *data()->history; }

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
        const std::uint64_t before = history().revision();
        click(x, y, OIS::MB_Left);
        ASSERT_EQ(history().revision(), before + 1) << "the stroke at " << x << ", " << y << " missed the ground";
    }

    // "Save map and scene", its window then closed so that it does not cover the view.
    void save()
    {
        app_->inter->tb1SaveToFile(nullptr);
        saveCaption = app_->mGUI->findWidget<MyGUI::Window>("w2")->getCaption().asUTF8();
        saveText = app_->mGUI->findWidget<MyGUI::TextBox>("w2/text")->getCaption().asUTF8();
        app_->inter->tb1OknoZamknij(nullptr);
    }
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
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(app_->frameRenderingQueued(frame(seconds)));
        autosaver().finish();
    }

    std::vector<short> memoryHeights()
    {
        Terrain* t = app_->st->getTerrainPtr();
        return std::vector<short>(t->terrain, t->terrain + t->w * t->h);
    }

    // The autosave's files hold the world in memory: the same heights and layer pixels, and a
    // scene document with every group of the scene.
    void expectAutosaveHolds(const std::vector<short>& heights)
    {
        const std::string bytes = readFile(autosave() / "mapa.bin");
        ASSERT_EQ(bytes.size(), heights.size() * 2);
        EXPECT_TRUE(std::equal(heights.begin(), heights.end(), reinterpret_cast<const short*>(bytes.data())));
        LayersTextures layers("terrain.png", 1, 1);
        layers.load(readFile(autosave() / "terrain.png"));
        const Ogre::Image& map = app_->st->getLayersTexturesPtr()->map;
        ASSERT_EQ(layers.map.getSize(), map.getSize());
        EXPECT_EQ(std::memcmp(layers.map.getData(), map.getData(), map.getSize()), 0);
        EXPECT_EQ(readFile(autosave() / "scene.xml"), data()->scSaver->sceneToXML());
        EXPECT_TRUE(fs::exists(autosave() / Autosaver::INFO));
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

TEST_F(AutosaveTest, QuittingWithEditsLeavesAnAutosaveAndWithoutEditsNone)
{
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
    EXPECT_EQ(readFile(fallback / "mapa.bin").size(), heights.size() * 2);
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
    std::map<std::string, ino_t> firstInodes;
    for (const char* name : WORLD_FILES) {
        struct stat info;
        ASSERT_EQ(::stat((media() / name).c_str(), &info), 0);
        firstInodes[name] = info.st_ino;
    }
    stroke();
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
    const std::vector<Case> cases = {
        {"whole", [] {}, Autosaver::Found::OFFERED, ""},
        {"never finished", [&] { fs::remove(autosave() / Autosaver::INFO); }, Autosaver::Found::UNUSABLE, "autosave.info"},
        {"cut heightmap", [&] { fs::resize_file(autosave() / "mapa.bin", 1000); }, Autosaver::Found::UNUSABLE, "mapa.bin"},
        {"missing layers", [&] { fs::remove(autosave() / "terrain.png"); }, Autosaver::Found::UNUSABLE, "terrain.png"},
        {"garbled layers", [&] {
             std::string png = readFile(autosave() / "terrain.png");
             for (size_t i = 100; i < png.size(); i += 7)
                 png[i] = char(png[i] ^ 0x5a);
             writeFile(autosave() / "terrain.png", png);
         }, Autosaver::Found::UNUSABLE, "terrain.png"},
        {"not a scene", [&] {
             std::string xml = readFile(autosave() / "scene.xml");
             std::fill(xml.begin(), xml.end(), 'x');
             writeFile(autosave() / "scene.xml", xml);
         }, Autosaver::Found::UNUSABLE, "scene.xml"},
        {"Media/ newer", [&] {
             fs::last_write_time(media() / "scene.xml", fs::last_write_time(autosave() / Autosaver::INFO) + std::chrono::seconds(5));
         }, Autosaver::Found::OLDER, "scene.xml"},
        {"killed between the two renames", [&] { fs::rename(autosave(), media() / ".autosave-old"); },
         Autosaver::Found::OFFERED, ""},
        {"killed while writing the next one", [&] {
             fs::create_directory(media() / ".autosave-new");
             writeFile(media() / ".autosave-new" / "mapa.bin", "half");
         }, Autosaver::Found::OFFERED, ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(autosave());
        fs::copy(good, autosave(), fs::copy_options::recursive);
        fs::last_write_time(media() / "scene.xml", fs::last_write_time(autosave() / Autosaver::INFO) - std::chrono::seconds(5));
        c.damage();
        Autosaver startup(Autosaver::mediaFolder(), 120);
        const Autosaver::Found found = startup.inspect();
        EXPECT_EQ(found.state, c.expected) << c.name << ": " << found.reason;
        EXPECT_NE(found.reason.find(c.reason), std::string::npos) << c.name << ": " << found.reason;
        EXPECT_TRUE(fs::exists(autosave())) << c.name << ": nothing is removed without the user";
        EXPECT_FALSE(fs::exists(media() / ".autosave-new")) << c.name;
        EXPECT_FALSE(fs::exists(media() / ".autosave-old")) << c.name;
    }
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
    std::map<std::string, std::string> backups, autosaved;
    for (const char* name : WORLD_FILES) {
        backups[name] = readFile(media() / (std::string(name) + ".bak"));
        autosaved[name] = readFile(autosave() / name);
    }
    stroke(610, 455);
    const auto edited = memoryHeights();

    {
        FileSizeLimit limit(100);
        // The autosave: reported once in the corner, the previous autosave whole.
        EXPECT_FALSE(autosaver().writeNow());
        EXPECT_FALSE(autosaver().writeNow());
        EXPECT_TRUE(app_->mRecover->noticeShown());
        EXPECT_NE(app_->mRecover->noticeText().find("mapa.bin"), std::string::npos) << app_->mRecover->noticeText();
        EXPECT_NE(autosaver().lastFailure().find("File too large"), std::string::npos) << autosaver().lastFailure();
        // The save: every file named with its reason, nothing replaced.
        save();
    }
    const std::string report = saveText;
    EXPECT_EQ(saveCaption, "Save failed");
    for (const char* name : WORLD_FILES) {
        EXPECT_NE(report.find(name), std::string::npos) << report;
        EXPECT_EQ(readFile(autosave() / name), autosaved[name]) << name;
        EXPECT_EQ(readFile(media() / (std::string(name) + ".bak")), backups[name]) << name;
    }
    EXPECT_NE(report.find("File too large"), std::string::npos) << report;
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
