#pragma once

#include "TestEngine.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Interface.h"
#include "MySceneNode.h"

#include <MyGUI.h>
#include <MyGUI_OgrePlatform.h>

#include <memory>
#include <string>

// The GUI as the editor builds it: project media in "General", the OGRE platform on a 1024x768
// window, "MyGUI_Core.xml", the layouts in start-up order and the main interface, which makes
// the colour panel and the two property windows. The shared editor state points at this scene.
class WindowsFixture : public testsupport::GlEngine {
protected:
    void SetUp() override;
    void TearDown() override;
    // Extra resource locations, added before the groups are initialised.
    virtual void addMedia() {}
    // Runs after the interface is gone, while the GUI and the root are still alive.
    virtual void releaseEngineObjects() {}

    template <typename T = MyGUI::Widget>
    T* widget(const std::string& name) { return gui_->findWidget<T>(name); }
    DataConnector* data() { return inter_->getDataConnector(); }

    // Injected left click at a point / at the centre of a widget, with a frame after each event.
    void clickAt(int x, int y);
    void click(MyGUI::Widget* w);
    // Types text into an edit box as a user does: focus, select all, keys.
    void type(MyGUI::EditBox* edit, const std::string& text);

    // A joint node under the scene's root at `position` with an entity of `mesh` attached.
    Ogre::MySceneNode* makeGroup(const std::string& name, const std::string& mesh, const Ogre::Vector3& position);
    // A plain (non-joint) child node of `parent` with an entity of `mesh` attached.
    Ogre::MySceneNode* addChild(Ogre::SceneNode* parent, const std::string& name, const std::string& mesh);
    Ogre::Entity* entityOf(Ogre::SceneNode* node);

    Ogre::RenderWindow* screen_ = nullptr;
    std::unique_ptr<MyGUI::OgrePlatform> platform_;
    std::unique_ptr<MyGUI::Gui> gui_;
    std::unique_ptr<Gui::Interface> inter_;
};
