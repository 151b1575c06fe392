/*
 * Checks what the mouse picking calls answer for a window position: the camera ray, the ground
 * point, whether ground is the nearest thing, and which object is hit. The fixture builds scene
 * and camera and hands both to the MouseActions object; the tests then place a crate, turn the
 * camera or raise the ground before asking. Expected ground points come from meeting the mouse ray
 * with the plane at height 0, so they hold only while the ground there is flat. After a move of
 * camera or crate the scene graph must be updated before the next ray is cast.
 */
#include "BrushFixture.h"

#include "Flags.h"
#include "MouseActions.h"
#include "MouseEvents.h"
#include "MyMovableObject.h"

#include <OgreEntity.h>
#include <OgreMeshManager.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Ogre::Flags;
using Ogre::Vector3;

// Marks an output point that no call has written. At y -7 it lies below the ground, so a real hit
// on ground or crate cannot equal it.
const Vector3 untouched(-7, -7, -7);

// The mouse questions over the start disc of a flat map (height 0), in a 640 x 480 window that
// the root created itself, as the editor's is. The camera looks down at the ground from above.
class Picking : public brushtest::BrushFixture {
protected:
    void SetUp() override
    {
        autoCreatedWindow_ = true;
        BrushFixture::SetUp();
        // A failed ASSERT in the base only returns from the base's SetUp, so without this check
        // the lines below could use a camera or scene that was never made.
        if (HasFatalFailure())
            return;
        buildStartDisc();
        camera_->setAspectRatio(640.0f / 480.0f);
        camera_->setFarClipDistance(5000);
        lookFrom(Vector3(300, 600, 1100), Vector3(300, 0, 300));
        mouse.mCamera = camera_;
        mouse.mSceneMgr = scene_;
    }

    void lookFrom(const Vector3& eye, const Vector3& target)
    {
        Ogre::SceneNode* node = camera_->getParentSceneNode();
        node->setPosition(eye);
        node->lookAt(target, Ogre::Node::TS_WORLD);
        // Ray queries test world bounds that Ogre refreshes in the scene graph update, normally
        // while rendering a frame. No frame is drawn between move and query here, so it is called
        // directly.
        scene_->_updateSceneGraph(camera_);
    }

    OIS::MouseEvent at(int x, int y) { return events.at(x, y); }

    // Where the ray under the mouse meets the flat ground.
    Vector3 groundUnder(int x, int y)
    {
        const Ogre::Ray ray = mouse.getFromCameraRay(at(x, y));
        const std::pair<bool, Ogre::Real> t = ray.intersects(Ogre::Plane(Vector3::UNIT_Y, 0));
        EXPECT_TRUE(t.first);
        return ray.getPoint(t.second);
    }

    // A 60-unit crate standing on the ground at `foot`.
    Ogre::Entity* crateAt(const Vector3& foot, Ogre::uint32 flags)
    {
        // Loaded as the scene loader loads meshes: readable (shadowed) buffers.
        Ogre::MeshManager::getSingleton().load("crate.mesh", "General", Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                                              Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true, true);
        Ogre::Entity* crate = scene_->createEntity("crate.mesh");
        crate->setQueryFlags(flags);
        scene_->getRootSceneNode()->createChildSceneNode(Vector3(foot.x, 0, foot.z))->attachObject(crate);
        scene_->_updateSceneGraph(camera_);
        return crate;
    }

    static std::string objectError(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    }

    Ogre::MouseActions mouse;
    testsupport::MouseEvents events{640, 480};
};

TEST_F(Picking, WindowCornersAreTheViewportCorners)
{
    struct Case { int x, y; float vx, vy; };
    // The last case, 160 / 640 = 0.25 and 360 / 480 = 0.75, would show swapped axes, which the
    // corners and the centre cannot.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{640, 480, 1, 1}, Case{320, 240, 0.5f, 0.5f}, Case{160, 360, 0.25f, 0.75f}}) {
        const Ogre::Ray got = mouse.getFromCameraRay(at(c.x, c.y));
        const Ogre::Ray expected = camera_->getCameraToViewportRay(c.vx, c.vy);
        EXPECT_TRUE(got.getOrigin().positionEquals(expected.getOrigin(), 1e-3f)) << c.x << ", " << c.y;
        EXPECT_LT((got.getDirection() - expected.getDirection()).length(), 1e-5f) << c.x << ", " << c.y;
    }
}

TEST_F(Picking, ObjectStandingOnTheGround)
{
    const Vector3 ground = groundUnder(320, 240);
    Ogre::Entity* crate = crateAt(ground, Flags::STATIC_OBJ);

    Vector3 hp = untouched;
    ASSERT_TRUE(mouse.getMouseHitPointGround(at(320, 240), hp));
    EXPECT_TRUE(hp.positionEquals(ground, 0.01f)) << hp << " instead of " << ground;

    Vector3 over = untouched;
    // False because the crate is nearer than the ground, yet the point is still written, with the
    // place on the crate.
    EXPECT_FALSE(mouse.mouseOverGround(at(320, 240), over));
    EXPECT_NE(over, untouched);
    EXPECT_GT(over.y, 1) << "the point lies on the crate";
    EXPECT_LE(over.y, 60.01f);
    EXPECT_LE(std::abs(over.x - ground.x), 30.01f);

    Vector3 picked = untouched;
    EXPECT_EQ(mouse.getObjectHitObject(at(320, 240), picked), Ogre::MyMovableObject::from(crate));
    EXPECT_TRUE(picked.positionEquals(over, 1e-3f));
}

TEST_F(Picking, BareGround)
{
    crateAt(groundUnder(320, 240), Flags::STATIC_OBJ);
    const Vector3 ground = groundUnder(100, 400);

    Vector3 hp = untouched;
    ASSERT_TRUE(mouse.getMouseHitPointGround(at(100, 400), hp));
    EXPECT_TRUE(hp.positionEquals(ground, 0.01f)) << hp;
    Vector3 over = untouched;
    EXPECT_TRUE(mouse.mouseOverGround(at(100, 400), over));
    EXPECT_TRUE(over.positionEquals(ground, 0.01f)) << over;
    Vector3 picked = untouched;
    EXPECT_EQ(objectError([&] { mouse.getObjectHitObject(at(100, 400), picked); }), "Thers no object to return");
}

TEST_F(Picking, Sky)
{
    // Placed before the camera turns upwards, since groundUnder needs a ray that comes down to the
    // plane.
    crateAt(groundUnder(320, 240), Flags::STATIC_OBJ);
    lookFrom(Vector3(300, 100, 1100), Vector3(300, 400, 300));

    Vector3 hp = untouched;
    EXPECT_FALSE(mouse.getMouseHitPointGround(at(320, 240), hp));
    EXPECT_FALSE(mouse.mouseOverGround(at(320, 240), hp));
    // One point serves both calls, as a miss must leave it alone.
    EXPECT_EQ(hp, untouched);
    EXPECT_EQ(objectError([&] { mouse.getObjectHitObject(at(320, 240), hp); }), "Thers no object to return");
    EXPECT_EQ(hp, untouched);
}

TEST_F(Picking, GroundFlagWithOtherBitsIsNotGround)
{
    const Vector3 ground = groundUnder(320, 240);
    Ogre::Entity* crate = crateAt(ground, Flags::GROUND_OBJ | Flags::STATIC_OBJ);

    // The ground-only ray does hit it: the engine's mask test is a bitwise and.
    Vector3 hp = untouched;
    ASSERT_TRUE(mouse.getMouseHitPointGround(at(320, 240), hp));
    EXPECT_GT(hp.y, 1) << "on the crate, not below it";

    Vector3 over = untouched;
    EXPECT_FALSE(mouse.mouseOverGround(at(320, 240), over));
    EXPECT_TRUE(over.positionEquals(hp, 1e-3f));
    Vector3 picked = untouched;
    // With both bits set the ground ray accepts the crate, but the other two calls treat it as an
    // object and not as ground.
    EXPECT_EQ(mouse.getObjectHitObject(at(320, 240), picked), Ogre::MyMovableObject::from(crate));
}

TEST_F(Picking, RaisedGroundIsHitWhereItNowIs)
{
    // A brush stroke under the mouse, then the same mouse position finds the new surface.
    Vector3 before = untouched;
    ASSERT_TRUE(mouse.getMouseHitPointGround(at(320, 240), before));
    const Ogre::Vector2 sample = ground->getPixeltoVertexCoords(before.x, before.z);
    ground->setSelectedLayer(0);
    ground->drawCircle(long(sample.x), long(sample.y), 20, 200);
    // drawCircle takes map samples while refreshInRadius takes world units, so the two pairs of
    // coordinates must not be exchanged.
    ground->refreshInRadius(int(before.x), int(before.z));
    scene_->_updateSceneGraph(camera_);

    Vector3 after = untouched;
    ASSERT_TRUE(mouse.getMouseHitPointGround(at(320, 240), after));
    // The slanting ray meets the near flank of the mound before its top, so the hit lies lower
    // than the peak of the stroke.
    EXPECT_GT(after.y, 100);
    EXPECT_LT((after - camera_->getDerivedPosition()).length(), (before - camera_->getDerivedPosition()).length());
}

} // namespace
