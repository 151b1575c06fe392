/*
 * Builds the editor's main interface on a live GUI and scene for each test, and gives tests
 * helpers to type into edit boxes and make scene nodes. SetUp fills the shared editor state before
 * it makes the interface, then draws one frame. TearDown takes things apart in reverse: interface,
 * the derived test's own engine objects, then the base engine.
 */
#include "WindowsFixture.h"

#include "MyMovableObject.h"

void WindowsFixture::SetUp()
{
    GuiEngine::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so without this check
    // the lines below would run on a half-built engine.
    if (HasFatalFailure())
        return;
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
    // With no characters no key would be sent and the old text would stay, so Delete clears the
    // selection instead.
    if (text.empty()) {
        input.injectKeyPress(MyGUI::KeyCode::Delete, 0);
        input.injectKeyRelease(MyGUI::KeyCode::Delete);
    }
    for (char ch : text) {
        input.injectKeyPress(MyGUI::KeyCode::None, MyGUI::Char(ch));
        input.injectKeyRelease(MyGUI::KeyCode::None);
    }
    renderFrames(1);
}

Ogre::MySceneNode* WindowsFixture::makeGroup(const std::string& name, const std::string& mesh,
                                             const Ogre::Vector3& position)
{
    auto* joint = new Ogre::MySceneNode(scene_, name);
    scene_->getRootSceneNode()->addChild(joint);
    joint->setJoint(true);
    joint->setPosition(position);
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

Ogre::Entity* WindowsFixture::entityOf(Ogre::SceneNode* node)
{
    for (Ogre::MovableObject* o : node->getAttachedObjects()) {
        if (auto* e = dynamic_cast<Ogre::Entity*>(o))
            return e;
    }
    return nullptr;
}
