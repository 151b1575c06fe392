/*
 * Checks terrain pages through the engine objects they create: node, entity, mesh, material and
 * blend texture. The fixture loads one heightmap and one layer map, and makePage builds pages that
 * share both and hang under one parent node. Tests put known values into the maps, build or
 * refresh a page, then read the result back from the engine by name or through the page's
 * pointers. Resource names come from the page's position, so a second page at the same place
 * clashes with the first; tests that build there again clear the page list beforehand.
 */
#include "TerrainGl.h"

#include "Strona.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <cstring>

namespace {

using terraintest::LogCapture;

// Googletest makes a fresh fixture for each test, so heights or weights edited in one test do not
// carry over into the next.
class Page : public terraintest::TerrainGl {
protected:
    void SetUp() override
    {
        TerrainGl::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the loads below would run on a half-prepared engine.
        if (HasFatalFailure())
            return;
        terrain = std::make_unique<Terrain>("mapa.bin", 1000, 1000);
        layers = std::make_unique<LayersTextures>("terrain.png");
    }
    // Destroying a page removes its objects from the engine, as the tests below confirm, so it has
    // to happen while the engine is alive. Left to the member's own destructor, it would wait
    // until the whole fixture is destroyed.
    void releaseEngineObjects() override { pages.clear(); }

    // Builds the page at grid position (x, y) and keeps it in the list even when add refuses it,
    // so callers can inspect a failed page too. The returned pointer stays good until pages is
    // cleared: when the vector grows it moves the owning pointers, not the pages.
    Strona* makePage(int x, int y, int* result = nullptr)
    {
        pages.push_back(std::make_unique<Strona>(kafle_, terrain.get(), layers.get(), false));
        Strona* page = pages.back().get();
        // Colour and size are set before add, which builds from them. A page is 1000 units wide
        // over 50 samples, so neighbouring samples lie 20 units apart.
        page->setAmbient(Ogre::ColourValue(0.5f, 0.6f, 0.7f, 1));
        page->setPlainSize(1000, 50);
        const int r = page->add(x, y);
        if (result)
            *result = r;
        return page;
    }

    // Vertex heights in vertex order; the position element may live in its own buffer once the
    // mesh has been prepared for shadow volumes.
    std::vector<float> vertexHeights(Strona* page) { return vertexCoordinate(page, 1); }
    // One coordinate (0 x, 1 y, 2 z) of every vertex, in the page's own space.
    std::vector<float> vertexCoordinate(Strona* page, int axis)
    {
        Ogre::VertexData* data = page->p0->getMesh()->sharedVertexData;
        const Ogre::VertexElement* pos = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
        // The buffer is looked up through the element's source index and not assumed to be buffer
        // 0, because positions can be moved to a buffer of their own.
        Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(pos->getSource());
        std::vector<unsigned char> raw(buffer->getSizeInBytes());
        buffer->readData(0, raw.size(), raw.data());
        // Holds whichever axis was asked for, x and z as well as heights.
        std::vector<float> heights;
        for (size_t i = 0; i < data->vertexCount; ++i) {
            float y;
            // The byte position is vertex index times stride, plus the element's offset, plus 4
            // bytes per axis. With a 32-byte vertex and offset 0, the height of vertex 2 is at 2 *
            // 32 + 4 = 68. Copying the bytes avoids reading a float through an unsigned char
            // pointer.
            std::memcpy(&y, raw.data() + i * buffer->getVertexSize() + pos->getOffset() + 4 * axis, 4);
            heights.push_back(y);
        }
        return heights;
    }

    // True when no engine object of page `id` is left.
    bool nothingLeft(const std::string& id)
    {
        // Searches by name and needs no page, so it also serves for pages already destroyed or
        // refused.
        return !hasMesh("ground" + id) && !hasMaterial("Mat" + id) && !hasTexture("AlphaBlendTexture" + id) &&
               !scene_->hasSceneNode("gr" + id) && !scene_->hasEntity("GroundEntity" + id);
    }

    std::unique_ptr<Terrain> terrain;
    std::unique_ptr<LayersTextures> layers;
    // Declared after terrain and layers, so it is destroyed before them; the pages were given raw
    // pointers to both.
    std::vector<std::unique_ptr<Strona>> pages;
};

TEST_F(Page, BuildsInsideTheHeightmapAndRefusesOutside)
{
    // The id puts posY after "x:" and posX after "y:". Page (1, -2) has posX 500 + 50 * 1 = 550
    // and posY 500 - 50 * 2 = 400, hence "x:400y:550".
    struct Case {
        int x, y, result;
        const char* id;
        int posX, posY;
    };
    // Grid positions -10 to 9 are accepted on both axes, giving sample origins 0 to 950. One step
    // further, -11 gives -50 and 10 gives 1000, and both are refused. Each limit is tried on one
    // axis while the other stays at 0.
    const Case cases[] = {
        {0, 0, 1, "x:500y:500", 500, 500},    {1, -2, 1, "x:400y:550", 550, 400},
        {-10, 0, 1, "x:500y:0", 0, 500},      {9, 0, 1, "x:500y:950", 950, 500},
        {0, -10, 1, "x:0y:500", 500, 0},      {0, 9, 1, "x:950y:500", 500, 950},
        {-11, 0, -1, "x:500y:-50", -50, 500}, {10, 0, -1, "x:500y:1000", 1000, 500},
        {0, -11, -1, "x:-50y:500", 500, -50}, {0, 10, -1, "x:1000y:500", 500, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts at 0, which is neither outcome, so a result that was never written fails the
        // comparison.
        int result = 0;
        Strona* page = makePage(c.x, c.y, &result);
        EXPECT_EQ(result, c.result);
        // A refused page still has its position object, so the id and coordinates are checked for
        // both outcomes before the cases part.
        ASSERT_NE(page->ob, nullptr);
        EXPECT_EQ(page->ob->GetId(), c.id);
        EXPECT_EQ(page->ob->GetPositionX(), c.posX);
        EXPECT_EQ(page->ob->GetPositionY(), c.posY);
        EXPECT_EQ(page->xLocalPos, c.x);
        EXPECT_EQ(page->yLocalPos, c.y);
        if (c.result < 0) {
            EXPECT_TRUE(nothingLeft(c.id));
            continue;
        }
        const std::string id = c.id;
        ASSERT_TRUE(scene_->hasSceneNode("gr" + id));
        Ogre::SceneNode* node = scene_->getSceneNode("gr" + id);
        EXPECT_EQ(node->getParent(), kafle_);
        // The node stands at the middle of its page, hence the added 500: page (1, -2) is at
        // (1500, 0, -1500).
        EXPECT_EQ(node->getPosition(), Ogre::Vector3(1000.0f * c.x + 500, 0, 1000.0f * c.y + 500));
        Ogre::Entity* entity = scene_->getEntity("GroundEntity" + id);
        EXPECT_EQ(entity->getParentSceneNode(), node);
        EXPECT_EQ(entity->getMesh()->getName(), "ground" + id);
        EXPECT_EQ(entity->getQueryFlags(), 4u);
        EXPECT_FALSE(entity->getCastShadows());
        EXPECT_EQ(entity->getSubEntity(0)->getMaterialName(), "Mat" + id);
        EXPECT_TRUE(hasTexture("AlphaBlendTexture" + id));
    }
    renderFrames(1);

    pages.clear();
    // Runs over the refused cases as well, and the child count then shows that no node under
    // another name stayed behind.
    for (const Case& c : cases)
        EXPECT_TRUE(nothingLeft(c.id)) << c.id;
    EXPECT_EQ(kafle_->numChildren(), 0u);
}

TEST_F(Page, VerticesReadTheHeightmapEveryThreeAndAnEighthSamples)
{
    // Heights run from -1000 to 999 and change by 7 per column and 13 per row, so a vertex that
    // reads a neighbouring sample or swaps the axes shows up as a wrong height.
    for (long y = 0; y < 1000; ++y)
        for (long x = 0; x < 1000; ++x)
            terrain->setPixel(x, y, static_cast<short>((x * 7 + y * 13) % 2000 - 1000));
    Strona* page = makePage(2, -3);
    const int posX = 600, posY = 350;
    const std::vector<float> heights = vertexHeights(page);
    ASSERT_EQ(heights.size(), 289u);
    // Seventeen vertices span 50 samples, a step of 50 / 16 = 3.125 rounded down: step 5 is 15.625
    // and reads 15, step 8 is exactly 25. The last offset, 50, is the first sample of the next
    // page, so neighbours share their edge heights.
    const int offsets[17] = {0, 3, 6, 9, 12, 15, 18, 21, 25, 28, 31, 34, 37, 40, 43, 46, 50};
    for (int row = 0; row < 17; ++row)
        for (int col = 0; col < 17; ++col)
            // Vertex columns run along -x, so column 0 reads the page's high-x edge.
            EXPECT_EQ(heights[row * 17 + col], terrain->getPixel(posX + offsets[16 - col], posY + offsets[row]))
                << row << "," << col;

    // A later edit shows after refresh.
    terrain->setPixel(posX + 25, posY + 25, 1234);
    // The mesh holds its own copy of the heights, so an edit needs a refresh. The value 1234 lies
    // outside the pattern's range, and sample offset (25, 25) belongs to row 8, column 8, the
    // middle vertex.
    page->refresh();
    EXPECT_EQ(vertexHeights(page)[8 * 17 + 8], 1234);
}

// The last vertex column of a page at the map's high edge lies beyond the map (column 1000): it
// folds onto the edge (column 999) at the edge's height, so the page ends where the map does
// instead of dropping to height 0.
TEST_F(Page, VerticesBeyondTheHighEdgeFoldOntoIt)
{
    for (long y = 0; y < 1000; ++y)
        for (long x = 950; x < 1000; ++x)
            terrain->setPixel(x, y, 300);
    Strona* page = makePage(9, 0);
    const std::vector<float> heights = vertexHeights(page);
    const std::vector<float> xs = vertexCoordinate(page, 0);
    for (int row = 0; row < 17; ++row) {
        for (int col = 0; col < 17; ++col)
            EXPECT_EQ(heights[row * 17 + col], 300) << row << "," << col;
        // Column 0 is the high-x edge. Sample 999 is 49 samples into the page, so x is 49 * 20 -
        // 500 = 480 where an inner page would have 500.
        EXPECT_EQ(xs[row * 17 + 0], (999 - 950) * 20 - 500) << row << ": column 1000 folds onto column 999";
        // The next column keeps its regular place, 15 * 62.5 - 500 = 437.5; only the outermost one
        // moves.
        EXPECT_EQ(xs[row * 17 + 1], 15 * 1000.0f / 16 - 500) << row << ": the coarse grid's next line stays";
    }
    EXPECT_EQ(page->p0->getMesh()->getBounds().getMaximum().y, 300);
}

TEST_F(Page, BoundsAlwaysContainHeightZero)
{
    struct Case {
        short low, high;
        float boxLow, boxHigh;
    };
    // The box is stretched to take in height 0: heights 10 to 30 give 0 to 30, and -40 to -5 give
    // -40 to 0. A page flat at 0 gets a top of 2, so its box still has volume.
    const Case cases[] = {{0, 0, 0, 2}, {10, 30, 0, 30}, {-40, -5, -40, 0}, {-32768, -32768, -32768, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        // The loop includes 550 because the last vertex row and column read offset 50. Low and
        // high alternate like a chessboard, and the vertices land on both colours.
        for (long y = 500; y <= 550; ++y)
            for (long x = 500; x <= 550; ++x)
                terrain->setPixel(x, y, (x + y) % 2 ? c.low : c.high);
        Strona* page = makePage(0, 0);
        const Ogre::AxisAlignedBox box = page->p0->getMesh()->getBounds();
        EXPECT_EQ(box.getMinimum(), Ogre::Vector3(-500, c.boxLow, -500));
        EXPECT_EQ(box.getMaximum(), Ogre::Vector3(500, c.boxHigh, 500));
        // The lowest value a short can hold must reach the vertex buffer with its sign and size
        // intact.
        if (c.low == -32768) {
            EXPECT_EQ(vertexHeights(page)[0], -32768.0f);
        }
        // The next case builds at the same place and needs the same resource names free.
        pages.clear();
    }
}

TEST_F(Page, MaterialBlendsThreeTexturesThroughTheLayerCrop)
{
    Strona* page = makePage(0, 0);
    ASSERT_TRUE(page->mat);
    Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().getByName("Matx:500y:500", "General");
    ASSERT_EQ(mat, page->mat);
    ASSERT_EQ(mat->getNumTechniques(), 1u);
    Ogre::Technique* tech = mat->getTechnique(0);
    ASSERT_EQ(tech->getNumPasses(), 2u);

    Ogre::Pass* pass = tech->getPass(0);
    EXPECT_EQ(pass->getVertexProgramName(), "TerrainVP");
    EXPECT_EQ(pass->getFragmentProgramName(), "TerrainFP");
    Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
    // The lookup gives null for an unknown name, so this proves that the fragment program really
    // declares each sampler.
    for (const char* sampler : {"alpha", "texture0", "texture1", "texture2"})
        EXPECT_NE(params->_findNamedConstantDefinition(sampler), nullptr) << sampler;
    const Ogre::GpuProgramParameters::AutoConstantEntry* ambient = params->findAutoConstantEntry("ambient");
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->paramType, Ogre::GpuProgramParameters::ACT_AMBIENT_LIGHT_COLOUR);

    ASSERT_EQ(pass->getNumTextureUnitStates(), 4u);
    Ogre::TextureUnitState* alpha = pass->getTextureUnitState(0);
    EXPECT_EQ(alpha->getTextureName(), "AlphaBlendTexture" + page->ob->id);
    EXPECT_EQ(alpha->getTextureAddressingMode().u, Ogre::TAM_CLAMP);
    EXPECT_EQ(alpha->getTextureAddressingMode().v, Ogre::TAM_CLAMP);
    EXPECT_FLOAT_EQ(alpha->getTextureRotate().valueRadians(), 3.1415f);
    // In Ogre a texture scale below 1 shrinks the image: 0.2 repeats it five times over one unit
    // of texture coordinate, 0.25 four times.
    const struct {
        const char* name;
        float scale;
    } grounds[] = {{"Dirt.jpg", 0.2f}, {"terr_rock6.jpg", 0.25f}, {"grass_1024.jpg", 0.25f}};
    for (int i = 0; i < 3; ++i) {
        Ogre::TextureUnitState* unit = pass->getTextureUnitState(i + 1);
        EXPECT_EQ(unit->getTextureName(), grounds[i].name);
        EXPECT_EQ(unit->getTextureCoordSet(), 0u);
        EXPECT_FLOAT_EQ(unit->getTextureUScale(), grounds[i].scale);
        EXPECT_FLOAT_EQ(unit->getTextureVScale(), grounds[i].scale);
    }

    Ogre::Pass* lighting = tech->getPass(1);
    EXPECT_FALSE(lighting->hasVertexProgram());
    EXPECT_FALSE(lighting->hasFragmentProgram());
    EXPECT_EQ(lighting->getNumTextureUnitStates(), 0u);
    EXPECT_EQ(lighting->getAmbient(), Ogre::ColourValue(0.5f, 0.6f, 0.7f, 1));
    EXPECT_EQ(lighting->getDiffuse(), Ogre::ColourValue::White);
    // Source times destination colour plus destination times zero: the lighting pass multiplies
    // what the first pass drew. A blended colour of 0.8 under light of 0.5 ends as 0.4.
    EXPECT_EQ(lighting->getSourceBlendFactor(), Ogre::SBF_DEST_COLOUR);
    EXPECT_EQ(lighting->getDestBlendFactor(), Ogre::SBF_ZERO);
    EXPECT_TRUE(lighting->getLightingEnabled());

    renderFrames(2);
}

// Reads a texture's top level back into an 8-bit RGBA image, the layer map's format.
Ogre::Image readTexture(const Ogre::TexturePtr& texture)
{
    Ogre::Image image(Ogre::PF_BYTE_RGBA, texture->getWidth(), texture->getHeight());
    // The image has the texture's own size, so nothing is scaled; the engine converts the pixels
    // if the formats differ.
    texture->getBuffer()->blitToMemory(image.getPixelBox());
    return image;
}

TEST_F(Page, BlendTextureIsThePagesSquareOfTheLayerMap)
{
    // Page (-3, 2) starts at sample 500 - 150 = 350 across and 500 + 100 = 600 down, the corner
    // used for the crop below.
    Strona* inner = makePage(-3, 2);
    Ogre::TexturePtr texture =
        Ogre::TextureManager::getSingleton().getByName("AlphaBlendTexture" + inner->ob->id, "General");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getWidth(), 50u);
    EXPECT_EQ(texture->getHeight(), 50u);
    // Four bytes a pixel, as the driver keeps textures and as the layer map holds its weights
    // (the file has three): uploads need no conversion.
    EXPECT_EQ(layers->fileFormat, Ogre::PF_BYTE_RGB);
    EXPECT_EQ(layers->map.getFormat(), Ogre::PF_BYTE_RGBA);
    EXPECT_EQ(texture->getFormat(), Ogre::PF_BYTE_RGBA);
    Ogre::Image pixels = readTexture(texture);
    Ogre::Image crop = layers->getCropImage(350, 600, 50, 50);
    EXPECT_EQ(std::memcmp(pixels.getData(), crop.getData(), 50 * 50 * 4), 0);

    // A square that reaches past the layer map's edges keeps its size: the pixels beyond repeat
    // the edge's (not the whole map as one page's weights).
    layers->map = layers->getCropImage(0, 0, 980, 990);
    // This page wants columns and rows 950 to 999, but the shortened map ends at column 979 and
    // row 989, so 20 columns and 10 rows have to be filled from the edge.
    Strona* edge = makePage(9, 9);
    Ogre::TexturePtr clamped =
        Ogre::TextureManager::getSingleton().getByName("AlphaBlendTexture" + edge->ob->id, "General");
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->getWidth(), 50u);
    EXPECT_EQ(clamped->getHeight(), 50u);
    EXPECT_TRUE(edge->mat);
    const Ogre::Image edgePixels = readTexture(clamped);
    const Ogre::Image expected = MyImage::clampedCrop(layers->map, 950, 950, 50, 50);
    EXPECT_EQ(std::memcmp(edgePixels.getData(), expected.getData(), 50 * 50 * 4), 0);
    // Compares the last pixel of the 50 x 50 square with the last pixel of the 980 x 990 map, four
    // bytes each.
    EXPECT_EQ(std::memcmp(expected.getData() + (49 * 50 + 49) * 4, layers->map.getData() + (989 * 980 + 979) * 4, 4), 0)
        << "the corner beyond the map repeats the map's corner";
}

TEST_F(Page, RebuildsKeepOneMaterialAndOneTextureAndFlatMemory)
{
    Strona* page = makePage(0, 0);
    // Stays untouched while the other page is rebuilt, to show that a rebuild leaves other pages'
    // materials alone.
    Strona* neighbour = makePage(1, 0);
    const std::string id = page->ob->id;
    renderFrames(1);

    size_t atHalf = 0;
    // Odd rounds change a weight and even rounds rebuild from unchanged data. Both memory readings
    // follow a round that also rendered, so they compare like with like, and growth during the
    // first 500 rounds is not counted.
    for (int i = 1; i <= 1000; ++i) {
        if (i % 2)
            layers->map.setColourAt(Ogre::ColourValue(i % 256 / 255.0f, 0, 0), 510, 510, 0);
        page->refreshMaterial();
        if (i % 50 == 0)
            renderFrames(1);
        if (i == 500)
            atHalf = terraintest::residentBytes();
    }
    const size_t atEnd = terraintest::residentBytes();

    EXPECT_EQ(countMaterials("Mat" + id), 1u);
    EXPECT_EQ(countTextures("AlphaBlendTexture" + id), 1u);
    EXPECT_EQ(countMaterials("Mat"), 2u);
    EXPECT_EQ(countTextures("AlphaBlendTexture"), 2u);
    EXPECT_EQ(page->p0->getSubEntity(0)->getMaterial(), page->mat);
    EXPECT_EQ(Ogre::MaterialManager::getSingleton().getByName("Mat" + id, "General"), page->mat);
    EXPECT_EQ(neighbour->p0->getSubEntity(0)->getMaterial(), neighbour->mat);
    EXPECT_FALSE(page->p0->getCastShadows());
    EXPECT_EQ(page->mat->getTechnique(0)->getNumPasses(), 2u);
    // The newest weights are in the newest texture.
    Ogre::Image pixels = readTexture(Ogre::TextureManager::getSingleton().getByName("AlphaBlendTexture" + id, "General"));
    // Map pixel (510, 510) is (10, 10) inside the page that starts at 500. Its last edit came in
    // round 999, with red 999 % 256 = 231.
    EXPECT_EQ(pixels.getColourAt(10, 10, 0).getAsRGBA(), layers->map.getColourAt(510, 510, 0).getAsRGBA());

    // The sizes are unsigned, so a drop in memory must count as 0 and not wrap round. A leak of
    // one 50 x 50 x 4 byte copy per rebuild would add about 5 MB and break the 2 MB limit.
    EXPECT_LT(atEnd > atHalf ? atEnd - atHalf : 0, 2u * 1024 * 1024)
        << "resident memory grew from " << atHalf << " to " << atEnd << " bytes over the last 500 rebuilds";
}

TEST_F(Page, NameClashesAreLoggedAndLeaveForeignObjectsAlone)
{
    {
        // A mesh of the page's name already exists: the build fails and is logged.
        Ogre::MeshPtr foreign = Ogre::MeshManager::getSingleton().createManual("groundx:500y:500", "General");
        LogCapture log;
        int result = 0;
        makePage(0, 0, &result);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(log.contains("Exception: Add/refresh"));
        // The failed page is destroyed while the foreign mesh still exists, since its cleanup must
        // not remove by name a mesh it did not create.
        pages.clear();
        EXPECT_TRUE(hasMesh("groundx:500y:500"));
        // Frees the name, otherwise the next block's page would fail on its mesh before it got to
        // the material.
        Ogre::MeshManager::getSingleton().remove(foreign);
    }
    {
        // A material of the page's name already exists: the page is built without its material.
        Ogre::MaterialPtr foreign = Ogre::MaterialManager::getSingleton().create("Matx:500y:500", "General");
        LogCapture log;
        int result = 0;
        Strona* page = makePage(0, 0, &result);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(log.contains("Exception: Terrain - material0"));
        EXPECT_FALSE(page->mat);
        // The entity must not pick up the foreign material just because the name matches.
        EXPECT_NE(page->p0->getSubEntity(0)->getMaterial(), foreign);
        pages.clear();
        EXPECT_TRUE(hasMaterial("Matx:500y:500"));
        EXPECT_FALSE(scene_->hasEntity("GroundEntityx:500y:500"));
        Ogre::MaterialManager::getSingleton().remove(foreign);
    }
}

TEST_F(Page, BoundingBoxSwitch)
{
    Strona* page = makePage(0, 0);
    EXPECT_FALSE(page->cn0->getShowBoundingBox());
    page->setBoundingBox(true);
    EXPECT_TRUE(page->cn0->getShowBoundingBox());
    // The switch has to survive a refresh, not only the build it was set on.
    page->refresh();
    EXPECT_TRUE(page->cn0->getShowBoundingBox());
    page->setBoundingBox(false);
    EXPECT_FALSE(page->cn0->getShowBoundingBox());
    EXPECT_EQ(page->getAmbient(), Ogre::ColourValue(0.5f, 0.6f, 0.7f, 1));
}

} // namespace
