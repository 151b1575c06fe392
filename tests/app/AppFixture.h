#pragma once

#include "TutorialApplication.h"
#include "TestEngine.h"

#include <memory>
#include <string>

// The real application started in a fresh working folder, as ./run starts it, except that the
// rendering settings dialog of a first start is skipped: its default settings are used.
class TestApplication : public TutorialApplication {
public:
    bool configure() override;
    using BaseApplication::mLastStatistics;
    using BaseApplication::mObjects;
    using BaseApplication::mBrush;
    using BaseApplication::mScatter;
};

class StartedApp : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Called with the working folder made and before the editor starts in it: a test may put a
    // world of its own into its Media/.
    virtual void prepareWorld() {}

    // Sends X key presses/releases or pointer moves to the render window and lets OIS read them.
    void xdotool(const std::string& args);
    void captureInput();
    // Moves the real X pointer to (x, y) in the render window and lets OIS read it.
    void pointTo(int x, int y);
    Ogre::FrameEvent frame(float seconds) const;

    std::unique_ptr<testsupport::WorkFolder> folder_;
    std::unique_ptr<Ogre::LogManager> logs_;
    std::string previousDir_;
    std::unique_ptr<TestApplication> app_;
};
