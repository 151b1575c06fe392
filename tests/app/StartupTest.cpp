/*
 * Starts the real editor for each test and compares its members with what Ogre, OIS and MyGUI
 * report themselves. The first two tests read what start-up leaves behind, from the scene, camera,
 * viewport and shadows to the input devices, GUI and start-up log. The others call the window
 * handlers directly, as the window system would, or place the system pointer before the editor
 * starts. Asserts guard the pointers and counts that later lines rely on; plain expectations let
 * the rest of a test go on.
 */
#include "AppFixture.h"

#include "DataConnector.h"
#include "LoadScreen.h"
#include "Player.h"
#include "SdkCameraMan.h"
#include "Stronicowanie.h"
#include "ViewReach.h"

#include <MyGUI.h>

#include <fstream>
#include <iterator>

namespace {

using StartupTest = StartedApp;

TEST_F(StartupTest, SceneCameraViewportShadowsAndSharedState)
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    Ogre::SceneManager* scene = root.getSceneManager("test");
    ASSERT_EQ(scene, app_->mSceneMgr);
    EXPECT_EQ(app_->mWindow->getName(), "OGRE Render Window");

    Ogre::Camera* camera = scene->getCamera("FirstCamera");
    ASSERT_EQ(camera, app_->mCamera);
    // Made at (500, 500, 500); the player's start and walk mode then put it behind the player.
    const Ogre::Vector3 figure = app_->player->getPlayerPosition();
    EXPECT_TRUE(camera->getPosition().positionEquals(figure + Ogre::Vector3(1200, 700, 0), 1e-3f));
    // The direction is the camera's offset reversed, so the view passes through the figure's
    // position.
    EXPECT_TRUE(camera->getDirection().directionEquals(Ogre::Vector3(-1200, -700, 0).normalisedCopy(),
                                                       Ogre::Degree(0.01f)));
    EXPECT_FLOAT_EQ(camera->getNearClipDistance(), 25);
    // Far enough for the sky's corners and the pages kept around the viewer.
    EXPECT_GE(camera->getFarClipDistance(), ViewReach::LEAST_FAR);
    ASSERT_NE(app_->mCameraMan, nullptr);
    EXPECT_EQ(app_->mCameraMan->getCamera(), camera);
    EXPECT_EQ(app_->mCameraMan->getStyle(), OgreBites::CS_FREELOOK);

    ASSERT_EQ(app_->mWindow->getNumViewports(), 1u);
    Ogre::Viewport* vp = app_->mWindow->getViewport(0);
    EXPECT_EQ(vp->getCamera(), camera);
    EXPECT_EQ(vp->getActualWidth(), 1024);
    EXPECT_EQ(vp->getActualHeight(), 768);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 1024.0f / 768.0f);
    EXPECT_EQ(vp->getBackgroundColour(), Ogre::ColourValue(0, 0, 0, 1));
    auto& compositors = Ogre::CompositorManager::getSingleton();
    // This has to be asked first, because getCompositorChain makes a chain for a viewport that has
    // none and would hide a missing one.
    ASSERT_TRUE(compositors.hasCompositorChain(vp));
    Ogre::CompositorChain* chain = compositors.getCompositorChain(vp);
    ASSERT_EQ(chain->getNumCompositors(), 1u);
    EXPECT_EQ(chain->getCompositor(0)->getCompositor()->getName(), "blur");
    EXPECT_TRUE(chain->getCompositor(0)->getEnabled());

    EXPECT_EQ(scene->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_MODULATIVE);
    EXPECT_EQ(scene->getShadowColour(), Ogre::ColourValue(0.5, 0.5, 0.5, 1));
    EXPECT_EQ(scene->getShadowTextureConfigList().size(), 1u);
    EXPECT_EQ(scene->getShadowTextureConfigList()[0].width, 2048u);
    EXPECT_FALSE(scene->getShadowTextureSelfShadow());
    // The scene file's ambient colour replaces the start-up one; the pages keep the start-up one.
    EXPECT_EQ(scene->getAmbientLight(), Ogre::ColourValue(0.45f, 0.45f, 0.5f, 1));
    EXPECT_EQ(app_->st->getAmbient(), Ogre::ColourValue(0.3, 0.3, 0.3, 1));
    EXPECT_EQ(Ogre::TextureManager::getSingleton().getDefaultNumMipmaps(), 5u);

    DataConnector* data = app_->getDataConnector();
    EXPECT_EQ(data->mSceneMgr, scene);
    EXPECT_EQ(data->mCamera, camera);
}

TEST_F(StartupTest, InputGuiAndLoadScreen)
{
    ASSERT_NE(app_->mInputManager, nullptr);
    ASSERT_NE(app_->mKeyboard, nullptr);
    ASSERT_NE(app_->mMouse, nullptr);
    // Buffered devices hand their events to the listener callbacks; unbuffered ones could only be
    // polled.
    EXPECT_TRUE(app_->mKeyboard->buffered());
    EXPECT_TRUE(app_->mMouse->buffered());
    // OIS keeps the absolute pointer position inside this area, so it has to match the window for
    // the pointer to reach every edge.
    EXPECT_EQ(app_->mMouse->getMouseState().width, 1024);
    EXPECT_EQ(app_->mMouse->getMouseState().height, 768);

    ASSERT_NE(app_->mGUI, nullptr);
    ASSERT_NE(app_->mPlatform, nullptr);
    ASSERT_NE(app_->load, nullptr);
    EXPECT_EQ(app_->load->image, app_->mGUI->findWidget<MyGUI::ImageBox>("loading"));
    EXPECT_FALSE(app_->load->image->getVisible()) << "the load screen is hidden once start-up is done";
    // It said what start-up did, the world's reading with the files' size first.
    std::ifstream log("Ogre.log");
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    const size_t reading = text.find("Start-up: Reading the world "), scene = text.find("Start-up: Reading the scene...");
    ASSERT_NE(reading, std::string::npos);
    // The search begins at the world's line, so a match earlier in the log does not count.
    EXPECT_NE(text.find(" MiB)...", reading), std::string::npos);
    EXPECT_NE(text.find("Start-up: Building the ground around the start...", reading), std::string::npos);
    EXPECT_GT(scene, reading);
    EXPECT_EQ(app_->load->said(), "Reading the scene...");
    EXPECT_TRUE(MyGUI::PointerManager::getInstance().isVisible());
    // With false the lookup returns null instead of throwing, so each missing widget is reported
    // by its name.
    for (const char* widget : {"w1", "pop", "fps", "w3", "w4"})
        EXPECT_NE(app_->mGUI->findWidgetT(widget, false), nullptr) << widget;

    // The frame listener is registered: a rendered frame runs the frame hook.
    app_->oldTime = 0;
    // oldTime was set to zero just before, so a positive value afterwards can only come from this
    // frame and not from start-up.
    Ogre::Root::getSingleton().renderOneFrame();
    EXPECT_GT(app_->oldTime, 0.0f);
}

TEST_F(StartupTest, WindowClosedActsOnlyOnceAndOnlyForItsWindow)
{
    // A second window that is not the editor's: closing it must leave the input devices alone.
    Ogre::RenderWindow* other = Ogre::Root::getSingleton().createRenderWindow("other", 64, 64, false);
    app_->windowClosed(other);
    EXPECT_NE(app_->mInputManager, nullptr);

    app_->windowClosed(app_->mWindow);
    // The input manager made the mouse and keyboard, so all three pointers have to be cleared
    // together; one left set would dangle.
    EXPECT_EQ(app_->mInputManager, nullptr);
    EXPECT_EQ(app_->mMouse, nullptr);
    EXPECT_EQ(app_->mKeyboard, nullptr);
    app_->windowClosed(app_->mWindow); // a second time: nothing left to destroy
    EXPECT_EQ(app_->mInputManager, nullptr);
}

TEST_F(StartupTest, ResizingUpdatesTheMouseArea)
{
    app_->mWindow->resize(800, 600);
    // Makes Ogre read the window's real size again before the handler under test uses it.
    app_->mWindow->windowMovedOrResized();
    app_->windowResized(app_->mWindow);
    // Compared with the size the window reports, not with 800 x 600, as a window manager may grant
    // another one.
    EXPECT_EQ(app_->mMouse->getMouseState().width, int(app_->mWindow->getWidth()));
    EXPECT_EQ(app_->mMouse->getMouseState().height, int(app_->mWindow->getHeight()));
    EXPECT_EQ(MyGUI::RenderManager::getInstance().getViewSize().width, int(app_->mWindow->getWidth()));
}

// The system pointer rests over the place the window will take before the editor starts.
class PointerAtStartTest : public StartedApp {
protected:
    // These are screen coordinates, not window ones; the test subtracts the window's corner from
    // them.
    void prepareWorld() override { xdotool("mousemove 300 200"); }
};

TEST_F(PointerAtStartTest, TheGuiPointerIsWhereTheSystemPointerIsFromTheStart)
{
    unsigned int width, height, depth;
    int left, top;
    app_->mWindow->getMetrics(width, height, depth, left, top);
    // For a window whose corner is at (100, 50) on the screen this gives (200, 150).
    const MyGUI::IntPoint expected(300 - left, 200 - top);
    // A window placed exactly at (300, 200) would make the expected place (0, 0), which a pointer
    // that was never set could also show, so the test would prove nothing.
    ASSERT_NE(expected, MyGUI::IntPoint(0, 0));
    EXPECT_EQ(MyGUI::InputManager::getInstance().getMousePosition(), expected);
}

} // namespace
