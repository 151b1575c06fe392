#include "AppFixture.h"

#include "DataConnectSing.h"
#include "DataConnector.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <thread>

namespace {

// Every editor started here loads the image codec plug-in, and FreeImage brings the OpenMP
// runtime with it. That library takes static thread-local storage, which glibc does not reuse
// after it is unloaded: some fifty editors into one process, loading it failed ("cannot allocate
// memory in static TLS block"). Held open for the whole process, it is loaded once.
void keepOpenMpLoaded()
{
    static void* const openMp = dlopen("libgomp.so.1", RTLD_NOW | RTLD_NODELETE);
    (void)openMp;
}

} // namespace

bool TestApplication::configure()
{
    // A fresh working folder holds no ogre.cfg: the first start's settings, without the dialog.
    if (!mRoot->restoreConfig())
        chooseDefaultRenderSettings();
    mWindow = mRoot->initialise(true, "OGRE Render Window", "");
    return true;
}

void StartedApp::SetUp()
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X display (./test starts Xvfb)";
    keepOpenMpLoaded();
    // The shared record outlives each editor: every test's editor starts with a new one's state.
    DataConnectSing::getSingleton()->getDataConnector()->reset();
    folder_ = std::make_unique<testsupport::WorkFolder>();
    previousDir_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder_->path());
    // The user's own folders (the autosave's fallback) stay inside the test's folder.
    ::setenv("XDG_STATE_HOME", (folder_->path() + "/state").c_str(), 1);
    prepareWorld();
    // The engine log goes to "Ogre.log" only, not to the console.
    logs_ = std::make_unique<Ogre::LogManager>();
    logs_->createLog("Ogre.log", true, false, false);
    app_ = std::make_unique<TestApplication>();
    app_->mResourcesCfg = "resources.cfg";
    app_->mPluginsCfg = "plugins.cfg";
    ASSERT_TRUE(app_->setup());
    // Keys go to the window with the input focus; on a desktop the window manager gives it to a
    // new window, on the bare X server of the tests this does.
    unsigned long window = 0;
    app_->mWindow->getCustomAttribute("WINDOW", &window);
    xdotool("windowfocus --sync " + std::to_string(window));
    // As the frame loop does before any key: the keyboard's first read.
    captureInput();
}

void StartedApp::TearDown()
{
    app_.reset();
    DataConnectSing::getSingleton()->getDataConnector()->reset();
    logs_.reset();
    if (!previousDir_.empty())
        std::filesystem::current_path(previousDir_);
    folder_.reset();
}

void StartedApp::xdotool(const std::string& args)
{
    const std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void StartedApp::pointTo(int x, int y)
{
    unsigned long window = 0;
    app_->mWindow->getCustomAttribute("WINDOW", &window);
    xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
    captureInput();
}

void StartedApp::captureInput()
{
    app_->mKeyboard->capture();
    app_->mMouse->capture();
}

Ogre::FrameEvent StartedApp::frame(float seconds) const
{
    Ogre::FrameEvent evt;
    evt.timeSinceLastEvent = seconds;
    evt.timeSinceLastFrame = seconds;
    return evt;
}
