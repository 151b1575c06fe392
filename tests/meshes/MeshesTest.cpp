// The generated world meshes, loaded the way the editor loads them: from the project's media
// folders through resource group "General", drawn by RenderSystem_GL.

#include "GlMediaEngine.h"

#include <OgreAnimation.h>
#include <OgreBone.h>
#include <OgreSkeletonInstance.h>
#include <OgreSubMesh.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// What one mesh file is expected to hold. Sizes are ranges, so a shape may be adjusted a little
// without touching the table, while the buffer layout has to match exactly.
struct MeshCase {
    const char* name;
    float minHeight, maxHeight;  // top of the bounding box, world units
    float minWidth, maxWidth;    // larger of the x and z extents
    int subMeshes;
    bool shared;                 // vertices shared by all sub-meshes
    bool wideIndices;            // 32-bit index buffers
};

// The order matters within the side-by-side test, which pairs the row's index with its place in
// the picture. The number of rows also enters the count of files the generator must write, so a
// new mesh needs a row here.
const MeshCase kMeshes[] = {
    {"ninja.mesh", 175, 185, 50, 90, 2, true, false},
    {"sphere.mesh", 0.99f, 1.01f, 1.98f, 2.02f, 1, false, true},
    {"tree.mesh", 400, 600, 250, 450, 2, true, false},
    {"pine.mesh", 400, 600, 200, 350, 2, false, false},
    {"rock.mesh", 40, 120, 100, 200, 1, false, true},
    // The scattered instances' light meshes: the same sizes in fewer triangles.
    {"tree_scatter.mesh", 400, 600, 250, 450, 2, false, false},
    {"pine_scatter.mesh", 400, 600, 200, 350, 2, false, false},
    {"rock_scatter.mesh", 40, 120, 100, 200, 1, false, false},
    {"tree_far.mesh", 400, 600, 250, 450, 2, false, false},
    {"pine_far.mesh", 400, 600, 200, 350, 2, false, false},
    {"rock_far.mesh", 40, 120, 100, 200, 1, false, false},
    {"house.mesh", 330, 450, 380, 480, 2, false, false},
    {"crate.mesh", 59, 61, 59, 61, 1, false, false},
    {"fence.mesh", 80, 120, 180, 240, 1, false, false},
    {"lamppost.mesh", 300, 420, 30, 60, 2, false, false},
    {"well.mesh", 180, 280, 140, 200, 3, false, false},
};

const char* const kGenerator = PROJECT_BUILD_DIR "/tools/meshgen/meshgen";

class MeshesTest : public testsupport::GlMediaEngine {
protected:
    void SetUp() override
    {
        GlMediaEngine::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would go on to use a scene that may not exist.
        if (HasFatalFailure())
            return;
        scene_->setAmbientLight(Ogre::ColourValue(0.35f, 0.35f, 0.38f));
        Ogre::Light* sun = scene_->createLight("sun");
        sun->setType(Ogre::Light::LT_DIRECTIONAL);
        scene_->getRootSceneNode()->createChildSceneNode()->attachObject(sun);
        // The direction is set through the node, so the light has to be attached first; until then
        // it has no parent node to ask for.
        sun->getParentSceneNode()->setDirection(Ogre::Vector3(-0.5f, -1.0f, -0.8f).normalisedCopy(),
                                                Ogre::Node::TS_WORLD);
    }

    Ogre::MeshPtr load(const std::string& name)
    {
        return Ogre::MeshManager::getSingleton().load(name, Ogre::RGN_DEFAULT);
    }
};

// Reads the positions of one vertex set.
std::vector<Ogre::Vector3> readElement(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic)
{
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(semantic);
    std::vector<Ogre::Vector3> values;
    // A missing element gives an empty list, and a loop over that checks nothing. The callers
    // therefore assert that the normals exist before they read them.
    if (!element)
        return values;
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    // Holds the buffer locked until the function returns; the values are copied out before that.
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    const auto* base = static_cast<const unsigned char*>(lock.pData);
    // Vertices may begin at an offset within the buffer and may share it with other elements,
    // hence the start index and the step of a whole vertex size.
    for (size_t i = data->vertexStart; i < data->vertexStart + data->vertexCount; ++i) {
        float* f = nullptr;
        element->baseVertexPointerToElement(const_cast<unsigned char*>(base + i * buffer->getVertexSize()), &f);
        // Expects at least two floats per element. A third is read just for FLOAT3; a two-float
        // element gets z = 0 rather than the neighbouring data.
        values.emplace_back(f[0], f[1], element->getType() == Ogre::VET_FLOAT3 ? f[2] : 0.0f);
    }
    return values;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty string, so comparing it with non-empty contents
    // fails as it should.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(MeshesTest, EveryMeshHasTrianglesNormalsUvsMaterialsAndTrueBounds)
{
    for (const MeshCase& c : kMeshes) {
        SCOPED_TRACE(c.name);
        Ogre::MeshPtr mesh = load(c.name);
        // A failed ASSERT ends the whole test, so the meshes after this one go unchecked; a failed
        // EXPECT lets the loop go on. The trace above names the mesh in either case.
        ASSERT_EQ(mesh->getNumSubMeshes(), static_cast<size_t>(c.subMeshes));
        EXPECT_EQ(mesh->sharedVertexData != nullptr, c.shared);

        const Ogre::AxisAlignedBox& bounds = mesh->getBounds();
        const Ogre::Vector3 size = bounds.getSize();
        // Height is the top of the box above y = 0, not its extent. The sphere of radius 1 around
        // its origin thus has height 1 but width 2.
        EXPECT_GE(bounds.getMaximum().y, c.minHeight);
        EXPECT_LE(bounds.getMaximum().y, c.maxHeight);
        EXPECT_GE(std::max(size.x, size.z), c.minWidth);
        EXPECT_LE(std::max(size.x, size.z), c.maxWidth);

        std::set<std::string> materials;
        for (const Ogre::SubMesh* sub : mesh->getSubMeshes()) {
            EXPECT_EQ(sub->operationType, Ogre::RenderOperation::OT_TRIANGLE_LIST);
            EXPECT_EQ(sub->useSharedVertices, c.shared);
            ASSERT_GT(sub->indexData->indexCount, 0u);
            EXPECT_EQ(sub->indexData->indexCount % 3, 0u);
            EXPECT_EQ(sub->indexData->indexBuffer->getType(),
                      c.wideIndices ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT);
            // rfind with position 0 tries a match at the very start and nowhere else, so this is a
            // test for the prefix: "World/x" gives 0, "MyWorld/x" gives npos.
            EXPECT_EQ(sub->getMaterialName().rfind("World/", 0), 0u) << sub->getMaterialName();
            EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(sub->getMaterialName(), Ogre::RGN_DEFAULT))
                << sub->getMaterialName();
            materials.insert(sub->getMaterialName());

            // Sub-meshes that share vertices have no vertex data of their own, so the set has to
            // be picked before it is read.
            const Ogre::VertexData* data = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;
            const Ogre::VertexDeclaration* decl = data->vertexDeclaration;
            ASSERT_NE(decl->findElementBySemantic(Ogre::VES_NORMAL), nullptr);
            ASSERT_NE(decl->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 0), nullptr);
            for (const Ogre::Vector3& p : readElement(data, Ogre::VES_POSITION))
                ASSERT_TRUE(bounds.contains(p)) << p;
            for (const Ogre::Vector3& n : readElement(data, Ogre::VES_NORMAL))
                ASSERT_NEAR(n.length(), 1.0f, 1e-3f);
        }
        // A set keeps equal names once, so two sub-meshes with the same material would make it
        // smaller than the expected count.
        EXPECT_EQ(materials.size(), static_cast<size_t>(c.subMeshes)) << "each sub-mesh has its own material";

        Ogre::Entity* entity = scene_->createEntity(c.name);
        scene_->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
    }
    // The entities all stand at the origin, one inside the other. This frame just has to render
    // without failing; how each mesh looks is left to the side-by-side test.
    camera_->getParentSceneNode()->setPosition(0, 300, 1500);
    camera_->getParentSceneNode()->lookAt(Ogre::Vector3(0, 150, 0), Ogre::Node::TS_WORLD);
    renderFrames(1);
}

TEST_F(MeshesTest, NinjaWalksOnItsSkeletonFacingMinusZ)
{
    Ogre::MeshPtr mesh = load("ninja.mesh");
    ASSERT_TRUE(mesh->hasSkeleton());
    EXPECT_EQ(mesh->getSkeletonName(), "ninja.skeleton");
    // Every vertex is moved by a bone.
    EXPECT_EQ(mesh->getBoneAssignments().size(), mesh->sharedVertexData->vertexCount);
    // Feet at y = 0; the toes reach further towards -Z than anything reaches towards +Z.
    EXPECT_NEAR(mesh->getBounds().getMinimum().y, 0.0f, 2.0f);
    // The minimum z is negative, so its negation is the reach towards -Z as a positive length.
    EXPECT_GT(-mesh->getBounds().getMinimum().z, mesh->getBounds().getMaximum().z);

    Ogre::Entity* entity = scene_->createEntity("robot2", "ninja.mesh");
    scene_->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
    Ogre::AnimationState* walk = entity->getAnimationState("Walk");
    ASSERT_GT(walk->getLength(), 0.0f);

    Ogre::SkeletonInstance* skeleton = entity->getSkeleton();
    Ogre::Animation* animation = skeleton->getAnimation("Walk");
    // Poses the skeleton at a fraction of the cycle. Applying an animation adds to the bones'
    // current pose, so without the reset a second call would build on the first. The update from
    // the hips down then refreshes the derived positions. The result is returned by value, so a
    // later call doesn't alter an earlier one.
    auto footAt = [&](float fraction) {
        skeleton->reset();
        animation->apply(skeleton, fraction * walk->getLength());
        skeleton->getBone("Hips")->_update(true, false);
        return skeleton->getBone("Shin.L")->_getDerivedPosition();
    };
    // A quarter cycle in the left leg is forward (-Z), three quarters in it is back.
    const Ogre::Vector3 forward = footAt(0.25f), back = footAt(0.75f);
    // Forward is the smaller z, and the two poses must lie more than 20 units apart: -12 and 12
    // would pass, as -12 is below -8.
    EXPECT_LT(forward.z, back.z - 20.0f);
    // The cycle loops: its end pose is its start pose.
    EXPECT_TRUE(footAt(0.0f).positionEquals(footAt(1.0f), 1e-3f));

    // Played through the entity as the walking code does it, the animation renders.
    camera_->getParentSceneNode()->setFixedYawAxis(true);
    camera_->getParentSceneNode()->setPosition(300, 140, -150);
    camera_->getParentSceneNode()->lookAt(Ogre::Vector3(0, 90, 0), Ogre::Node::TS_WORLD);
    // An animation state has no effect on the entity until it is enabled. The loop below takes it
    // to 0.3, 0.6 and 0.9 seconds, wrapping if the cycle is shorter.
    walk->setEnabled(true);
    walk->setLoop(true);
    for (int i = 0; i < 3; ++i) {
        walk->addTime(0.3f);
        renderFrames(1);
        // For looking at by eye; nothing checks these pictures, and the next run overwrites them.
        window_->writeContentsToFile("/tmp/ninja-walk-" + std::to_string(i) + ".png");
    }
}

// Every mesh side by side at its own size (the sphere enlarged), lit, into /tmp/meshes.png; each
// one must show up in its own stretch of the picture.
TEST_F(MeshesTest, AllMeshesRenderSideBySide)
{
    const int width = 1600, height = 520;
    const float gap = 70.0f;
    // The stretch of world x given to one mesh, searched for drawn pixels after rendering.
    struct Placed {
        float left, right;
    };
    std::vector<Placed> placed;
    float cursor = 0.0f;
    for (const MeshCase& c : kMeshes) {
        // Converting one side to std::string compares the characters; two plain char pointers
        // would compare addresses.
        const bool sphere = c.name == std::string("sphere.mesh");
        const float scale = sphere ? 60.0f : 1.0f;
        Ogre::Entity* entity = scene_->createEntity(c.name);
        const Ogre::Vector3 size = entity->getMesh()->getBounds().getSize() * scale;
        // The slot is nine tenths of the mesh's larger side: a crate 60 wide gets 54, and with the
        // gap of 70 the next slot starts 124 further on.
        const float extent = std::max(size.x, size.z) * 0.9f;
        Ogre::SceneNode* node = scene_->getRootSceneNode()->createChildSceneNode();
        node->attachObject(entity);
        // The mesh's origin goes to the middle of its slot. The sphere is raised by its enlarged
        // radius of 60 so that it rests on the ground like the others.
        node->setPosition(cursor + extent / 2, sphere ? 60.0f : 0.0f, 0);
        node->setScale(scale, scale, scale);
        // The camera stands on the +Z side and the ninja faces -Z, so it needs over half a turn
        // more than the others to show its front.
        node->yaw(Ogre::Degree(c.name == std::string("ninja.mesh") ? 215 : 25));
        if (c.name == std::string("ninja.mesh")) {
            entity->getAnimationState("Walk")->setEnabled(true);
            entity->getAnimationState("Walk")->setTimePosition(0.2f);
        }
        placed.push_back({cursor, cursor + extent});
        cursor += extent + gap;
    }
    // The cursor ends one gap past the last slot, so adding another leaves a margin of one gap on
    // both sides. Two slots of 54 end at 178 with the cursor at 248: the view is 318 wide, centred
    // on 89, and runs from -70 to 248. The height follows the picture's proportions, so shapes
    // aren't stretched.
    const float viewWidth = cursor + gap, viewHeight = viewWidth * height / width;
    const float centreX = cursor / 2 - gap / 2;

    Ogre::TexturePtr target = Ogre::TextureManager::getSingleton().createManual(
        "MeshesShot", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, width, height, 0, Ogre::PF_BYTE_RGB, Ogre::TU_RENDERTARGET);
    Ogre::RenderTarget* rt = target->getBuffer()->getRenderTarget();
    Ogre::Camera* camera = scene_->createCamera("shot");
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(viewWidth, viewHeight);
    camera->setNearClipDistance(5);
    // Looking slightly down; the ground line sits low in the picture.
    const Ogre::Radian tilt = Ogre::Degree(10);
    // Tilting shortens heights by the cosine, so dividing by it puts the ground line exactly 0.38
    // of the view height below the middle, which is 0.12 above the lower edge, about 62 of the 520
    // pixels.
    const Ogre::Vector3 look(centreX, 0.38f * viewHeight / Ogre::Math::Cos(tilt), 0);
    Ogre::SceneNode* eye = scene_->getRootSceneNode()->createChildSceneNode(
        look + Ogre::Vector3(0, Ogre::Math::Sin(tilt), Ogre::Math::Cos(tilt)) * 4000.0f);
    eye->attachObject(camera);
    eye->lookAt(look, Ogre::Node::TS_WORLD);
    Ogre::Viewport* vp = rt->addViewport(camera);
    const Ogre::ColourValue background(0.55f, 0.68f, 0.82f);
    vp->setBackgroundColour(background);
    // The texture isn't drawn by a window's frame here, so it is rendered explicitly before its
    // contents are saved and copied.
    rt->update();
    rt->writeContentsToFile("/tmp/meshes.png");

    Ogre::Image shot;
    shot.create(Ogre::PF_BYTE_RGB, width, height);
    rt->copyContentsToMemory(shot.getPixelBox(), shot.getPixelBox());
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(kMeshes[i].name);
        // Turns world x into a pixel column. This is linear because the projection is orthographic
        // and the camera is tilted but not turned sideways. In the example of two slots, x = 54
        // gives 124 / 318 * 1600, column 623.
        auto column = [&](float x) { return static_cast<int>((x - (centreX - viewWidth / 2)) / viewWidth * width); };
        int drawn = 0;
        for (int y = 0; y < height; ++y)
            for (int x = std::max(0, column(placed[i].left)); x < std::min(width, column(placed[i].right)); ++x) {
                const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
                // The comparison applies to the whole sum and adds 1 or 0. The limit of 0.1 lies
                // well above the rounding of the background to bytes, which is at most 3 / 255
                // over the three channels.
                drawn += std::abs(c.r - background.r) + std::abs(c.g - background.g) + std::abs(c.b - background.b) > 0.1f;
            }
        EXPECT_GT(drawn, 60);
    }
    // The texture belongs to the global manager and not to the scene, so it is removed by name
    // holder here rather than left registered.
    Ogre::TextureManager::getSingleton().remove(target);
}

TEST(MeshGenerator, WritesIdenticalFilesEveryTimeAndMatchesTheBuild)
{
    // The process id keeps test runs going on at the same time out of each other's folders. The
    // folders aren't created here, so the generator has to make them, parents included.
    const std::filesystem::path base = std::filesystem::temp_directory_path() / ("meshgen-" + std::to_string(::getpid()));
    const std::filesystem::path first = base / "first", second = base / "second";
    ASSERT_EQ(std::system((std::string(kGenerator) + " " + first.string()).c_str()), 0);
    ASSERT_EQ(std::system((std::string(kGenerator) + " " + second.string()).c_str()), 0);

    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(first)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string bytes = readFile(entry.path());
        EXPECT_FALSE(bytes.empty());
        // Compared inside EXPECT_TRUE so that a difference doesn't print two whole binary files.
        EXPECT_TRUE(bytes == readFile(second / name));
        EXPECT_TRUE(bytes == readFile(std::filesystem::path(MEDIA_BUILD_DIR "/world") / name)) << "build output is stale";
        ++files;
    }
    // With the 16 rows of the table this makes 26 files. The loop compares what was written, and
    // this count notices a file that is missing or extra.
    EXPECT_EQ(files, std::size(kMeshes) + 1 + 9); // meshes, the skeleton, the textures
    std::filesystem::remove_all(base);
}

TEST(MeshGenerator, FailsWithoutAnOutputFolder)
{
    // The redirection keeps whatever the generator writes to its error stream out of the test's
    // output; the exit status alone is checked.
    EXPECT_NE(std::system((std::string(kGenerator) + " 2>/dev/null").c_str()), 0);
}
