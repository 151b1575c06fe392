/*
 * Brings up MyGUI over the GL fixture, loads the layouts and drives the mouse with injected
 * events. SetUp works from the window up to the widgets, and TearDown goes back down: GUI,
 * platform, engine. The null checks in TearDown let it run after a SetUp that stopped early.
 */
#include "GuiEngine.h"

namespace testsupport {

const std::vector<std::string>& GuiEngine::layouts() const
{
    static const std::vector<std::string> order = {"main.layout", "menubar.layout", "objectinfo.layout",
                                                   "lightinfo.layout"};
    return order;
}

void GuiEngine::SetUp()
{
    GlMediaEngine::SetUp();
    if (HasFatalFailure())
        return;
    // A window of the size the layouts are designed for (resizing the fixture's window is
    // asynchronous under X).
    screen_ = root_->createRenderWindow("gui test", 1024, 768, false);
    screen_->addViewport(camera_);

    platform_ = std::make_unique<MyGUI::OgrePlatform>();
    MyGUI::LogManager::getInstance().setSTDOutputEnabled(false);
    // The recorder is attached before the platform and GUI initialise, so problems met while
    // loading are kept too.
    logSource_.addLogListener(&log_);
    MyGUI::LogManager::getInstance().addLogSource(&logSource_);
    platform_->initialise(screen_, scene_, "General", "");
    gui_ = std::make_unique<MyGUI::Gui>();
    gui_->initialise("MyGUI_Core.xml");
    for (const std::string& layout : layouts())
        roots_[layout] = MyGUI::LayoutManager::getInstance().loadLayout(layout);
}

void GuiEngine::TearDown()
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

void GuiEngine::clickAt(int x, int y)
{
    auto& input = MyGUI::InputManager::getInstance();
    input.injectMouseMove(x, y, 0);
    renderFrames(1);
    input.injectMousePress(x, y, MyGUI::MouseButton::Left);
    renderFrames(1);
    input.injectMouseRelease(x, y, MyGUI::MouseButton::Left);
    renderFrames(1);
}

void GuiEngine::click(MyGUI::Widget* widget)
{
    const MyGUI::IntCoord c = widget->getAbsoluteCoord();
    // Halves are whole numbers: a widget at left 10 with width 25 is clicked at x = 10 + 12 = 22.
    clickAt(c.left + c.width / 2, c.top + c.height / 2);
}

} // namespace testsupport
