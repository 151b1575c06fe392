/*
 * Starts and stops OGRE for tests, either headless or with a GL window, and prepares disposable
 * working folders. Both fixtures create the log manager before the root, so the root uses it and
 * does not make its own. Teardown destroys the root first, while the logs and the headless buffer
 * manager are still alive. The scene, camera, window and viewport pointers belong to the engine
 * and are dead after that.
 */
#include "TestEngine.h"

#include <OgreDefaultHardwareBufferManager.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace testsupport {

namespace {

std::unique_ptr<Ogre::LogManager> makeQuietLog()
{
    auto logs = std::make_unique<Ogre::LogManager>();
    const bool verbose = std::getenv("EDITOR_TEST_LOG") != nullptr;
    // The flags are default log, debugger output and suppressed file output. In quiet mode nothing
    // is printed or written, but log listeners still receive messages.
    logs->createLog("test.log", true, verbose, !verbose);
    return logs;
}

void addLocation(const std::string& path, const std::string& group)
{
    // A folder that does not exist is skipped, so a missing media folder shows up only when
    // something in it is looked for.
    if (std::filesystem::is_directory(path))
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(path, "FileSystem", group);
}

} // namespace

std::string pluginPath(const std::string& name) { return std::string(OGRE_PLUGIN_FOLDER) + "/" + name; }

void HeadlessEngine::SetUp()
{
    logs_ = makeQuietLog();
    root_ = std::make_unique<Ogre::Root>("", "", "");
    // With no render system to supply hardware buffers, this manager keeps them in main memory;
    // meshes need it for their vertex and index data.
    buffers_ = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
    Ogre::MeshManager::getSingleton()._initialise();
    scene_ = root_->createSceneManager("DefaultSceneManager", "test");
    camera_ = scene_->createCamera("testCamera");
}

void HeadlessEngine::TearDown()
{
    root_.reset();
    buffers_.reset();
    logs_.reset();
}

void HeadlessEngine::refresh() { scene_->_updateSceneGraph(camera_); }

void HeadlessEngine::loadPlugin(const std::string& name) { root_->loadPlugin(pluginPath(name)); }

void GlEngine::addProjectMedia()
{
    addLocation(MEDIA_SOURCE_DIR "/engine", "General");
    addLocation(MEDIA_SOURCE_DIR "/gui", "General");
    addLocation(MEDIA_BUILD_DIR "/gui", "General");
    addLocation(MEDIA_SOURCE_DIR "/world", "General");
    addLocation(MEDIA_BUILD_DIR "/world", "General");
    addLocation(FONT_DIR, "General");
    addLocation(MEDIA_SOURCE_DIR "/objects", "Objects");
    addLocation(MEDIA_SOURCE_DIR "/otherobjects", "OtherObjects");
}

void GlEngine::SetUp()
{
    // A failed assertion only returns from this function, so derived fixtures must check
    // HasFatalFailure() before they touch root_ or scene_.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X display (./test starts Xvfb)";
    logs_ = makeQuietLog();
    root_ = std::make_unique<Ogre::Root>("", "", "");
    bool loaded = true;
    try {
        root_->loadPlugin(pluginPath("RenderSystem_GL"));
        root_->loadPlugin(pluginPath("Codec_STBI"));
    } catch (const Ogre::Exception&) {
        loaded = false;
    }
    // The root goes only after the handler: the plug-in's exception must not outlive its library.
    if (!loaded) {
        root_.reset();
        FAIL() << "RenderSystem_GL could not start on DISPLAY=" << std::getenv("DISPLAY");
    }
    Ogre::RenderSystem* gl = root_->getRenderSystemByName("OpenGL Rendering Subsystem");
    gl->setConfigOption("Full Screen", "No");
    gl->setConfigOption("VSync", "No");
    root_->setRenderSystem(gl);
    // initialise(true) makes the window from the "Video Mode" option, so that must be set first.
    // initialise(false) makes none, and the size is passed directly.
    if (autoCreatedWindow_) {
        gl->setConfigOption("Video Mode", "640 x 480");
        window_ = root_->initialise(true, "test window");
    } else {
        root_->initialise(false);
        window_ = root_->createRenderWindow("test window", 320, 240, false);
    }
    scene_ = root_->createSceneManager("DefaultSceneManager", "test");
    camera_ = scene_->createCamera("testCamera");
    scene_->getRootSceneNode()->createChildSceneNode()->attachObject(camera_);
    camera_->setNearClipDistance(1);
    viewport_ = window_->addViewport(camera_);
}

void GlEngine::TearDown()
{
    root_.reset();
    logs_.reset();
}

void GlEngine::renderFrames(int count)
{
    for (int i = 0; i < count; ++i)
        root_->renderOneFrame();
}

WorkFolder::WorkFolder()
{
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() / ("editor-world-" + std::to_string(rd()))).string();
    const std::string cmd = "bash '" PROJECT_SOURCE_DIR "/scripts/prepare-world.sh' '" PROJECT_BUILD_DIR "' '" + path_ + "'";
    // A non-zero status means the script did not finish its work, so construction fails and no
    // test runs on a half-made folder.
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("could not prepare a working folder with: " + cmd);
}

WorkFolder::~WorkFolder()
{
    if (!std::getenv("EDITOR_TEST_KEEP"))
        std::filesystem::remove_all(path_);
}

} // namespace testsupport
