#include "WindowsFixture.h"

#include "MyMovableObject.h"

void WindowsFixture::SetUp()
{
    GlEngine::SetUp();
    if (HasFatalFailure())
        return;
    screen_ = root_->createRenderWindow("windows test", 1024, 768, false);
    screen_->addViewport(camera_);
    addProjectMedia();
    addMedia();
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();

    platform_ = std::make_unique<MyGUI::OgrePlatform>();
    MyGUI::LogManager::getInstance().setSTDOutputEnabled(false);
    platform_->initialise(screen_, scene_, "General", "");
    gui_ = std::make_unique<MyGUI::Gui>();
    gui_->initialise("MyGUI_Core.xml");
    for (const char* layout : {"main.layout", "menubar.layout", "objectinfo.layout", "lightinfo.layout"})
        MyGUI::LayoutManager::getInstance().loadLayout(layout);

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

void WindowsFixture::clickAt(int x, int y)
{
    auto& input = MyGUI::InputManager::getInstance();
    input.injectMouseMove(x, y, 0);
    renderFrames(1);
    input.injectMousePress(x, y, MyGUI::MouseButton::Left);
    renderFrames(1);
    input.injectMouseRelease(x, y, MyGUI::MouseButton::Left);
    renderFrames(1);
}

void WindowsFixture::click(MyGUI::Widget* w)
{
    const MyGUI::IntCoord c = w->getAbsoluteCoord();
    clickAt(c.left + c.width / 2, c.top + c.height / 2);
}

void WindowsFixture::type(MyGUI::EditBox* edit, const std::string& text)
{
    auto& input = MyGUI::InputManager::getInstance();
    input.setKeyFocusWidget(edit);
    edit->setTextSelection(0, edit->getTextLength());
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
