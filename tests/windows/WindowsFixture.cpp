/*
 * Builds the main interface on a running engine for each test and plays the user's part by
 * injecting mouse and key events into MyGUI. The shared editor state is pointed at the test's
 * scene before the interface is made, and the interface is destroyed before the engine beneath it.
 * The input helpers render frames after their events so that the GUI has caught up when a test
 * looks at it. The node helpers build small scene trees for the tests to work on.
 */
#include "WindowsFixture.h"

#include "MyMovableObject.h"

void WindowsFixture::SetUp()
{
    GuiEngine::SetUp();
    if (HasFatalFailure())
        return;
    // This state is a singleton that outlives a single test, so the scene and camera are set anew
    // and the ground pointer is cleared before the interface is made.
    DataConnector* shared = DataConnectSing::getSingleton()->getDataConnector();
    shared->mSceneMgr = scene_;
    shared->mCamera = camera_;
    shared->ground = nullptr;
    shared->setMovNull();
    inter_ = std::make_unique<Gui::Interface>(gui_.get());
    renderFrames(1);
}

void WindowsFixture::TearDown()
{
    // The panel's texture belongs to the GUI's render manager: the interface goes first.
    inter_.reset();
    releaseEngineObjects();
    GuiEngine::TearDown();
}

void WindowsFixture::type(MyGUI::EditBox* edit, const std::string& text)
{
    auto& input = MyGUI::InputManager::getInstance();
    input.setKeyFocusWidget(edit);
    edit->setTextSelection(0, edit->getTextLength());
    // The first typed character replaces the selected text. Empty text has no such key, so Delete
    // clears the field instead.
    if (text.empty()) {
        input.injectKeyPress(MyGUI::KeyCode::Delete, 0);
        input.injectKeyRelease(MyGUI::KeyCode::Delete);
    }
    // Each byte goes in as one character, so the text should be ASCII. No frame is drawn between
    // keys here, unlike in typeChars, which also leaves focus and selection alone.
    for (char ch : text) {
        input.injectKeyPress(MyGUI::KeyCode::None, MyGUI::Char(ch));
        input.injectKeyRelease(MyGUI::KeyCode::None);
    }
    renderFrames(1);
}

void WindowsFixture::press(MyGUI::KeyCode key, MyGUI::Char ch)
{
    auto& input = MyGUI::InputManager::getInstance();
    input.injectKeyPress(key, ch);
    input.injectKeyRelease(key);
    renderFrames(1);
}

void WindowsFixture::typeChars(const std::string& text)
{
    for (char ch : text)
        press(MyGUI::KeyCode::None, MyGUI::Char(ch));
}

MyGUI::IntPoint WindowsFixture::thumbOf(MyGUI::ScrollBar* bar)
{
    const MyGUI::IntCoord c = bar->getAbsoluteCoord();
    const int y = c.top + c.height / 2;
    int first = -1;
    int last = -1;
    // Asks the GUI what it would pick at each pixel of the middle line and keeps the first and
    // last hit on the thumb. Hits at 40 to 59 give x = 49. With no hit the expectation fails and x
    // is -1.
    for (int x = c.left; x < c.right(); ++x) {
        MyGUI::Widget* picked = MyGUI::LayerManager::getInstance().getWidgetFromPoint(x, y);
        bool onBar = false;
        // Other bars have a "Track" too, so the picked widget must also have this bar among its
        // parents.
        for (MyGUI::Widget* w = picked; w && !onBar; w = w->getParent())
            onBar = w == bar;
        if (onBar && picked->getName() == "Track") {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    EXPECT_GE(first, 0) << "no thumb found on " << bar->getName();
    return MyGUI::IntPoint((first + last) / 2, y);
}

void WindowsFixture::drag(const MyGUI::IntPoint& from, const std::vector<MyGUI::IntPoint>& path)
{
    auto& input = MyGUI::InputManager::getInstance();
    // The pointer moves there first because MyGUI sends a press to the widget that already has the
    // mouse focus.
    input.injectMouseMove(from.left, from.top, 0);
    renderFrames(1);
    input.injectMousePress(from.left, from.top, MyGUI::MouseButton::Left);
    renderFrames(1);
    // With an empty path the button is released where it was pressed, which makes a plain click.
    MyGUI::IntPoint at = from;
    for (const MyGUI::IntPoint& point : path) {
        at = point;
        input.injectMouseMove(at.left, at.top, 0);
        renderFrames(1);
    }
    input.injectMouseRelease(at.left, at.top, MyGUI::MouseButton::Left);
    renderFrames(1);
}

Ogre::MySceneNode* WindowsFixture::makeGroup(const std::string& name, const std::string& mesh,
                                             const Ogre::Vector3& position)
{
    auto* joint = new Ogre::MySceneNode(scene_, name);
    scene_->getRootSceneNode()->addChild(joint);
    joint->setJoint(true);
    joint->setPosition(position);
    // Ogre refuses a second entity of the same name in a scene, so node names given with a mesh
    // must be unique. An empty mesh name gives a bare node.
    if (!mesh.empty())
        joint->attachObject(scene_->createEntity(name + "_entity", mesh));
    return joint;
}

Ogre::MySceneNode* WindowsFixture::addChild(Ogre::SceneNode* parent, const std::string& name, const std::string& mesh)
{
    auto* child = new Ogre::MySceneNode(scene_, name);
    parent->addChild(child);
    if (!mesh.empty())
        child->attachObject(scene_->createEntity(name + "_entity", mesh));
    return child;
}

// Returns the first attached entity, passing over other kinds of objects, or null if there is
// none.
Ogre::Entity* WindowsFixture::entityOf(Ogre::SceneNode* node)
{
    for (Ogre::MovableObject* o : node->getAttachedObjects()) {
        if (auto* e = dynamic_cast<Ogre::Entity*>(o))
            return e;
    }
    return nullptr;
}
