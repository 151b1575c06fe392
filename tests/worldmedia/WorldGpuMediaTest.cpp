// The world's GPU media on RenderSystem_GL: terrain programs and their contract with the page
// material, the 3D pointer's material, the blur compositor and the ground textures.

#include "GlMediaEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

using Rgb = std::array<float, 3>;

float distance(const Rgb& a, const Rgb& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

Rgb meanColour(const Ogre::Image& image, size_t x0, size_t y0, size_t x1, size_t y1)
{
    Rgb sum{0, 0, 0};
    for (size_t y = y0; y < y1; ++y)
        for (size_t x = x0; x < x1; ++x) {
            const Ogre::ColourValue c = image.getColourAt(x, y, 0);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
    const float n = static_cast<float>((x1 - x0) * (y1 - y0));
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

const char* const kGroundTextures[] = {"Dirt.jpg", "terr_rock6.jpg", "grass_1024.jpg"};

class WorldGpuMedia : public testsupport::GlMediaEngine {
protected:
    Ogre::Image screen()
    {
        Ogre::Image image;
        image.create(Ogre::PF_BYTE_RGB, window_->getWidth(), window_->getHeight());
        window_->copyContentsToMemory(image.getPixelBox(), Ogre::RenderTarget::FB_AUTO);
        return image;
    }

    // Camera straight above the origin looking down: screen right is +x, screen up is -z.
    void lookDown(float height)
    {
        Ogre::SceneNode* node = camera_->getParentSceneNode();
        node->setPosition(0, height, 0);
        node->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    }

    // A flat 1000 x 1000 square at height 0 with a terrain page's texture coordinates: u runs from
    // 0 at the high-x edge to 1 at the low-x edge, v from 0 at the high-z edge to 1 at the low-z edge.
    void addPage(const std::string& material)
    {
        Ogre::ManualObject* page = scene_->createManualObject("page");
        page->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
        for (float z : {-500.0f, 500.0f})
            for (float x : {-500.0f, 500.0f}) {
                page->position(x, 0, z);
                page->normal(0, 1, 0);
                page->textureCoord((500 - x) / 1000, (500 - z) / 1000);
            }
        page->quad(0, 2, 3, 1);
        page->end();
        scene_->getRootSceneNode()->attachObject(page);
    }

    // The blend material a terrain page builds: the weights on unit 0 turned half round, the ground
    // textures on units 1 to 3 with their tiling. Only the textured pass, so colours are comparable.
    void makePageMaterial(const Ogre::Image& weights)
    {
        Ogre::TextureManager::getSingleton().loadImage("weights", "General", weights);
        Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().create("page material", "General");
        Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
        pass->setVertexProgram("TerrainVP");
        pass->setFragmentProgram("TerrainFP");
        Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
        params->setNamedConstant("alpha", 0);
        params->setNamedConstant("texture0", 1);
        params->setNamedConstant("texture1", 2);
        params->setNamedConstant("texture2", 3);
        params->setNamedAutoConstant("ambient", Ogre::GpuProgramParameters::ACT_AMBIENT_LIGHT_COLOUR, 0);
        Ogre::TextureUnitState* unit = pass->createTextureUnitState();
        unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
        unit->setTextureName("weights");
        unit->setTextureRotate(Ogre::Radian(3.1415f));
        const float scales[] = {0.2f, 0.25f, 0.25f};
        for (int i = 0; i < 3; ++i) {
            Ogre::TextureUnitState* ground = pass->createTextureUnitState(kGroundTextures[i], 0);
            ground->setTextureScale(scales[i], scales[i]);
        }
        scene_->setAmbientLight(Ogre::ColourValue::White);
    }

    Rgb textureMean(const char* name)
    {
        Ogre::Image image;
        image.load(name, "General");
        return meanColour(image, 0, 0, image.getWidth(), image.getHeight());
    }

    // Which ground texture's mean colour is nearest.
    int nearestLayer(const Rgb& colour)
    {
        int best = 0;
        for (int i = 1; i < 3; ++i)
            if (distance(colour, textureMean(kGroundTextures[i])) < distance(colour, textureMean(kGroundTextures[best])))
                best = i;
        return best;
    }
};

} // namespace

TEST_F(WorldGpuMedia, TerrainProgramsCompileWithTheMaterialsParameters)
{
    for (const char* name : {"TerrainVP", "TerrainFP"}) {
        Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().getByName(name, "General");
        ASSERT_TRUE(program) << name;
        program->load();
        EXPECT_TRUE(program->isSupported()) << name;
        EXPECT_FALSE(program->hasCompileError()) << name;
    }
    Ogre::GpuProgramPtr fp = Ogre::GpuProgramManager::getSingleton().getByName("TerrainFP", "General");
    const Ogre::GpuNamedConstants& constants = fp->getConstantDefinitions();
    for (const char* sampler : {"alpha", "texture0", "texture1", "texture2"}) {
        auto it = constants.map.find(sampler);
        ASSERT_NE(it, constants.map.end()) << sampler;
        EXPECT_EQ(it->second.constType, Ogre::GCT_SAMPLER2D) << sampler;
    }
    auto ambient = constants.map.find("ambient");
    ASSERT_NE(ambient, constants.map.end());
    EXPECT_EQ(ambient->second.constType, Ogre::GCT_FLOAT4);
}

TEST_F(WorldGpuMedia, EachWeightChannelPaintsItsGroundTextureTheRightWayRound)
{
    // Weights of a page's crop: dirt in the low-x, low-z quarter, rock in the high-x, low-z
    // quarter, grass elsewhere.
    Ogre::Image weights;
    weights.create(Ogre::PF_BYTE_RGB, 50, 50);
    for (size_t y = 0; y < 50; ++y)
        for (size_t x = 0; x < 50; ++x) {
            Ogre::ColourValue c(0, 0, 1);
            if (y < 25)
                c = x < 25 ? Ogre::ColourValue(1, 0, 0) : Ogre::ColourValue(0, 1, 0);
            weights.setColourAt(c, x, y, 0);
        }
    makePageMaterial(weights);
    addPage("page material");
    lookDown(800);
    renderFrames(2);

    const Ogre::Image image = screen();
    const size_t w = image.getWidth(), h = image.getHeight();
    // Screen up is low z; screen left is low x. Stay clear of the quarter borders.
    EXPECT_EQ(nearestLayer(meanColour(image, 10, 10, w / 2 - 20, h / 2 - 20)), 0) << "low x, low z";
    EXPECT_EQ(nearestLayer(meanColour(image, w / 2 + 20, 10, w - 10, h / 2 - 20)), 1) << "high x, low z";
    EXPECT_EQ(nearestLayer(meanColour(image, 10, h / 2 + 20, w - 10, h - 10)), 2) << "high z";
}

TEST_F(WorldGpuMedia, GroundTexturesLoadAndLookDistinct)
{
    Rgb means[3];
    for (int i = 0; i < 3; ++i) {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().load(kGroundTextures[i], "General");
        EXPECT_GE(texture->getWidth(), 256u) << kGroundTextures[i];
        means[i] = textureMean(kGroundTextures[i]);
    }
    EXPECT_GT(distance(means[0], means[1]), 0.08f);
    EXPECT_GT(distance(means[0], means[2]), 0.08f);
    EXPECT_GT(distance(means[1], means[2]), 0.08f);
    EXPECT_TRUE(Ogre::TextureManager::getSingleton().load("world_sky.jpg", "General"));
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getByName("World/Sky", "General"));
}

TEST_F(WorldGpuMedia, PointerMaterialIsHalfTransparentRed)
{
    Ogre::MaterialPtr red = Ogre::MaterialManager::getSingleton().getByName("Template/Red50", "General");
    ASSERT_TRUE(red);
    red->load();
    ASSERT_NE(red->getBestTechnique(), nullptr);

    viewport_->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
    addPage("Template/Red50");
    lookDown(800);
    renderFrames(2);
    const Ogre::Image image = screen();
    const Rgb c = meanColour(image, 100, 80, 220, 160);
    EXPECT_NEAR(c[0], 0.5f, 0.05f);
    EXPECT_NEAR(c[1], 0.0f, 0.05f);
    EXPECT_NEAR(c[2], 0.5f, 0.05f);
}

TEST_F(WorldGpuMedia, BlurSoftensEdgesGently)
{
    // A sharp vertical edge: red pointer material over the left half, blue background on the right.
    viewport_->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
    Ogre::ManualObject* half = scene_->createManualObject("half");
    half->begin("Template/Red50", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    for (Ogre::Vector3 p : {Ogre::Vector3(-2000, 0, -2000), Ogre::Vector3(0, 0, -2000), Ogre::Vector3(0, 0, 2000),
                            Ogre::Vector3(-2000, 0, 2000)})
        half->position(p);
    half->quad(3, 2, 1, 0);
    half->end();
    scene_->getRootSceneNode()->attachObject(half);
    lookDown(800);
    renderFrames(2);
    const Ogre::Image sharp = screen();

    Ogre::CompositorInstance* blur = Ogre::CompositorManager::getSingleton().addCompositor(viewport_, "blur");
    ASSERT_NE(blur, nullptr);
    Ogre::CompositorManager::getSingleton().setCompositorEnabled(viewport_, "blur", true);
    renderFrames(2);
    ASSERT_TRUE(blur->getEnabled());
    const Ogre::Image soft = screen();

    // Find the edge in the sharp image along the middle row, then compare both images around it.
    const size_t row = sharp.getHeight() / 2;
    size_t edge = 0;
    while (edge + 1 < sharp.getWidth() && sharp.getColourAt(edge + 1, row, 0).r > 0.25f)
        ++edge;
    ASSERT_GT(edge, 10u);
    ASSERT_LT(edge, sharp.getWidth() - 10);
    // Far from the edge the picture is unchanged; at the edge the step is spread over neighbours.
    EXPECT_NEAR(soft.getColourAt(20, row, 0).r, sharp.getColourAt(20, row, 0).r, 0.02f);
    EXPECT_NEAR(soft.getColourAt(sharp.getWidth() - 20, row, 0).b, sharp.getColourAt(sharp.getWidth() - 20, row, 0).b, 0.02f);
    const float stepSharp = sharp.getColourAt(edge, row, 0).r - sharp.getColourAt(edge + 1, row, 0).r;
    const float stepSoft = soft.getColourAt(edge, row, 0).r - soft.getColourAt(edge + 1, row, 0).r;
    EXPECT_GT(stepSharp, 0.4f);
    EXPECT_LT(stepSoft, 0.75f * stepSharp);
    EXPECT_GT(stepSoft, 0.1f) << "gentle: the edge must still be there";
}
