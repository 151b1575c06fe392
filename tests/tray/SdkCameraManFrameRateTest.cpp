// Free-look flying at frame rates from 60 down to 4 a second: a held key never takes the camera
// past its top speed, and after the release the camera slows down without reversing and stops.
#include "TestEngine.h"

#include "SdkCameraMan.h"

#include <cmath>
#include <memory>
#include <vector>

// The controlled camera is unattached and driven through its own deprecated calls.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using OgreBites::SdkCameraMan;

class SdkCameraManFrameRateTest : public testsupport::HeadlessEngine {};

TEST_F(SdkCameraManFrameRateTest, HeldKeysStayUnderTopSpeedAndReleasedOnesComeToRest)
{
    struct Case {
        float dt;   // seconds per frame
        bool fast;  // shift held with the movement key
    };
    const std::vector<Case> cases = {
        {0.016f, false}, {0.05f, false}, {0.1f, false}, {0.15f, false}, {0.2f, false}, {0.25f, false},
        {0.016f, true},  {0.25f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dt * 1000 << " ms frames" << (c.fast ? ", fast" : ""));
        SdkCameraMan man(camera_);
        camera_->setPosition(Ogre::Vector3::ZERO);
        camera_->setOrientation(Ogre::Quaternion::IDENTITY); // looking down -Z
        const float top = man.getTopSpeed() * (c.fast ? 20 : 1);
        const Ogre::FrameEvent frame{0, c.dt};
        auto step = [&] {
            const Ogre::Vector3 before = camera_->getPosition();
            man.frameRenderingQueued(frame);
            return camera_->getPosition() - before;
        };

        if (c.fast)
            man.injectKeyDown(OIS::KeyEvent(nullptr, OIS::KC_LSHIFT, 0));
        man.injectKeyDown(OIS::KeyEvent(nullptr, OIS::KC_W, 0));
        for (float held = 0; held < 1; held += c.dt) {
            const Ogre::Vector3 moved = step();
            ASSERT_LE(man.mVelocity.length(), top * 1.0001f) << "after " << held << " s held";
            ASSERT_LE(moved.length(), top * c.dt * 1.0001f) << "after " << held << " s held";
        }
        EXPECT_NEAR(man.mVelocity.z, -top, top * 1e-4f) << "a second of W reaches top speed";
        man.injectKeyUp(OIS::KeyEvent(nullptr, OIS::KC_W, 0));

        // After the release: speed along -Z only falls, never crosses zero, and ends.
        float speed = -man.mVelocity.z;
        float released = 0;
        float slow = -1;  // time until under 1% of top speed
        while (man.mVelocity != Ogre::Vector3::ZERO && released < 5) {
            const Ogre::Vector3 moved = step();
            released += c.dt;
            const float now = -man.mVelocity.z;
            ASSERT_GE(now, 0) << released << " s after the release";
            ASSERT_LE(now, speed) << released << " s after the release";
            ASSERT_LE(moved.z, 0) << released << " s after the release";
            EXPECT_FLOAT_EQ(man.mVelocity.x, 0);
            EXPECT_FLOAT_EQ(man.mVelocity.y, 0);
            if (slow < 0 && now < top * 0.01f)
                slow = released;
            speed = now;
        }
        EXPECT_GE(slow, 0);
        EXPECT_LE(slow, 1.0f) << "under 1% of top speed within a second";
        EXPECT_EQ(man.mVelocity, Ogre::Vector3::ZERO) << "at rest within 5 s";
        const Ogre::Vector3 stopped = camera_->getPosition();
        step();
        EXPECT_EQ(camera_->getPosition(), stopped);
    }
}

} // namespace
