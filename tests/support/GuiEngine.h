#pragma once

#include "GlMediaEngine.h"
#include "GuiLogRecorder.h"

#include <MyGUI.h>
#include <MyGUI_OgrePlatform.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The GUI started the way the editor starts it: project media in "General", the OGRE platform on
// a 1024x768 window (the size the layouts are designed for), "MyGUI_Core.xml", then the layouts
// in start-up order. MyGUI's warnings and errors are collected in log_.
class GuiEngine : public GlMediaEngine {
protected:
    void SetUp() override;
    void TearDown() override;
    // The layouts to load, in order; by default those the editor's start-up loads itself.
    virtual const std::vector<std::string>& layouts() const;

    // The widget of that name; throws when there is none.
    template <typename T = MyGUI::Widget>
    T* widget(const std::string& name) { return gui_->findWidget<T>(name); }

    // Press and release the left button at a point / at the centre of a widget, rendering a
    // frame after each injected event.
    void clickAt(int x, int y);
    void click(MyGUI::Widget* widget);

    Ogre::RenderWindow* screen_ = nullptr;
    GuiLogRecorder log_;
    MyGUI::LogSource logSource_;
    std::unique_ptr<MyGUI::OgrePlatform> platform_;
    std::unique_ptr<MyGUI::Gui> gui_;
    // Top-level widgets of each layout, by file name.
    std::map<std::string, MyGUI::VectorWidgetPtr> roots_;
};

} // namespace testsupport
