#include "BaseApplication.h"

#include "Autosaver.h"
#include "BrushTool.h"
#include "DataConnector.h"
#include "DesktopMouse.h"
#include "DesktopMouseFactory.h"
#include "DotSceneLoader.h"
#include "DotSceneSaver.h"
#include "EditorSettings.h"
#include "EditHistory.h"
#include "FrameTriangles.h"
#include "GroundFollower.h"
#include "GroundSurface.h"
#include "Horizon.h"
#include "InfoWindow.h"
#include "InstanceBatches.h"
#include "InstanceFile.h"
#include "InstanceObstacles.h"
#include "InstanceTemplates.h"
#include "Interface.h"
#include "LoadScreen.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"
#include "ObjectTool.h"
#include "Player.h"
#include "RecoverWindow.h"
#include "ScatterBrush.h"
#include "ScatterPanel.h"
#include "SdkCameraMan.h"
#include "Stronicowanie.h"
#include "ViewReach.h"
#include "WindowTitle.h"
#include "WorldFolders.h"
#include "WorldMenu.h"
#include "RecentWorlds.h"
#include "ViewportCamera.h"
#include "World.h"
#include "WorldFile.h"
#include "WorldSave.h"

#include <Bites/OgreBitesConfigDialog.h>
#include <MyGUI.h>
#include <MyGUI_OgrePlatform.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace Ogre {

namespace {

void logProgress(const String& message) { LogManager::getSingleton().logMessage(message); }

// Where the player starts; the first pages are built around it.
const Vector3 PLAYER_START(100, 0, 350);

} // namespace

BaseApplication::BaseApplication()
    : mWindow(nullptr), mCameraMan(nullptr), mInputManager(nullptr), mMouse(nullptr),
      mKeyboard(nullptr), bigPlain(nullptr), st(nullptr), mShutDown(false), mGUI(nullptr),
      mPlatform(nullptr), mRoot(nullptr), oldTime(0), inter(nullptr), player(nullptr),
      load(nullptr), mAutosaver(nullptr), mRecover(nullptr), mBrush(nullptr), mObjects(nullptr), mViewport(nullptr),
      mReach(nullptr),
      mMouseFactory(nullptr), mWorld(nullptr), mWorldSave(nullptr), mQuitAnyway(false)
{
}

BaseApplication::~BaseApplication()
{
    // The page builder's thread ends with the editor.
    if (st)
        st->stopBuilds();
    if (mFollower) {
        mWorld->removeListener(mFollower);
        if (getDataConnector()->follower == mFollower)
            getDataConnector()->follower = nullptr;
        delete mFollower;
        mFollower = nullptr;
    }
    delete mBrush;
    delete mObjects;
    delete mScatter;
    if (getDataConnector()->obstacles == mObstacles)
        getDataConnector()->obstacles = nullptr;
    delete mObstacles;
    delete mSurface;
    delete mViewport;
    delete mReach;
    // The page manager outlives the horizon; its hook must not reach it.
    if (st)
        st->onPagesChanged = nullptr;
    delete mHorizon;
    // Its builder's thread ends here, before the page manager and the world.
    delete mInstanceBatches;
    mInstanceBatches = nullptr;
    delete mWorldSave;
    delete mAutosaver;
    delete mRecover;
    delete mTitle;
    delete mWorldMenu;
    delete mCameraMan;
    mCameraMan = nullptr;
    if (mGUI) {
        mGUI->shutdown();
        delete mGUI;
        mGUI = nullptr;
    }
    if (mPlatform) {
        mPlatform->shutdown();
        delete mPlatform;
        mPlatform = nullptr;
    }
    if (mWindow) {
        OgreBites::WindowEventUtilities::removeWindowEventListener(mWindow, this);
        OgreBites::WindowEventUtilities::_removeRenderWindow(mWindow);
        windowClosed(mWindow);
    }
    delete mRoot;
}

void BaseApplication::go()
{
    mResourcesCfg = mFolders.resourcesFile();
    mPluginsCfg = mFolders.pluginsFile();
    if (!setup())
        return;
    mRoot->startRendering();
    keepSettings();
    destroyScene();
}

bool BaseApplication::setup()
{
    mRoot = new Root(mPluginsCfg, mFolders.renderSettingsFile(), mFolders.engineLog());
    setupResources();
    if (!configure())
        return false;
    chooseSceneManager();
    createCamera();
    createViewports();
    loadResources();
    createScene();
    createMyGUI();
    // A save that a kill interrupted between its files is completed before anything is read.
    mInterruptedSave = WorldSave::finishInterrupted();
    // An autosave of unsaved edits is offered before the world is loaded.
    mSettings = EditorSettings::load(mFolders.editorSettingsFile());
    mAutosaver = Autosaver::fromSettings(mFolders.editorSettingsFile());
    mRecover = new ::Gui::RecoverWindow(mGUI);
    if (!mRecover->offer(*mAutosaver, mRoot, mWindow, mMouse, mKeyboard))
        return false;
    createGameMap();
    createFrameListener();
    return true;
}

bool BaseApplication::configure()
{
    // Without a render system the dialog would offer nothing to choose and the editor end in silence.
    if (mRoot->getAvailableRenderers().empty())
        OGRE_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR,
                    "No render system could be loaded: " + mPluginsCfg +
                        " names none that loads (the editor needs RenderSystem_GL, the OpenGL one); Ogre.log says why",
                    "BaseApplication::configure");
    // The dialog comes on a first start (no choice saved in ogre.cfg yet) and when asked for.
    if (mAskRenderSettings || !mRoot->restoreConfig()) {
        if (!mRoot->getRenderSystem())
            chooseDefaultRenderSettings();
        if (!mRoot->showConfigDialog(OgreBites::getNativeConfigDialog()))
            return false;
    }
    mWindow = mRoot->initialise(true, "OGRE Render Window", "");
    // The engine's name for the window stays; the desktop shows the world's.
    mTitle = new WindowTitle(mWindow);
    mTitle->show(mFolders.worldName(), false);
    return true;
}

void BaseApplication::chooseDefaultRenderSettings()
{
    RenderSystem* rs = mRoot->getRenderSystemByName("OpenGL Rendering Subsystem");
    if (!rs)
        rs = mRoot->getAvailableRenderers().front();
    mRoot->setRenderSystem(rs);
    // A window of the desktop, 1024 x 768 (a window may take any size, whatever modes the
    // display lists for full screen).
    for (const auto& option : {std::make_pair("Full Screen", "No"), std::make_pair("Video Mode", "1024 x  768"),
                               std::make_pair("VSync", "No")}) {
        if (rs->getConfigOptions().count(option.first))
            rs->setConfigOption(option.first, option.second);
    }
}

void BaseApplication::chooseSceneManager()
{
    logProgress("*** CHOICE SCENEMANAGER ***");
    // The ray caster finds the scene manager by this instance name.
    mSceneMgr = mRoot->createSceneManager(DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "test");
}

void BaseApplication::createCamera()
{
    logProgress("*** CREATE CMERA ***");
    mCamera = mSceneMgr->createCamera("FirstCamera");
    mCamera->setPosition(Vector3(500, 500, 500));
    mCamera->lookAt(Vector3(0, 0, 0));
    mCamera->setNearClipDistance(25);
    // Until the first frame sets it from the view (ViewReach).
    mCamera->setFarClipDistance(ViewReach::LEAST_FAR);
    mCameraMan = new OgreBites::SdkCameraMan(mCamera);
    mViewport = new ViewportCamera(mCamera, mCameraMan);
}

void BaseApplication::createViewports()
{
    logProgress("*** CREATE VIEWPORT ***");
    Viewport* vp = mWindow->addViewport(mCamera, 0, 0, 0, 1, 1);
    addBlurCompositor(vp);
    vp->setBackgroundColour(ColourValue(0, 0, 0, 1));
    mCamera->setAspectRatio(Real(vp->getActualWidth()) / Real(vp->getActualHeight()));
}

void BaseApplication::addBlurCompositor(Viewport* vp)
{
    auto& compositors = CompositorManager::getSingleton();
    if (compositors.hasCompositorChain(vp) &&
        compositors.getCompositorChain(vp)->getCompositorPosition("blur") != CompositorChain::NPOS)
        return;
    if (compositors.addCompositor(vp, "blur", -1))
        compositors.setCompositorEnabled(vp, "blur", true);
}

void BaseApplication::setupResources()
{
    ConfigFile cf;
    cf.load(mResourcesCfg, "\t:=", true);
    auto& groups = ResourceGroupManager::getSingleton();
    for (const auto& section : cf.getSettingsBySection()) {
        for (const auto& setting : section.second)
            groups.addResourceLocation(setting.second, setting.first, section.first, false, false);
    }
}

void BaseApplication::createScene()
{
    DataConnector* data = getDataConnector();
    data->mSceneMgr = mSceneMgr;
    data->mCamera = mCamera;
    mSceneMgr->setShadowTechnique(SHADOWTYPE_TEXTURE_MODULATIVE);
    mSceneMgr->setShadowColour(ColourValue(0.5, 0.5, 0.5, 1));
    mSceneMgr->setShadowTextureSize(2048);
    mSceneMgr->setShadowTextureCount(1);
    mSceneMgr->setShadowTextureSelfShadow(false);
    mSceneMgr->setAmbientLight(ColourValue(0.3, 0.3, 0.3, 1));
}

void BaseApplication::createResourceListener() {}

void BaseApplication::loadResources()
{
    logProgress("*** LOAD RESORCES ***");
    ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    TextureManager::getSingleton().setDefaultNumMipmaps(5);
    // The compositor script is only known once the groups are initialised here.
    addBlurCompositor(mWindow->getViewport(0));
}

void BaseApplication::destroyScene() {}

void BaseApplication::createMyGUI()
{
    logProgress("*** Initializing GUI ***");

    unsigned long windowHandle = 0;
    mWindow->getCustomAttribute("WINDOW", &windowHandle);
    // The mouse and keyboard stay the desktop's: nothing is grabbed, the key repeat of the whole
    // display is left on, and the mouse is the desktop mouse, which reads the pointer where it is.
    OIS::ParamList params;
    params.insert(std::make_pair(std::string("WINDOW"), std::to_string(windowHandle)));
    params.insert(std::make_pair(std::string("x11_keyboard_grab"), std::string("false")));
    params.insert(std::make_pair(std::string("x11_mouse_grab"), std::string("false")));
    params.insert(std::make_pair(std::string("XAutoRepeatOn"), std::string("true")));
    mInputManager = OIS::InputManager::createInputSystem(params);
    mMouseFactory = new DesktopMouseFactory(windowHandle);
    mInputManager->addFactoryCreator(mMouseFactory);
    mKeyboard = static_cast<OIS::Keyboard*>(mInputManager->createInputObject(OIS::OISKeyboard, true));
    mMouse = static_cast<OIS::Mouse*>(mInputManager->createInputObject(OIS::OISMouse, true, DesktopMouse::VENDOR));
    mMouse->setEventCallback(this);
    mKeyboard->setEventCallback(this);

    windowResized(mWindow);
    // The message pump only looks at windows it was told about.
    OgreBites::WindowEventUtilities::_addRenderWindow(mWindow);
    OgreBites::WindowEventUtilities::addWindowEventListener(mWindow, this);

    // MyGUI only logs a missing core file and then runs without skins; refuse to start instead.
    if (!ResourceGroupManager::getSingleton().resourceExists("General", "MyGUI_Core.xml"))
        OGRE_EXCEPT(Exception::ERR_FILE_NOT_FOUND,
                    "Cannot locate the GUI configuration 'MyGUI_Core.xml' in resource group 'General'",
                    "BaseApplication::createMyGUI");
    mPlatform = new MyGUI::OgrePlatform();
    mPlatform->initialise(mWindow, mSceneMgr, "General", mFolders.guiLog());
    mGUI = new MyGUI::Gui();
    mGUI->initialise("MyGUI_Core.xml");

    load = new LoadScreen(mGUI);
    MyGUI::LayerManager::getInstance().resizeView(MyGUI::RenderManager::getInstance().getViewSize());
    load->show();
    mRoot->renderOneFrame();
    mWindow->update(true);
}

void BaseApplication::createGameMap()
{
    bigPlain = mSceneMgr->getRootSceneNode()->createChildSceneNode("Kafle", Vector3::ZERO, Quaternion::IDENTITY);

    // The world's data, then the pages made from it. Reading the files is the part that grows
    // with the world: the load screen says what it reads.
    std::uintmax_t bytes = 0;
    for (const char* name : {"mapa.bin", "terrain.png", World::MORE_LAYERS_FILE}) {
        std::error_code missing;
        const std::uintmax_t size = std::filesystem::file_size(WorldFile::locate(name, "General"), missing);
        bytes += missing ? 0 : size;
    }
    const std::string reading = "Reading the world " + mFolders.worldName() + ": its heightmap and layer images (" +
                                StringConverter::toString(Real(bytes) / (1024 * 1024), 3) + " MiB)...";
    load->say(reading, mRoot);
    mWorld = new World();
    // The share read shows on the load screen, at most four times a second (a small world is
    // read before the first).
    auto lastShown = std::chrono::steady_clock::now();
    mWorld->load("mapa.bin", "terrain.png", World::MORE_LAYERS_FILE, [&](float share) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown < std::chrono::milliseconds(250) || share >= 1)
            return;
        lastShown = now;
        load->say(reading + " " + std::to_string(int(share * 100)) + " %", mRoot);
    });
    mWorld->loadGroundLayers(WorldSave::folder() + "/" + GroundLayers::FILE_NAME);
    // A damaged instance file is said at start; the rest of the world opens without instances.
    mWorld->loadInstances(WorldSave::folder() + "/" + InstanceFile::FILE_NAME);
    if (!mWorld->instancesProblem().empty())
        mStartNotices.push_back({"Instance file damaged", mWorld->instancesProblem() +
                                                              "\nThe world opens without its scattered instances.\n"
                                                              "Saving keeps the damaged file aside."});
    if (mAutosaver && mAutosaver->recovering()) {
        load->say("Recovering the autosave's edits...", mRoot);
        mAutosaver->recoverWorld(mWorld);
    }
    load->say("Building the ground around the start...", mRoot);
    st = new Stronicowanie(bigPlain, mWorld);
    st->setAmbient(mSceneMgr->getAmbientLight());
    st->creat3dPointer();
    getDataConnector()->ground = st;
    getDataConnector()->history = new EditHistory();

    // The world's objects, lights and ambient colour; a bad scene file is logged, never fatal.
    load->say("Reading the scene...", mRoot);
    DotSceneLoader* loader = new DotSceneLoader();
    const bool recovered = mAutosaver && mAutosaver->recoverScene(loader, mSceneMgr);
    if (!recovered)
        loader->parseDotScene(WorldSave::SCENE_FILE, "General", mSceneMgr, nullptr, "");
    getDataConnector()->scLoader = loader;
    getDataConnector()->scSaver = new DotSceneSaver(mSceneMgr);
    mWorldSave = new WorldSave(mWorld, getDataConnector()->scSaver);
    // A scene file read only in part is said at start and kept aside by the first save.
    if (!recovered && loader->lastReport().readInPart()) {
        const std::string path = WorldFile::locate(WorldSave::SCENE_FILE, "General");
        mWorldSave->readInPart(WorldSave::SCENE_FILE);
        mStartNotices.push_back({"Scene file damaged", loader->lastReport().summary(path) +
                                                           "\nSaving keeps the damaged file aside and\nits backup as the last good save."});
    }
    if (mAutosaver)
        mAutosaver->attach(mWorld, getDataConnector()->scSaver, getDataConnector()->history);
    // From here on the objects standing on the ground go up and down with it.
    mFollower = new GroundFollower(mSceneMgr, mWorld);
    mWorld->addListener(mFollower);
    getDataConnector()->follower = mFollower;
    mReach = new ViewReach(mSceneMgr, mCamera, st);
    mReach->takeScene();

    // The player, the camera behind it, and the first disc of pages around it.
    player = new Player(bigPlain);
    player->preparePlayerNode();
    player->setStartPosition(PLAYER_START);
    st->dodajStrone(player->getPlayerPosition());
    // The start disc is built whole; from then on pages' meshes are worked out on the builder's thread.
    st->setBackgroundBuilds(true);
    player->standOnGround();
    // The coarse ground beyond the pages, out to the view distance; its hole follows the pages.
    // Built under "Building the ground": a few milliseconds to a tenth of a second.
    if (mSettings.viewDistance > 0) {
        mHorizon = new Horizon(bigPlain, mWorld, &st->groundTextures(), Real(mSettings.viewDistance));
        mHorizon->setAmbient(st->getAmbient());
        mHorizon->followPages(*st);
        mHorizon->finish(player->getPlayerPosition());
        mReach->setHorizon(mHorizon);
    }
    // The scattered instances out to the instance distance, drawn in batches per cell; the
    // templates are the world's own list or the editor's.
    const InstanceTemplates templates = InstanceTemplates::load(WorldSave::folder() + "/" + InstanceTemplates::FILE_NAME);
    if (mSettings.instanceDistance > 0) {
        mInstanceBatches = new InstanceBatches(bigPlain, &mWorld->instances(), templates,
                                               Real(mSettings.instanceDistance));
        mInstanceBatches->finish(player->getPlayerPosition());
    }
    // What the layer file or the layers' images held that could not be used is said at start.
    const std::string groundProblems = st->groundProblems();
    if (!groundProblems.empty())
        mStartNotices.push_back({"Ground layers", groundProblems});
    mBrush = new BrushTool(mCamera, mSceneMgr, bigPlain, st);
    mObjects = new ObjectTool(mCamera, mSceneMgr, st, mKeyboard);
    {
        mSurface = new GroundSurface(mWorld->terrain());
        mScatter = new ScatterBrush(&mWorld->instances(), mSurface, templates, getDataConnector()->history);
        mScatter->setView(mCamera, mSceneMgr, bigPlain, st, mKeyboard);
        mObstacles = new InstanceObstacles(mWorld->instances(), templates);
        getDataConnector()->obstacles = mObstacles;
    }
    mObjects->onOpenWindow = [this](MyMovableObject* selected) {
        ::Gui::InfoWindow* window = inter->selectWindow(selected);
        window->setObject(selected);
        window->showWindow();
    };
    Real minX, maxX, minZ, maxZ;
    st->mapExtent(minX, maxX, minZ, maxZ);
    mViewport->setMap(
        minX, maxX, minZ, maxZ, [this](Real x, Real z, Real& y) { return st->groundHeight(x, z, y); },
        [this](int x, int y, Vector3& hit) {
            OIS::MouseState state = mMouse->getMouseState();
            state.X.abs = x;
            state.Y.abs = y;
            return getMouseHitPointGround(OIS::MouseEvent(mMouse, state), hit);
        });
}

void BaseApplication::createFrameListener()
{
    MyGUI::PointerManager::getInstance().setVisible(true);
    auto& layouts = MyGUI::LayoutManager::getInstance();
    layouts.loadLayout("main.layout");
    layouts.loadLayout("menubar.layout");
    layouts.loadLayout("objectinfo.layout");
    layouts.loadLayout("lightinfo.layout");

    inter = new ::Gui::Interface(mGUI);
    inter->setStronicowanie(st);
    inter->setWindowWidth(mWindow->getWidth());
    inter->setPlayer(player);
    inter->setHistory();
    inter->setBrushTool(mBrush);
    {
        std::vector<std::string> names;
        for (const InstanceTemplates::Template& t : mScatter->getTemplates().list())
            names.push_back(t.name);
        inter->scatter->onChange = [this](const ScatterSettings& settings) { mScatter->setSettings(settings); };
        inter->scatter->setTemplates(names);
    }
    inter->setWorldSave(mWorldSave);
    inter->clickMenu(mGUI->findWidget<MyGUI::Button>("button4"));
    ::Gui::WorldMenu::Actions worlds;
    worlds.unsaved = [this] { return getDataConnector()->history->unsaved(); };
    worlds.save = [this] {
        inter->tb1SaveToFile(nullptr);
        return !getDataConnector()->history->unsaved();
    };
    // Discarded edits leave no autosave behind to be offered again.
    worlds.discard = [this] {
        if (mAutosaver)
            mAutosaver->savedByUser();
    };
    worlds.open = [this](const std::string& folder) { goToWorld(folder); };
    worlds.saveAs = [this](const std::string& folder) { return saveWorldAs(folder); };
    worlds.make = [](const ::Gui::NewWorldWindow::Request& r) {
        return WorldFolders::make(WorldFolders::toolPath(), r.folder, r.width, r.height, r.ground);
    };
    worlds.recent = [] { return RecentWorlds::load(RecentWorlds::userFile()); };
    mWorldMenu = new ::Gui::WorldMenu(mGUI, inter->question, worlds, mFolders.world);
    // The title's '*' follows every edit, undo, redo, save and recovery.
    EditHistory* history = getDataConnector()->history;
    std::function<void()> menuButtons = history->onChange;
    history->onChange = [this, menuButtons] {
        if (menuButtons)
            menuButtons();
        updateTitle();
    };
    updateTitle();
    if (mAutosaver) {
        inter->onSaveCopied = [this] { mAutosaver->saveCopied(); };
        inter->onSaved = [this] { mAutosaver->savedByUser(); };
        mRecover->follow(*mAutosaver);
        auto hideNotice = mAutosaver->onWritten;
        mAutosaver->onWritten = [this, hideNotice] {
            hideNotice();
            std::cout << "Autosaved" << std::endl;
            inter->showStatus("Autosaved");
        };
    }
    // An open property window follows its group's moves.
    mObjects->onMoved = [this] { inter->refreshWindows(); };
    inter->setGroundFollower(mFollower);
    mFollower->onMoved = [this] { inter->refreshObjectWindows(); };
    // The brush as it was when the editor last quit, and the camera the settings choose.
    inter->useBrushSettings(mSettings);
    mViewport->setStyle(mSettings.camera == EditorSettings::CLASSIC ? ViewportCamera::CLASSIC : ViewportCamera::VIEWPORT);
    mRecover->onQuitAnyway = [this] {
        mQuitAnyway = true;
        mShutDown = true;
    };

    load->hide();
    if (mInterruptedSave.interrupted) {
        std::string text = "The last save was interrupted between its files.";
        if (mInterruptedSave.problems.empty())
            text += "\nIt was completed now: the files in Media/\nare those of that save.";
        for (const std::string& problem : mInterruptedSave.problems)
            text += "\nIt cannot be completed: " + problem;
        mStartNotices.push_back({"Last save completed", text});
    }
    // One window says all of them, under the first one's caption.
    if (!mStartNotices.empty()) {
        std::string text;
        for (const auto& notice : mStartNotices)
            text += (text.empty() ? "" : "\n\n") + notice.second;
        inter->showMessage(mStartNotices.front().first, text);
    }
    // The GUI draws its pointer where the system pointer is from the first frame on, not at the
    // window's corner until the mouse moves.
    const OIS::MouseState& ms = mMouse->getMouseState();
    MyGUI::InputManager::getInstance().injectMouseMove(ms.X.abs, ms.Y.abs, ms.Z.abs);
    mRoot->addFrameListener(this);
}

void BaseApplication::windowResized(RenderWindow* rw)
{
    unsigned int width, height, depth;
    int left, top;
    rw->getMetrics(width, height, depth, left, top);
    if (mMouse) {
        const OIS::MouseState& ms = mMouse->getMouseState();
        ms.width = int(width);
        ms.height = int(height);
    }
    // The picture keeps its proportions at the new size.
    if (mCamera && height > 0)
        mCamera->setAspectRatio(Real(width) / Real(height));
    // MyGUI keeps the view size it read at start-up until told again.
    if (mPlatform)
        mPlatform->getRenderManagerPtr()->setRenderWindow(rw);
    // Labels at the right edge follow it.
    if (inter)
        inter->setWindowWidth(width);
}

void BaseApplication::goToWorld(const std::string& folder)
{
    // A world of a build keeps its render settings beside it: the next one starts with these.
    if (!mFolders.installed)
        WorldFolders::carrySettings(mFolders.world, folder);
    mNextWorld = folder;
    mQuitAnyway = true;
    mShutDown = true;
}

std::string BaseApplication::saveWorldAs(const std::string& folder)
{
    std::error_code error;
    const std::string target = std::filesystem::absolute(folder, error).lexically_normal().string();
    mObjects->endDrag();
    mBrush->endDrag();
    mScatter->endDrag();
    const std::string why = WorldFolders::saveAs(mFolders.world, target, !mFolders.installed, [this] {
        inter->tb1SaveToFile(nullptr);
        return !getDataConnector()->history->unsaved();
    });
    if (!why.empty())
        return why;
    logProgress("World: saved as " + target + "; the editor goes on there");
    mFolders.world = target;
    if (!mFolders.installed)
        mFolders.settings = target;
    mWorldMenu->setWorld(target);
    RecentWorlds::add(RecentWorlds::userFile(), target);
    updateTitle();
    inter->showStatus("Saved as " + target);
    return std::string();
}

void BaseApplication::updateTitle()
{
    const EditHistory* history = getDataConnector()->history;
    if (mTitle)
        mTitle->show(mFolders.worldName(), history && history->unsaved());
}

void BaseApplication::keepSettings()
{
    if (!inter)
        return;
    inter->keepBrushSettings(mSettings);
    std::string error;
    if (!EditorSettings::store(mFolders.editorSettingsFile(), mSettings, &error))
        logProgress("Settings: the brush could not be kept in " + mFolders.editorSettingsFile() + ": " + error);
}

void BaseApplication::windowClosed(RenderWindow* rw)
{
    if (rw != mWindow || !mInputManager)
        return;
    mInputManager->destroyInputObject(mMouse);
    mInputManager->destroyInputObject(mKeyboard);
    mInputManager->removeFactoryCreator(mMouseFactory);
    delete mMouseFactory;
    mMouseFactory = nullptr;
    OIS::InputManager::destroyInputSystem(mInputManager);
    mInputManager = nullptr;
    mMouse = nullptr;
    mKeyboard = nullptr;
}

bool BaseApplication::windowClosing(RenderWindow* rw) { return rw != mWindow || mayQuit(); }

bool BaseApplication::mayQuit()
{
    // Quitting asks nothing while the unsaved edits can be kept in the autosave. Where they went
    // instead of Media/, or why they could not be kept, also goes to standard error.
    if (mQuitAnyway || !mAutosaver)
        return true;
    const bool kept = mAutosaver->quit();
    if (!mAutosaver->lastFailure().empty())
        std::cerr << mAutosaver->lastFailure() << std::endl;
    if (!kept)
        mRecover->askQuit(mAutosaver->lastFailure());
    return kept;
}

String BaseApplication::statisticsText() const
{
    const RenderTarget::FrameStats& stats = mWindow->getStatistics();
    return "FPS: " + StringConverter::toString(stats.avgFPS) + " Tri: " +
           StringConverter::toString(FrameTriangles::count(mRoot->getRenderSystem()));
}

bool BaseApplication::frameRenderingQueued(const FrameEvent& evt)
{
    // X delivers close and resize requests only through the message pump.
    OgreBites::WindowEventUtilities::messagePump();
    if (mWindow->isClosed()) {
        if (mAutosaver && !mQuitAnyway)
            mAutosaver->quit();
        return false;
    }
    if (mShutDown) {
        mShutDown = false;
        if (mayQuit())
            return false;
    }

    // MyGUI 3.4 times its own frame events from its render callback; it needs no frame time here.
    mCameraMan->frameRenderingQueued(evt);
    if (getDataConnector()->freeMode > 1)
        mViewport->keepInBounds();
    {
        const Vector3 eye = mCamera->getPosition();
        Real ground = 0;
        st->groundHeight(eye.x, eye.z, ground);
        mReach->update(eye.y - ground);
    }

    mKeyboard->capture();
    mMouse->capture();

    // Paging and the coordinates label follow the player in walk mode and the camera in the
    // edit modes, where the label shows the 3D pointer's place.
    if (getDataConnector()->freeMode == 1) {
        st->dodajStrone(player->getPlayerPosition());
        inter->setCORD(player->getPlayerPosition());
    } else {
        st->dodajStrone(mCamera->getPosition());
        // The brush modes show where the next stroke goes, "Edit objects" the 3D pointer.
        Vector3 brushPoint;
        if ((getDataConnector()->freeMode == 2 || getDataConnector()->freeMode == 3) && mBrush->groundPoint(brushPoint))
            inter->setCORD(brushPoint);
        else if (scattering() && mScatter->groundPoint(brushPoint))
            inter->setCORD(brushPoint);
        else
            inter->setCORD(st->get3dPointer() ? st->get3dPointer()->getPosition() : mCamera->getPosition());
    }
    if (mHorizon)
        mHorizon->frame(getDataConnector()->freeMode == 1 ? player->getPlayerPosition() : mCamera->getPosition());
    if (mInstanceBatches)
        mInstanceBatches->frame(getDataConnector()->freeMode == 1 ? player->getPlayerPosition() : mCamera->getPosition());
    // The footprint shows only while the pointer is over the 3D view.
    const auto* desktopMouse = dynamic_cast<const DesktopMouse*>(mMouse);
    const bool pointerAway = desktopMouse && !desktopMouse->pointerInside();
    const bool overGui = MyGUI::InputManager::getInstance().getMouseFocusWidget() != nullptr;
    mBrush->updateFootprint(mMouse->getMouseState(), pointerAway || overGui);
    mScatter->updateFootprint(mMouse->getMouseState(), scattering() && !pointerAway && !overGui);

    if (oldTime > 2) {
        oldTime = 0;
        mLastStatistics = statisticsText();
        inter->setFPS(mLastStatistics);
    }
    oldTime += evt.timeSinceLastFrame;
    if (mAutosaver)
        mAutosaver->tick(evt.timeSinceLastFrame);
    return true;
}

bool BaseApplication::keyPressed(const OIS::KeyEvent& arg)
{
    auto& gui = MyGUI::InputManager::getInstance();
    const OIS::MouseState& ms = mMouse->getMouseState();
    if (gui.injectMouseMove(ms.X.abs, ms.Y.abs, ms.Z.abs))
        gui.injectKeyPress(MyGUI::KeyCode::Enum(arg.key), arg.text);
    // Keys typed into a text field are the field's, not the editor's.
    if (arg.key != OIS::KC_ESCAPE && gui.getKeyFocusWidget() &&
        gui.getKeyFocusWidget()->castType<MyGUI::EditBox>(false))
        return true;

    DataConnector* data = getDataConnector();
    mViewport->setWalking(data->freeMode == 1);
    if (data->freeMode > 1 && mViewport->keyPressed(arg.key, mObjects->selectionBox()))
        return true;
    switch (arg.key) {
    case OIS::KC_C:
        data->setMovNull();
        break;
    case OIS::KC_H: {
        for (const char* name : {"pop", "w1"}) {
            if (MyGUI::Widget* w = mGUI->findWidgetT(name, false))
                w->setVisible(!w->getVisible());
        }
        break;
    }
    case OIS::KC_I:
        // The selected object's own node goes to the 3D pointer.
        mObjects->moveToPointer();
        break;
    case OIS::KC_R: {
        PolygonMode next;
        switch (mCamera->getPolygonMode()) {
        case PM_SOLID: next = PM_WIREFRAME; break;
        case PM_WIREFRAME: next = PM_POINTS; break;
        default: next = PM_SOLID; break;
        }
        mCamera->setPolygonMode(next);
        break;
    }
    case OIS::KC_S:
        // Ctrl+S saves, as "Save map and scene" does; S alone moves the camera.
        if (mKeyboard->isKeyDown(OIS::KC_LCONTROL) || mKeyboard->isKeyDown(OIS::KC_RCONTROL)) {
            mObjects->endDrag();
            mBrush->endDrag();
            mScatter->endDrag();
            inter->startSave();
            return true;
        }
        break;
    case OIS::KC_SYSRQ:
        mWindow->writeContentsToTimestampedFile("screenshot", ".jpg");
        break;
    case OIS::KC_Z:
        // Ctrl+Z undoes, Ctrl+Shift+Z redoes.
        if (mKeyboard->isKeyDown(OIS::KC_LCONTROL) || mKeyboard->isKeyDown(OIS::KC_RCONTROL)) {
            // A drag in progress ends here: its group may leave the scene with the undo.
            mObjects->endDrag();
            mBrush->endDrag();
            mScatter->endDrag();
            if (mKeyboard->isKeyDown(OIS::KC_LSHIFT) || mKeyboard->isKeyDown(OIS::KC_RSHIFT))
                inter->redo();
            else
                inter->undo();
        }
        break;
    case OIS::KC_ESCAPE:
        // The open panel or property window closes first; with none open the editor quits.
        if (!inter->closeTopWindow())
            mShutDown = true;
        break;
    default:
        break;
    }

    if (data->freeMode > 1)
        mCameraMan->injectKeyDown(arg);
    return true;
}

bool BaseApplication::keyReleased(const OIS::KeyEvent& arg)
{
    auto& gui = MyGUI::InputManager::getInstance();
    gui.injectKeyRelease(MyGUI::KeyCode::Enum(arg.key));
    const OIS::MouseState& ms = mMouse->getMouseState();
    gui.injectMouseMove(ms.X.abs, ms.Y.abs, ms.Z.abs);
    // A key let go always stops its motion, also after a text field took its press.
    if (getDataConnector()->freeMode > 1)
        mCameraMan->injectKeyUp(arg);
    return true;
}

bool BaseApplication::mouseMoved(const OIS::MouseEvent& arg)
{
    const OIS::MouseState& ms = arg.state;
    DataConnector* data = getDataConnector();
    mViewport->setWalking(data->freeMode == 1);
    // The camera's own drags go on over the GUI; the GUI still draws its pointer.
    const bool overGui = MyGUI::InputManager::getInstance().injectMouseMove(ms.X.abs, ms.Y.abs, ms.Z.abs);
    if (overGui && !mViewport->looking() && !mViewport->panning()) {
        mViewport->pointerOverGui();
        return true;
    }

    const bool stillKeys = mKeyboard->isKeyDown(OIS::KC_LCONTROL) || mKeyboard->isKeyDown(OIS::KC_Y) ||
                           mKeyboard->isKeyDown(OIS::KC_X);
    // A brush drag or an object drag holds the view still until the button comes up.
    const bool brushHeld = mBrush->mouseMoved(arg) || (scattering() && mScatter->mouseMoved(arg));
    const bool objectHeld = data->freeMode == 4 && !scattering() && mObjects->mouseMoved(arg);
    mViewport->mouseMoved(arg, stillKeys, brushHeld || objectHeld || (data->freeMode == 4 && ms.buttonDown(OIS::MB_Left)));
    return !(data->freeMode == 4 && ms.buttonDown(OIS::MB_Left));
}

bool BaseApplication::mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    if (MyGUI::InputManager::getInstance().injectMousePress(arg.state.X.abs, arg.state.Y.abs,
                                                            MyGUI::MouseButton::Enum(id)))
        return true;
    DataConnector* data = getDataConnector();
    mViewport->setWalking(data->freeMode == 1);
    if (mViewport->mousePressed(arg, id))
        return true;
    mBrush->mousePressed(arg, id);
    if (scattering())
        mScatter->mousePressed(arg, id);
    else if (data->freeMode == 4)
        mObjects->mousePressed(arg, id);
    return true;
}

bool BaseApplication::mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    const OIS::MouseState& ms = arg.state;
    // The camera's drag, a brush drag and an object drag end wherever the button comes up.
    const bool cameraDrag = mViewport->mouseReleased(arg, id);
    const bool brushDragged = mBrush->mouseReleased(arg, id);
    const bool scatterDragged = mScatter->mouseReleased(arg, id);
    if (id == OIS::MB_Left)
        mObjects->endDrag();
    if (MyGUI::InputManager::getInstance().injectMouseRelease(ms.X.abs, ms.Y.abs, MyGUI::MouseButton::Enum(id)))
        return true;
    if (cameraDrag)
        return true;

    DataConnector* data = getDataConnector();
    if (data->freeMode == 1) {
        Vector3 target;
        if (id == OIS::MB_Left && getMouseHitPointGround(arg, target))
            player->moveToPoint(target);
    } else if (scattering()) {
        // One dab per click; a drag laid its dabs already.
        if (!scatterDragged)
            mScatter->mouseClicked(arg, id);
    } else if (data->freeMode == 4) {
        mObjects->click(arg, id);
    } else if (data->freeMode == 2 || data->freeMode == 3) {
        // One brush stroke per release where the ground is under the mouse (a drag laid its
        // strokes already): with the left button, or any button with the classic camera.
        Vector3 hit;
        const bool strokeButton = id == OIS::MB_Left || mViewport->getStyle() == ViewportCamera::CLASSIC;
        if (strokeButton && !brushDragged && getMouseHitPointGround(arg, hit))
            mBrush->stroke(hit);
    }
    return true;
}

bool BaseApplication::scattering()
{
    return getDataConnector()->freeMode == 4 && inter && inter->scatter->isOn();
}

} // namespace Ogre
