#include "GuiFixture.h"

void GuiLogRecorder::log(const std::string& section, MyGUI::LogLevel level, const struct tm*,
                         const std::string& message, const char*, int)
{
    if (level.getValue() >= MyGUI::LogLevel::Warning)
        problems.push_back(section + " " + level.print() + ": " + message);
}

const std::vector<std::string>& GuiFixture::layoutOrder()
{
    static const std::vector<std::string> order = {"loading.layout", "main.layout", "menubar.layout",
                                                   "objectinfo.layout", "lightinfo.layout", "colourpanel.layout"};
    return order;
}

void GuiFixture::SetUp()
{
    GlEngine::SetUp();
    if (HasFatalFailure())
        return;
    // A window of the size the layouts are designed for (resizing the fixture's window is
    // asynchronous under X).
    screen_ = root_->createRenderWindow("gui test", 1024, 768, false);
    screen_->addViewport(camera_);

    addProjectMedia();
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("General");

    platform_ = std::make_unique<MyGUI::OgrePlatform>();
    MyGUI::LogManager::getInstance().setSTDOutputEnabled(false);
    logSource_.addLogListener(&log_);
    MyGUI::LogManager::getInstance().addLogSource(&logSource_);
    platform_->initialise(screen_, scene_, "General", "");
    gui_ = std::make_unique<MyGUI::Gui>();
    gui_->initialise("MyGUI_Core.xml");
    for (const std::string& layout : layoutOrder())
        roots_[layout] = MyGUI::LayoutManager::getInstance().loadLayout(layout);
    if (MyGUI::Widget* loading = widget("loading"))
        loading->setVisible(false);
    renderFrames(1);
}

void GuiFixture::TearDown()
{
    if (gui_) {
        gui_->shutdown();
        gui_.reset();
    }
    if (platform_) {
        platform_->shutdown();
        platform_.reset();
    }
    GlEngine::TearDown();
}

void GuiFixture::clickAt(int x, int y)
{
    auto& input = MyGUI::InputManager::getInstance();
    input.injectMouseMove(x, y, 0);
    renderFrames(1);
    input.injectMousePress(x, y, MyGUI::MouseButton::Left);
    renderFrames(1);
    input.injectMouseRelease(x, y, MyGUI::MouseButton::Left);
    renderFrames(1);
}

void GuiFixture::click(MyGUI::Widget* widget)
{
    const MyGUI::IntCoord c = widget->getAbsoluteCoord();
    clickAt(c.left + c.width / 2, c.top + c.height / 2);
}
