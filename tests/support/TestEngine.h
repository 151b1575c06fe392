#pragma once

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

// Engine root without a render system: scene graph, manual meshes, images, scripts as data.
// Logs go nowhere unless EDITOR_TEST_LOG is set.
class HeadlessEngine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Brings derived transforms and world boxes up to date, as a rendered frame would.
    void refresh();
    // Loads an OGRE plug-in (for example "Codec_STBI") from the system plug-in folder.
    void loadPlugin(const std::string& name);

    std::unique_ptr<Ogre::LogManager> logs_;
    std::unique_ptr<Ogre::Root> root_;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers_;
    Ogre::SceneManager* scene_ = nullptr;
    Ogre::Camera* camera_ = nullptr;
};

// One RenderSystem_GL window under X (Xvfb in the test runs), with the project's media in
// "General" like a working folder has it. Fails when no X display is reachable.
class GlEngine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void renderFrames(int count);

    // Adds the project's read-only media folders (GUI, world, generated; not the seed files of a
    // working folder's "Media/") and the font folder
    // to "General", and the template folders to "Objects"/"OtherObjects". Call before initialising groups.
    static void addProjectMedia();

    // Set before SetUp to have the root create the window itself (as the editor's does), so that
    // Root::getAutoCreatedWindow answers; the window is then 640 x 480.
    bool autoCreatedWindow_ = false;

    std::unique_ptr<Ogre::LogManager> logs_;
    std::unique_ptr<Ogre::Root> root_;
    Ogre::RenderWindow* window_ = nullptr;
    Ogre::SceneManager* scene_ = nullptr;
    Ogre::Camera* camera_ = nullptr;
    Ogre::Viewport* viewport_ = nullptr;
};

// A fresh working folder made the way ./run makes one (configuration files and seeded "Media/").
// The folder is removed when the object dies unless EDITOR_TEST_KEEP is set.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string pluginPath(const std::string& name);

} // namespace testsupport
