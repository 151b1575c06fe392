#pragma once

#include "TestEngine.h"

#include <MyGUI.h>
#include <MyGUI_OgrePlatform.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Collects MyGUI's warnings and errors (unknown skins, properties, layers, missing files).
class GuiLogRecorder : public MyGUI::ILogListener {
public:
    void log(const std::string& section, MyGUI::LogLevel level, const struct tm*, const std::string& message,
             const char*, int) override;
    std::vector<std::string> problems;
};

// The GUI started the way the editor starts it: project media in "General", the OGRE platform on
// a 1024x768 window (the size the layouts are designed for), "MyGUI_Core.xml", then
// the layouts in start-up order. The load screen is hidden afterwards, as start-up ends.
class GuiFixture : public testsupport::GlEngine {
protected:
    static const std::vector<std::string>& layoutOrder();

    void SetUp() override;
    void TearDown() override;

    // Press and release the left button at the centre of the widget (or at a given point),
    // rendering a frame after each injected event.
    void clickAt(int x, int y);
    void click(MyGUI::Widget* widget);

    MyGUI::Widget* widget(const std::string& name) { return gui_->findWidget<MyGUI::Widget>(name, false); }

    Ogre::RenderWindow* screen_ = nullptr;
    GuiLogRecorder log_;
    MyGUI::LogSource logSource_;
    std::unique_ptr<MyGUI::OgrePlatform> platform_;
    std::unique_ptr<MyGUI::Gui> gui_;
    // Top-level widgets of each layout, by file name.
    std::map<std::string, MyGUI::VectorWidgetPtr> roots_;
};
