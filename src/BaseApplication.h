#pragma once

#include "EditorSettings.h"
#include "FileBatch.h"
#include "MouseActions.h"
#include "ProgramFolders.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <Ogre.h>
#include <OIS.h>

#include <string>
#include <utility>
#include <vector>

namespace MyGUI {
class Gui;
class OgrePlatform;
}

namespace OgreBites {
class SdkCameraMan;
}

class DesktopMouseFactory;

namespace Gui {
class Interface;
class RecoverWindow;
class WorldMenu;
}
class Autosaver;
class GroundSurface;
class Horizon;
class InstanceBatches;
class InstanceObstacles;
class ViewportCamera;
class ViewReach;
class GroundFollower;
class WindowTitle;
class World;
class WorldSave;

namespace Ogre {

class Stronicowanie;
class Player;
class LoadScreen;
class BrushTool;
class ObjectTool;
class ScatterBrush;

// The application: owns the engine root, the window, input and GUI, assembles the editor in a
// fixed order at start-up and dispatches every frame and input event.
class BaseApplication : public FrameListener,
                        public OgreBites::WindowEventListener,
                        public OIS::KeyListener,
                        public OIS::MouseListener,
                        public MouseActions {
public:
    BaseApplication();
    virtual ~BaseApplication();

    virtual void go();
    virtual bool setup();
    virtual bool configure();
    virtual void chooseSceneManager();
    virtual void createCamera();
    virtual void createFrameListener();
    virtual void destroyScene();
    virtual void createViewports();
    virtual void setupResources();
    virtual void createScene();
    virtual void createResourceListener();
    virtual void loadResources();

    bool keyPressed(const OIS::KeyEvent& arg) override;
    bool keyReleased(const OIS::KeyEvent& arg) override;
    bool mouseMoved(const OIS::MouseEvent& arg) override;
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
    void windowResized(RenderWindow* rw) override;
    void windowClosed(RenderWindow* rw) override;
    // Closing the window is refused (and the quit question shown) when it would lose edits.
    bool windowClosing(RenderWindow* rw) override;
    bool frameRenderingQueued(const FrameEvent& evt) override;

    void createMyGUI();
    void createGameMap();
    // Windowed 1024 x 768 on the OpenGL render system: what a first start's dialog offers.
    void chooseDefaultRenderSettings();

    // Show the rendering settings dialog even when ogre.cfg holds a choice (--render-settings).
    bool mAskRenderSettings = false;
    // The world folder and where the settings and logs go (the current folder by default).
    ProgramFolders mFolders;
    // Set when the user chose another world: the editor quits and starts again on it.
    std::string mNextWorld;
    // The window's title follows the world's name and whether its edits are saved.
    void updateTitle();
    // "Open world..." and "New world...": the editor quits (the edits saved or discarded already)
    // and starts again on `folder`.
    void goToWorld(const std::string& folder);
    // "Save as...": the whole world into `folder`, where the editor goes on; "" or what failed
    // (the world stays where it was).
    std::string saveWorldAs(const std::string& folder);
    ::Gui::WorldMenu* mWorldMenu = nullptr;
    // Writes the brush back into editor.cfg, for the next start (on quitting).
    void keepSettings();

    RenderWindow* mWindow;
    String mResourcesCfg;
    String mPluginsCfg;
    OgreBites::SdkCameraMan* mCameraMan;
    OIS::InputManager* mInputManager;
    OIS::Mouse* mMouse;
    OIS::Keyboard* mKeyboard;
    SceneNode* bigPlain;
    Stronicowanie* st;
    bool mShutDown;
    MyGUI::Gui* mGUI;
    MyGUI::OgrePlatform* mPlatform;
    Root* mRoot;
    float oldTime;
    ::Gui::Interface* inter;
    Player* player;
    LoadScreen* load;
    // Keeps unsaved edits in Media/.autosave/ and offers them back at start-up.
    ::Autosaver* mAutosaver;
    ::Gui::RecoverWindow* mRecover;

protected:
    // Puts the "blur" post-process at the end of the viewport's chain once its script is known.
    void addBlurCompositor(Viewport* vp);
    // Text of the statistics label: "FPS: " average frames per second, " Tri: " triangles.
    String statisticsText() const;
    // The statistics text last produced by the frame hook (empty before the first update).
    String mLastStatistics;

    // Strokes, drags and the footprint ring of the two brush modes.
    BrushTool* mBrush;
    // Picking, dragging and the property windows' right click in "Edit objects".
    ObjectTool* mObjects;
    // Planting and removing scattered instances in "Edit objects" while the Scatter sheet says so,
    // on the ground the heightmap gives; the instances with a walk radius stop the walking figures.
    ScatterBrush* mScatter = nullptr;
    ::GroundSurface* mSurface = nullptr;
    ::InstanceObstacles* mObstacles = nullptr;
    // Whether the mouse of "Edit objects" goes to the scatter brush.
    bool scattering();
public:
    // The edit modes' camera: looks, pans, zooms, frames, and keeps above the ground.
    ::ViewportCamera* mViewport;
    // The far clip distance and the fog, as the view needs them.
    ::ViewReach* mReach;
    // The coarse ground beyond the pages (none with view_distance = 0).
    ::Horizon* mHorizon = nullptr;
    // The scattered instances near the viewer, drawn in batches (none with instance_distance = 0).
    ::InstanceBatches* mInstanceBatches = nullptr;
protected:
    // Makes the input system's mouse; owned, kept until the input system goes.
    DesktopMouseFactory* mMouseFactory;
    ::WindowTitle* mTitle = nullptr;

public:
    // The world's data, made once at start-up and kept, like the page manager, until the process ends.
    ::World* mWorld;
    // "Save map and scene": the world's files, all or none.
    ::WorldSave* mWorldSave;
    // Keeps the objects standing on the ground on it while it is sculpted.
    ::GroundFollower* mFollower = nullptr;

protected:
    // Whether quitting may go on: unsaved edits are in an autosave, or the user said "Quit
    // anyway". Otherwise the quit question is shown and false returned.
    bool mayQuit();
    bool mQuitAnyway;
    // What start-up has to tell the user once the editor is up (caption, text).
    std::vector<std::pair<std::string, std::string>> mStartNotices;
    FileBatch::Completion mInterruptedSave;
    // editor.cfg as read at start-up, with the brush kept back into it on quitting.
    EditorSettings mSettings;
};

} // namespace Ogre
