// The "Tri:" label's count: the scene is drawn into the compositor's texture, so the window's
// own statistics hold only the screen quad (and the GUI); the count over every render target
// holds the pages drawn.
#include "GroundGl.h"

#include "FrameTriangles.h"

#include <OgreCompositorManager.h>
#include <OgreRenderSystem.h>

namespace {

class FrameTrianglesTest : public terraintest::GroundGl {};

TEST_F(FrameTrianglesTest, CountsThePagesDrawnThroughTheCompositor)
{
    ASSERT_TRUE(Ogre::CompositorManager::getSingleton().addCompositor(viewport_, "blur", -1));
    Ogre::CompositorManager::getSingleton().setCompositorEnabled(viewport_, "blur", true);
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    ASSERT_EQ(ground->lista.size(), 69u);
    // High over the start disc, every page in sight: 69 pages of 512 triangles.
    camera_->setNearClipDistance(10);
    camera_->setFarClipDistance(50000);
    camera_->setPosition(100, 14000, 400);
    camera_->lookAt(100, 0, 350);
    renderFrames(2);

    const size_t pages = 69 * 512;
    EXPECT_GE(FrameTriangles::count(root_->getRenderSystem()), pages);
    EXPECT_LT(window_->getStatistics().triangleCount, pages) << "the window alone draws the screen quad";

    // Looking away from the ground, the pages are not drawn and not counted.
    camera_->lookAt(100, 30000, 350);
    renderFrames(2);
    EXPECT_LT(FrameTriangles::count(root_->getRenderSystem()), 512u);
}

} // namespace
