#pragma once

#include "GuiEngine.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Interface.h"
#include "MySceneNode.h"

#include <memory>
#include <string>
#include <vector>

// The GUI as the editor builds it (GuiEngine's start-up) and the main interface, which makes
// the colour panel and the two property windows. The shared editor state points at this scene.
class WindowsFixture : public testsupport::GuiEngine {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs after the interface is gone, while the GUI and the root are still alive.
    virtual void releaseEngineObjects() {}

    DataConnector* data() { return inter_->getDataConnector(); }

    // Types text into an edit box as a user does: focus, select all, keys.
    void type(MyGUI::EditBox* edit, const std::string& text);
    // Key presses as the editor passes them on: a key code with its character (0 for none).
    void press(MyGUI::KeyCode key, MyGUI::Char ch = 0);
    // Characters typed into whatever has the key focus.
    void typeChars(const std::string& text);

    // The centre of a scroll bar's thumb, where the GUI picks it along the bar's middle line.
    MyGUI::IntPoint thumbOf(MyGUI::ScrollBar* bar);
    // Presses the left button at `from`, moves through `path` and releases at its last point,
    // rendering a frame after each event.
    void drag(const MyGUI::IntPoint& from, const std::vector<MyGUI::IntPoint>& path);

    // A joint node under the scene's root at `position` with an entity of `mesh` attached.
    Ogre::MySceneNode* makeGroup(const std::string& name, const std::string& mesh, const Ogre::Vector3& position);
    // A plain (non-joint) child node of `parent` with an entity of `mesh` attached.
    Ogre::MySceneNode* addChild(Ogre::SceneNode* parent, const std::string& name, const std::string& mesh);
    Ogre::Entity* entityOf(Ogre::SceneNode* node);

    std::unique_ptr<Gui::Interface> inter_;
};
