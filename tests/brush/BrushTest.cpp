#include "BrushFixture.h"

#include "Flags.h"

#include <OgreEntity.h>
#include <OgreSubEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterial.h>
#include <OgreTextureManager.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using brushtest::BrushFixture;
using Cell = std::pair<int, int>;

class Brush : public BrushFixture {};

TEST_F(Brush, SampleUnderAWorldPoint)
{
    struct Case { float x, z, column, row; };
    const Case cases[] = {
        {0, 0, 500, 500},       {-20, -20, 499, 499},  {19.99f, 0, 500, 500}, {-0.5f, 19.9f, 499, 500},
        {20, 40, 501, 502},     {-10000, 9999, 0, 999}, {-10000, 0, 0, 500},   {1234.5f, -777, 561, 461},
    };
    for (const Case& c : cases) {
        const Ogre::Vector2 v = ground->getPixeltoVertexCoords(c.x, c.z);
        EXPECT_EQ(v, Ogre::Vector2(c.column, c.row)) << "(" << c.x << ", " << c.z << ")";
    }
}

TEST_F(Brush, HeightDiscFallsOffLinearlyAndSparesTheOuterTenth)
{
    ground->setSelectedLayer(0);
    ground->drawCircle(500, 500, 10, 100);

    struct Case { long column, row; short expected; };
    const Case cases[] = {
        {500, 500, 100}, {505, 500, 50}, {500, 505, 50}, {495, 500, 50}, {508, 500, 20}, {500, 492, 20},
        {509, 500, 10},  // weight exactly 0.1 is kept
        {510, 500, 0},   // the rim: weight 0
        {507, 507, 0},   // inside the disc (98 <= 100) but weight about 0.01
        {508, 507, 0},   // outside the disc
        {511, 500, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(height(c.column, c.row), c.expected) << "(" << c.column << ", " << c.row << ")";

    // Nothing outside the disc's square changed.
    long changed = 0;
    for (long row = 0; row < 1000; ++row)
        for (long column = 0; column < 1000; ++column)
            if (height(column, row) != 0) {
                ++changed;
                EXPECT_LE((column - 500) * (column - 500) + (row - 500) * (row - 500), 81) << column << ", " << row;
            }
    EXPECT_GT(changed, 200);

    // A negative strength lowers by the same rule, from the current heights.
    ground->drawCircle(500, 500, 10, -30);
    EXPECT_EQ(height(500, 500), 70);
    EXPECT_EQ(height(505, 500), 35);
}

TEST_F(Brush, HeightStrokeHalfOffTheMapPaintsTheHalfOnIt)
{
    ground->setSelectedLayer(0);
    ground->drawCircle(2, 500, 5, 100);
    for (long column = 0; column <= 6; ++column)
        EXPECT_GT(height(column, 500), 0) << "column " << column;
    EXPECT_EQ(height(2, 500), 100);
    EXPECT_EQ(height(7, 500), 0) << "the rim";
    // Columns -3..-1 are off the map; they must not land at the end of the row before.
    for (long column = 990; column < 1000; ++column)
        for (long row = 495; row <= 505; ++row)
            EXPECT_EQ(height(column, row), 0) << column << ", " << row;

    // A corner stroke: only the quarter on the map changes.
    ground->drawCircle(999, 999, 5, 100);
    EXPECT_EQ(height(999, 999), 100);
    EXPECT_EQ(height(0, 0), 0);
    for (long column = 0; column < 10; ++column)
        EXPECT_EQ(height(column, 999), 0) << column;
}

TEST_F(Brush, ZeroRadiusChangesTheCentreAtFullStrength)
{
    ground->setSelectedLayer(0);
    ground->drawCircle(300, 400, 0, 77);
    EXPECT_EQ(height(300, 400), 77);
    for (const Cell& n : {Cell{299, 400}, Cell{301, 400}, Cell{300, 399}, Cell{300, 401}})
        EXPECT_EQ(height(n.first, n.second), 0);

    fillLayers(300, 400, 1, 10, 20, 30);
    ground->setSelectedLayer(3);
    ground->drawCircle(300, 400, 0, 150);
    // Full strength at the centre: the layer alone.
    EXPECT_EQ(channel(300, 400, 3), 255);
    EXPECT_EQ(channel(300, 400, 1), 0);
    EXPECT_EQ(channel(300, 400, 2), 0);
    EXPECT_EQ(channel(301, 400, 3), 30);
}

TEST_F(Brush, HeightSumsClampToTheSampleRange)
{
    ::Terrain* t = ground->getTerrainPtr();
    t->setPixel(100, 100, 32700);
    t->setPixel(200, 200, -32700);
    ground->setSelectedLayer(0);
    ground->drawCircle(100, 100, 0, 1000);
    ground->drawCircle(200, 200, 0, -1000);
    EXPECT_EQ(height(100, 100), 32767);
    EXPECT_EQ(height(200, 200), -32768);
    // Far beyond the range in one stroke, and an extreme strength.
    ground->drawCircle(100, 100, 3, 2000000000);
    ground->drawCircle(200, 200, 3, -2000000000);
    EXPECT_EQ(height(100, 100), 32767);
    EXPECT_EQ(height(101, 100), 32767);
    EXPECT_EQ(height(200, 200), -32768);
    EXPECT_EQ(height(200, 201), -32768);
}

TEST_F(Brush, PaintStrokeHalfOffTheMap)
{
    fillLayers(2, 500, 8, 0, 0, 0);
    fillLayers(995, 499, 5, 0, 0, 0);
    ground->setSelectedLayer(1);
    ground->drawCircle(2, 500, 5, 150);
    EXPECT_EQ(channel(2, 500, 1), 255);
    EXPECT_GT(channel(0, 500, 1), 0);
    EXPECT_EQ(channel(7, 500, 1), 0);
    for (long column = 994; column < 1000; ++column)
        EXPECT_EQ(channel(column, 499, 1), 0) << column;
}

// Pages are refreshed by block: the pages whose centre sample was raised straight in the store
// show it after the call (their bounds reach it), the others keep height 0.
class RefreshBlock : public BrushFixture {
protected:
    std::set<Cell> refreshedAfter(const std::function<void()>& call)
    {
        for (Strona* page : ground->lista)
            ground->getTerrainPtr()->setPixel(page->ob->posX + 25, page->ob->posY + 25, 300);
        call();
        std::set<Cell> cells;
        for (Strona* page : ground->lista)
            if (page->p0->getMesh()->getBounds().getMaximum().y == 300)
                cells.insert({page->xLocalPos, page->yLocalPos});
        for (Strona* page : ground->lista)
            ground->getTerrainPtr()->setPixel(page->ob->posX + 25, page->ob->posY + 25, 0);
        ground->refreshAllPlanes();
        return cells;
    }
    // The cells of the block that the start disc holds.
    static std::set<Cell> block(int i0, int i1, int j0, int j1)
    {
        std::set<Cell> cells;
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                if (i * i + j * j < 25)
                    cells.insert({i, j});
        return cells;
    }
};

TEST_F(RefreshBlock, StrokeRefreshesTheThreeByThreeAroundTheCell)
{
    buildStartDisc();
    ground->setSelectedLayer(0);
    // (499, -501) lies in cell (0, -1); (500, 0) in cell (1, 0).
    EXPECT_EQ(refreshedAfter([&] { ground->refreshInRadius(499, -501); }), block(-1, 1, -2, 0));
    EXPECT_EQ(refreshedAfter([&] { ground->refreshInRadius(500, 0); }), block(0, 2, -1, 1));
}

TEST_F(RefreshBlock, FourByFourBlockReachesTwoCellsBelowAndOneAbove)
{
    buildStartDisc();
    // Materials only: no page shows the new heights.
    EXPECT_TRUE(refreshedAfter([&] { ground->refreshInRadius(0, 0, false); }).empty());
    EXPECT_EQ(refreshedAfter([&] { ground->refreshInRadius(1600, -2400, true); }), block(0, 3, -4, -1));
}

TEST_F(RefreshBlock, UnbuiltPagesAreSkipped)
{
    buildStartDisc();
    // Around cell (5, 0) only the pages of the disc's edge exist.
    const std::set<Cell> refreshed = refreshedAfter([&] { ground->refreshInRadius(5000, 0, true); });
    EXPECT_EQ(refreshed, (std::set<Cell>{{3, -2}, {3, -1}, {3, 0}, {3, 1}, {4, -2}, {4, -1}, {4, 0}, {4, 1}}));
    EXPECT_EQ(refreshed, block(3, 6, -2, 1));
}

TEST_F(Brush, HeightStrokeShowsOnTheNinePages)
{
    buildStartDisc();
    ground->setSelectedLayer(0);
    // A stroke at the corner shared by pages (-1, -1), (0, -1), (-1, 0) and (0, 0).
    const Ogre::Vector2 sample = ground->getPixeltoVertexCoords(0, 0);
    ground->drawCircle(long(sample.x), long(sample.y), 25, 400);
    ground->refreshInRadius(0, 0);

    Ogre::Vector3 hit;
    for (const Ogre::Vector2& p : {Ogre::Vector2(0, 0), Ogre::Vector2(-0.01f, -0.01f), Ogre::Vector2(0.01f, -0.01f),
                                   Ogre::Vector2(-0.01f, 0.01f)}) {
        ASSERT_TRUE(groundBelow(p.x, p.y, hit));
        EXPECT_NEAR(hit.y, 400, 1) << p;
    }
    // 250 units (12.5 samples) away, the mesh interpolates between raised vertices.
    ASSERT_TRUE(groundBelow(250, 250, hit));
    EXPECT_GT(hit.y, 0);
    EXPECT_LT(hit.y, 400);
    ASSERT_TRUE(groundBelow(1600, 1600, hit));
    EXPECT_NEAR(hit.y, 0, 0.01);
}

// The green of a page's blend texture at one pixel of the layer map (the texture holds the page's
// square, crop pixel (0, 0) at the page's posX, posY).
float blendGreen(Strona* page, int x, int y)
{
    Ogre::TexturePtr texture =
        Ogre::TextureManager::getSingleton().getByName("AlphaBlendTexture" + page->ob->id, "General");
    Ogre::Image image;
    texture->convertToImage(image);
    return image.getColourAt(x - page->ob->posX, y - page->ob->posY, 0).g;
}

TEST_F(Brush, PaintStrokeReachesTheBlendTextures)
{
    buildStartDisc();
    ground->setSelectedLayer(1);
    fillLayers(525, 525, 10, 0, 0, 0);
    std::vector<Ogre::ResourceHandle> before;
    for (Strona* page : ground->lista)
        before.push_back(page->mat->getHandle());
    // Marks in the layer map that no page shows yet: one on page (2, 2), inside the block the
    // stroke refreshes, one on page (3, 0), outside it.
    Strona* inside = ground->getPlaneFromList(2, 2);
    Strona* outside = ground->getPlaneFromList(3, 0);
    ASSERT_TRUE(inside && outside);
    fillLayers(610, 610, 0, 0, 255, 0);
    fillLayers(660, 510, 0, 0, 255, 0);
    const float outsideBefore = blendGreen(outside, 660, 510);
    ASSERT_LT(outsideBefore, 1.0f);

    ground->drawCircle(525, 525, 10, 300); // centre of page (0, 0), full scale red
    ground->refreshInRadius(500, 500);     // cell (1, 1): pages 0..2 x 0..2

    // Every page keeps its one material; the entity draws with it.
    size_t i = 0;
    for (Strona* page : ground->lista) {
        EXPECT_EQ(page->mat->getHandle(), before[i++]) << page->ob->id;
        EXPECT_EQ(page->p0->getSubEntity(0)->getMaterial(), page->mat) << page->ob->id;
        EXPECT_EQ(countMaterials("Mat" + page->ob->id), 1u);
        EXPECT_TRUE(page->showsLayerSquare() || page == outside) << page->ob->id;
    }
    EXPECT_EQ(blendGreen(inside, 610, 610), 1.0f);
    EXPECT_EQ(blendGreen(outside, 660, 510), outsideBefore);
    EXPECT_FALSE(outside->showsLayerSquare());

    Strona* centre = ground->getPlaneFromList(0, 0);
    ASSERT_NE(centre, nullptr);
    Ogre::TexturePtr texture =
        Ogre::TextureManager::getSingleton().getByName("AlphaBlendTexture" + centre->ob->id, "General");
    ASSERT_TRUE(texture);
    EXPECT_EQ(centre->mat->getTechnique(0)->getPass(0)->getTextureUnitState(0)->_getTexturePtr(), texture);
    Ogre::Image image;
    texture->convertToImage(image);
    // Crop pixel (25, 25) is layer pixel (525, 525).
    EXPECT_EQ(image.getColourAt(25, 25, 0).r, 1.0f);
    EXPECT_EQ(image.getColourAt(25, 25, 0).g, 0.0f);
    // Weight 0.5 at distance 5: k = 0.5 x 300 / 50, cut to 1.
    EXPECT_EQ(image.getColourAt(30, 25, 0).r, 1.0f);
    // Weight 0.1 at distance 9: k = 0.6, 153 of 255.
    EXPECT_NEAR(image.getColourAt(34, 25, 0).r, 153 / 255.0f, 0.5f / 255);
    EXPECT_EQ(image.getColourAt(35, 25, 0).r, 0.0f);

    // The texture keeps its mipmap chain down to 1 x 1; each level averages the one above.
    EXPECT_EQ(texture->getNumMipmaps(), 5u);
    Ogre::Image levels;
    texture->convertToImage(levels, true);
    const Ogre::PixelBox top = levels.getPixelBox(0, 0);
    const Ogre::PixelBox half = levels.getPixelBox(0, 1);
    ASSERT_EQ(half.getWidth(), 25u);
    for (const Cell& p : {Cell{12, 12}, Cell{14, 12}, Cell{3, 20}}) {
        float sum = 0;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                sum += top.getColourAt(2 * p.first + dx, 2 * p.second + dy, 0).r;
        EXPECT_NEAR(half.getColourAt(p.first, p.second, 0).r, sum / 4, 1.0f / 255) << p.first << ", " << p.second;
    }
    EXPECT_EQ(levels.getPixelBox(0, 5).getWidth(), 1u);
}

TEST_F(Brush, PointerSphereUnderThePageParent)
{
    ground->creat3dPointer();
    Ogre::SceneNode* node = ground->get3dPointer();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, scene_->getSceneNode("SphereNode"));
    EXPECT_EQ(node->getParentSceneNode(), kafle_);
    EXPECT_EQ(node->getPosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(node->getScale(), Ogre::Vector3(15, 15, 15));
    EXPECT_EQ(node->getOrientation(), Ogre::Quaternion::IDENTITY);

    Ogre::Entity* sphere = scene_->getEntity("sphare");
    EXPECT_EQ(sphere->getParentSceneNode(), node);
    EXPECT_EQ(sphere->getMesh()->getName(), "sphere.mesh");
    EXPECT_EQ(sphere->getQueryFlags(), Ogre::uint32(Ogre::Flags::MOVING_OBJ));
    EXPECT_FALSE(sphere->getCastShadows());
    for (size_t i = 0; i < sphere->getNumSubEntities(); ++i)
        EXPECT_EQ(sphere->getSubEntity(i)->getMaterialName(), "Template/Red50");

    // Drawn with the rest of the scene.
    renderFrames(1);
}

} // namespace
