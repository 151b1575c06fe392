/*
 * Drives SdkCameraMan with made-up OIS events and frame times and checks the camera's velocity,
 * position and direction. The fixture creates the camera man on the engine's camera, and its
 * helpers turn keys, mouse motion and buttons into the calls an application would forward. Keys
 * only set state, and the motion they ask for happens in frames(), whereas mouse motion turns or
 * zooms the camera at once. The expected numbers follow from a free-look top speed of 150, an
 * acceleration of ten times that per second, and an orbit that starts at distance 150 and pitch 15
 * degrees.
 */
#include "TestEngine.h"

#include "SdkCameraMan.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// The controlled camera is unattached and driven through its own deprecated calls.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using OgreBites::SdkCameraMan;

// At this step 100 frames make one second, and an acceleration of 1500 per second adds 15 to the
// velocity in each frame.
const float kDt = 0.01f;

class SdkCameraManTest : public testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        HeadlessEngine::SetUp();
        // Needs camera_, so the engine's SetUp has to run first. TearDown goes the other way
        // round, so that the camera man is gone before the camera it refers to.
        man_ = std::make_unique<SdkCameraMan>(camera_);
    }
    void TearDown() override
    {
        man_.reset();
        HeadlessEngine::TearDown();
    }

    void down(OIS::KeyCode key) { man_->injectKeyDown(OIS::KeyEvent(nullptr, key, 0)); }
    void up(OIS::KeyCode key) { man_->injectKeyUp(OIS::KeyEvent(nullptr, key, 0)); }
    void frames(int count, float dt = kDt)
    {
        // The second field is the time since the last frame, which scales the motion; the first,
        // the time since the last event, stays zero. A false return from the callback would ask
        // Ogre to stop rendering, hence the check below.
        Ogre::FrameEvent evt{0, dt};
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(man_->frameRenderingQueued(evt));
    }
    void mouse(int dx, int dy, int wheel)
    {
        OIS::MouseState state;
        state.X.rel = dx;
        state.Y.rel = dy;
        state.Z.rel = wheel;
        man_->injectMouseMove(OIS::MouseEvent(nullptr, state));
    }
    void button(OIS::MouseButtonID id, bool pressed)
    {
        OIS::MouseState state;
        if (pressed)
            man_->injectMouseDown(OIS::MouseEvent(nullptr, state), id);
        else
            man_->injectMouseUp(OIS::MouseEvent(nullptr, state), id);
    }

    std::unique_ptr<SdkCameraMan> man_;
};

void expectNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(SdkCameraManTest, StartsInFreeLookAtRest)
{
    EXPECT_EQ(man_->getStyle(), OgreBites::CS_FREELOOK);
    EXPECT_EQ(man_->getCamera(), camera_);
    EXPECT_EQ(man_->getTarget(), nullptr);
    EXPECT_FLOAT_EQ(man_->getTopSpeed(), 150);
    EXPECT_EQ(man_->mVelocity, Ogre::Vector3::ZERO);
    EXPECT_EQ(camera_->getAutoTrackTarget(), nullptr);
    man_->setTopSpeed(40);
    EXPECT_FLOAT_EQ(man_->getTopSpeed(), 40);

    // The yaw axis is fixed to world up: a yaw after a pitch does not roll the camera.
    mouse(0, -200, 0);
    mouse(300, 0, 0);
    // At 0.15 degrees per pixel the camera has looked up by 30 degrees and then turned right by
    // 45. Any roll would tilt its right vector and give it a y part.
    EXPECT_NEAR(camera_->getRight().y, 0, 1e-5);
}

TEST_F(SdkCameraManTest, FreeLookVelocityFromHeldKeys)
{
    // The camera looks down -Z with +X to its right and +Y up.
    struct Case {
        const char* what;
        std::vector<OIS::KeyCode> keys;
        int frames;
        Ogre::Vector3 velocity;
    };
    // The cap applies to the length of the velocity, not to each axis: W with D gives about 106.07
    // on both axes, which together make 150. With shift a frame adds 300 instead of 15, so the cap
    // of 3000 is also reached after ten frames.
    const std::vector<Case> cases = {
        {"one frame of W accelerates by 1500/s", {OIS::KC_W}, 1, {0, 0, -15}},
        {"W reaches top speed after 0.1 s", {OIS::KC_W}, 10, {0, 0, -150}},
        {"W stays capped for a second", {OIS::KC_W}, 100, {0, 0, -150}},
        {"shift raises the cap twentyfold", {OIS::KC_W, OIS::KC_LSHIFT}, 100, {0, 0, -3000}},
        {"shift accelerates twentyfold", {OIS::KC_W, OIS::KC_LSHIFT}, 1, {0, 0, -300}},
        {"arrow up is forward", {OIS::KC_UP}, 100, {0, 0, -150}},
        {"S and arrow down go back", {OIS::KC_S}, 100, {0, 0, 150}},
        {"arrow down goes back", {OIS::KC_DOWN}, 100, {0, 0, 150}},
        {"D goes right", {OIS::KC_D}, 100, {150, 0, 0}},
        {"arrow left goes left", {OIS::KC_LEFT}, 100, {-150, 0, 0}},
        {"page up rises", {OIS::KC_PGUP}, 100, {0, 150, 0}},
        {"page down sinks", {OIS::KC_PGDOWN}, 100, {0, -150, 0}},
        {"diagonal keeps the cap on the speed", {OIS::KC_W, OIS::KC_D}, 100,
         {150 / std::sqrt(2.0f), 0, -150 / std::sqrt(2.0f)}},
        {"opposite keys cancel", {OIS::KC_W, OIS::KC_S}, 100, {0, 0, 0}},
        {"other keys do nothing", {OIS::KC_Q, OIS::KC_SPACE}, 100, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one camera man, and velocity left from the previous case decays only
        // over frames, so it is cleared here. The camera itself is not put back, which is harmless
        // because only the velocity is compared.
        man_->manualStop();
        man_->mFastMove = false;
        for (OIS::KeyCode key : c.keys)
            down(key);
        frames(c.frames);
        expectNear(man_->mVelocity, c.velocity, 1e-2f);
        for (OIS::KeyCode key : c.keys)
            up(key);
    }
}

TEST_F(SdkCameraManTest, OneSecondOfForwardCoversTheRampAndTheCruise)
{
    down(OIS::KC_W);
    // The velocity grows before the camera moves, so the first frame already covers 0.15. The ten
    // ramp frames sum to 825 * 0.01 = 8.25 and the other 90 cover 1.5 each. Moving before
    // accelerating would lose 1.5 in total.
    frames(100);
    // 15 + 30 + ... + 150 during the first 0.1 s, then 150 per second for 0.9 s.
    expectNear(camera_->getPosition(), {0, 0, -(8.25f + 135.0f)}, 1e-2f);
}

TEST_F(SdkCameraManTest, ReleasedKeysDecayToAnExactStop)
{
    down(OIS::KC_W);
    frames(20);
    up(OIS::KC_W);

    // Without keys a frame of 0.01 s takes off a tenth of the velocity: 150 becomes 135, then
    // 121.5.
    frames(1);
    EXPECT_NEAR(man_->mVelocity.z, -135, 1e-3);
    frames(1);
    EXPECT_NEAR(man_->mVelocity.z, -121.5, 1e-3);

    int more = 0;
    // Taking off a tenth each time only approaches zero, so an exact stop needs a cut-off for
    // small speeds. The limit of 1000 frames keeps the loop from running on if that never comes.
    while (man_->mVelocity != Ogre::Vector3::ZERO && more < 1000) {
        frames(1);
        ++more;
        ASSERT_LE(man_->mVelocity.z, 0) << "decay never reverses the motion";
    }
    EXPECT_LT(more, 1000);
    const Ogre::Vector3 stopped = camera_->getPosition();
    frames(10);
    EXPECT_EQ(camera_->getPosition(), stopped);
}

TEST_F(SdkCameraManTest, OppositeKeysDecelerateAMovingCamera)
{
    down(OIS::KC_W);
    frames(20);
    down(OIS::KC_S);
    frames(1);
    // W and S together ask for no acceleration, so the camera slows exactly as if both keys were
    // up, from 150 to 135.
    EXPECT_NEAR(man_->mVelocity.z, -135, 1e-3);
}

TEST_F(SdkCameraManTest, LongFrameWithoutKeysStopsInsteadOfReversing)
{
    down(OIS::KC_W);
    frames(20);
    up(OIS::KC_W);
    // The decay factor is ten times the frame time: 0.1 s takes off the whole velocity, and 0.3 s
    // would take off three times as much, turning -150 into +300 unless it is limited.
    for (float dt : {0.1f, 0.3f}) {
        man_->mVelocity = Ogre::Vector3(0, 0, -150);
        frames(1, dt);
        EXPECT_EQ(man_->mVelocity, Ogre::Vector3::ZERO) << dt;
    }
}

TEST_F(SdkCameraManTest, ReleaseWithoutPressOnlyClearsTheFlag)
{
    const Ogre::Vector3 position = camera_->getPosition();
    up(OIS::KC_W);
    up(OIS::KC_LSHIFT);
    EXPECT_FALSE(man_->mGoingForward);
    EXPECT_FALSE(man_->mFastMove);
    frames(5);
    EXPECT_EQ(camera_->getPosition(), position);
}

TEST_F(SdkCameraManTest, FreeLookMouseTurnsTheCameraAndIgnoresTheWheel)
{
    const float s15 = std::sin(Ogre::Degree(15).valueRadians());
    const float c15 = std::cos(Ogre::Degree(15).valueRadians());
    struct Case {
        const char* what;
        int dx, dy, wheel;
        Ogre::Vector3 direction;
    };
    const std::vector<Case> cases = {
        {"100 pixels right turn 15 degrees right", 100, 0, 0, {s15, 0, -c15}},
        {"100 pixels left turn 15 degrees left", -100, 0, 0, {-s15, 0, -c15}},
        {"100 pixels down look 15 degrees down", 0, 100, 0, {0, -s15, -c15}},
        {"the wheel changes nothing", 0, 0, 120, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting each case from the same pose keeps the turns from adding up.
        camera_->setPosition(0, 0, 0);
        camera_->setOrientation(Ogre::Quaternion::IDENTITY);
        mouse(c.dx, c.dy, c.wheel);
        expectNear(camera_->getDirection(), c.direction, 1e-5f);
        EXPECT_EQ(camera_->getPosition(), Ogre::Vector3::ZERO);
    }
}

TEST_F(SdkCameraManTest, OrbitAroundTheRootNodeByDefault)
{
    down(OIS::KC_W);
    // Five frames build up a velocity of 75, so the checks for a cleared key flag and zero
    // velocity below have something to clear.
    frames(5);
    man_->setStyle(OgreBites::CS_ORBIT);

    EXPECT_EQ(man_->getStyle(), OgreBites::CS_ORBIT);
    Ogre::SceneNode* root = scene_->getRootSceneNode();
    EXPECT_EQ(man_->getTarget(), root);
    EXPECT_EQ(camera_->getAutoTrackTarget(), root);
    EXPECT_FALSE(man_->mGoingForward);
    EXPECT_EQ(man_->mVelocity, Ogre::Vector3::ZERO);
    const float s15 = std::sin(Ogre::Degree(15).valueRadians());
    const float c15 = std::cos(Ogre::Degree(15).valueRadians());
    // With yaw 0 and pitch 15 degrees the camera sits above the target on the +Z side, at about
    // (0, 38.8, 144.9).
    expectNear(camera_->getPosition(), {0, 150 * s15, 150 * c15}, 1e-3f);

    // Keys and frames do not move an orbiting camera.
    const Ogre::Vector3 position = camera_->getPosition();
    down(OIS::KC_W);
    frames(10);
    EXPECT_FALSE(man_->mGoingForward);
    EXPECT_EQ(camera_->getPosition(), position);
}

TEST_F(SdkCameraManTest, OrbitMouseRotatesAndZoomsByDistance)
{
    Ogre::SceneNode* target = scene_->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(100, 0, 0));
    refresh();
    // Set before the style, so that entering orbit keeps this target instead of falling back to
    // the root node.
    man_->setTarget(target);
    man_->setStyle(OgreBites::CS_ORBIT);
    EXPECT_EQ(man_->getTarget(), target);
    const Ogre::Vector3 centre(100, 0, 0);
    auto distance = [&] { return (camera_->getPosition() - centre).length(); };
    ASSERT_NEAR(distance(), 150, 1e-3);

    // No button: only the wheel zooms, by 0.0008 of the distance per step.
    mouse(50, 50, 120);
    // 120 * 0.0008 * 150 is 14.4, so the distance falls to 135.6. The motion of 50 pixels on both
    // axes must not add to it.
    EXPECT_NEAR(distance(), 150 - 120 * 0.0008f * 150, 1e-2);

    // Right button: vertical motion zooms by 0.004 of the distance per pixel.
    man_->setYawPitchDist(Ogre::Degree(0), Ogre::Degree(15), 150);
    button(OIS::MB_Right, true);
    EXPECT_TRUE(man_->mZooming);
    mouse(0, 10, 0);
    // Ten pixels down give 10 * 0.004 * 150 = 6 more. The distance was put back to 150 above
    // because the step scales with the current distance.
    EXPECT_NEAR(distance(), 156, 1e-2);
    button(OIS::MB_Right, false);
    EXPECT_FALSE(man_->mZooming);

    // Left button: turn around the target 0.25 degrees per pixel, keeping the distance.
    man_->setYawPitchDist(Ogre::Degree(0), Ogre::Degree(0), 150);
    button(OIS::MB_Left, true);
    mouse(360, 0, 0);
    const float a = Ogre::Degree(-90).valueRadians();
    // 360 pixels to the right make a yaw of -90 degrees, which puts the camera 150 to the left of
    // the target, at (-50, 0, 0).
    expectNear(camera_->getPosition(), centre + Ogre::Vector3(150 * std::sin(a), 0, 150 * std::cos(a)), 1e-2f);
    button(OIS::MB_Left, false);
    EXPECT_FALSE(man_->mOrbiting);

    // Middle button does nothing.
    button(OIS::MB_Middle, true);
    EXPECT_FALSE(man_->mOrbiting || man_->mZooming);
}

TEST_F(SdkCameraManTest, StyleChanges)
{
    man_->setStyle(OgreBites::CS_ORBIT);
    Ogre::SceneNode* root = scene_->getRootSceneNode();

    // Back to free-look: tracking off, flying works again.
    man_->setStyle(OgreBites::CS_FREELOOK);
    EXPECT_EQ(camera_->getAutoTrackTarget(), nullptr);
    // Leaving orbit stops the tracking but keeps the target, which the later return to orbit
    // relies on.
    EXPECT_EQ(man_->getTarget(), root);
    down(OIS::KC_W);
    frames(1);
    EXPECT_GT(man_->mVelocity.length(), 0);

    // Manual: the held key is kept but nothing moves, buttons and mouse are ignored.
    man_->setStyle(OgreBites::CS_MANUAL);
    EXPECT_EQ(man_->getStyle(), OgreBites::CS_MANUAL);
    const Ogre::Vector3 position = camera_->getPosition();
    const Ogre::Quaternion orientation = camera_->getOrientation();
    frames(10);
    mouse(100, 100, 120);
    button(OIS::MB_Left, true);
    EXPECT_FALSE(man_->mOrbiting);
    // Exact comparison is right here, since manual style must not touch the camera at all.
    EXPECT_EQ(camera_->getPosition(), position);
    EXPECT_EQ(camera_->getOrientation(), orientation);

    // Manual to orbit keeps the earlier target and puts the camera back at orbit distance.
    man_->setStyle(OgreBites::CS_ORBIT);
    EXPECT_EQ(man_->getTarget(), root);
    EXPECT_NEAR(camera_->getPosition().length(), 150, 1e-3);

    // Setting the same target again leaves the camera where it is; null stops tracking.
    camera_->setPosition(1, 2, 3);
    man_->setTarget(root);
    // (1, 2, 3) is under 4 units from the root, far from the orbit distance of 150, so any
    // repositioning would show.
    EXPECT_EQ(camera_->getPosition(), Ogre::Vector3(1, 2, 3));
    man_->setTarget(nullptr);
    EXPECT_EQ(camera_->getAutoTrackTarget(), nullptr);
    mouse(100, 0, 120); // orbiting needs a target: nothing happens without one
    EXPECT_EQ(camera_->getPosition(), Ogre::Vector3(1, 2, 3));
}

} // namespace
