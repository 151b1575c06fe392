/*
 * Checks how the page manager turns viewer positions into a set of loaded terrain pages. The tests
 * move the viewer with dodajStrone and compare the manager's list with a model set built by disc,
 * within and joined: new pages come from a disc of cells nearer than 5, and old ones stay until
 * they are farther than 10. Calls build on each other, since the manager remembers its last cell
 * and the pages it has built. The last fixture constructs a manager with a null argument and
 * checks its start values and rounding without building pages.
 */
#include "GroundGl.h"

#include <OgreEntity.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using Cell = std::pair<int, int>;
using Cells = std::set<Cell>;

// Cells of the 1000 x 1000 map closer than 5 to (ci, cj).
Cells disc(int ci, int cj)
{
    // Integer offsets with a squared length below 25 number 69: (4, 2) gives 20 and is in, (3, 4)
    // and (5, 0) give 25 and are out. The clip to -10..9 cuts a disc near the edge, so disc(11, 0)
    // has only columns 7, 8 and 9, with 5 + 7 + 9 = 21 cells.
    Cells cells;
    for (int i = ci - 5; i <= ci + 5; ++i)
        for (int j = cj - 5; j <= cj + 5; ++j)
            if (i >= -10 && i <= 9 && j >= -10 && j <= 9 && Ogre::Vector2(ci - i, cj - j).length() < 5)
                cells.insert({i, j});
    return cells;
}

// Unlike disc, the limit is inclusive: with centre (11, 0) and limit 10, cell (1, 0) at distance
// 10 stays and (0, 0) at 11 goes.
Cells within(const Cells& cells, int ci, int cj, float maxDistance)
{
    Cells kept;
    for (const Cell& c : cells)
        if (Ogre::Vector2(ci - c.first, cj - c.second).length() <= maxDistance)
            kept.insert(c);
    return kept;
}

// Takes a by value, so the caller's set is unchanged by the merge.
Cells joined(Cells a, const Cells& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

class PageManagerTest : public terraintest::GroundGl {
protected:
    Cells listed()
    {
        Cells cells;
        for (Strona* page : ground->lista)
            cells.insert({page->xLocalPos, page->yLocalPos});
        // The set collapses repeated cells, so fewer cells than list entries means that two pages
        // share a cell.
        EXPECT_EQ(cells.size(), ground->lista.size()) << "a cell is listed twice";
        return cells;
    }

    // Whether the engine still holds objects of the page at grid (i, j).
    bool pageObjectsExist(int i, int j)
    {
        // True if even one of the five objects survives, so a false result shows that entity,
        // node, mesh, material and texture are all gone.
        const std::string id = ground->getNamePref(i, j);
        return scene_->hasEntity("GroundEntity" + id) || scene_->hasSceneNode("gr" + id) || hasMesh("ground" + id) ||
               hasMaterial("Mat" + id) || hasTexture("AlphaBlendTexture" + id);
    }
};

TEST_F(PageManagerTest, StartBuildsTheSixtyNinePageDiscInGridOrder)
{
    EXPECT_TRUE(ground->dodajStrone(Ogre::Vector3(100, 0, 350)));
    EXPECT_EQ(ground->last_x, 0);
    EXPECT_EQ(ground->last_y, 0);
    EXPECT_EQ(ground->lista.size(), 69u);
    EXPECT_EQ(listed(), disc(0, 0));
    std::vector<Cell> order;
    for (Strona* page : ground->lista)
        order.push_back({page->xLocalPos, page->yLocalPos});
    // Pairs compare by first and then second, so sorted means column by column, with j rising
    // inside each column.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(kafle_->numChildren(), 69u);
    for (const Cell& c : disc(0, 0))
        EXPECT_TRUE(scene_->hasEntity("GroundEntity" + ground->getNamePref(c.first, c.second)));
    renderFrames(1);
}

TEST_F(PageManagerTest, FirstCellIsOneOneSoStandingThereBuildsNothing)
{
    // A new manager starts with (1, 1) as its last cell, and a call in the last cell builds
    // nothing. 1000 rounds to 1, as do 1499.9 and 500 below; -499.9 and 499.9 round to 0 and
    // trigger the first build.
    EXPECT_TRUE(ground->dodajStrone(Ogre::Vector3(1000, 0, 1000)));
    EXPECT_TRUE(ground->lista.empty());
    ground->dodajStrone(Ogre::Vector3(1499.9f, 0, 500));
    EXPECT_TRUE(ground->lista.empty());
    ground->dodajStrone(Ogre::Vector3(-499.9f, 0, 499.9f));
    EXPECT_EQ(listed(), disc(0, 0));
}

TEST_F(PageManagerTest, CrossingFromFourNinetyNineToFiveHundredAddsTheLeadingEdge)
{
    ground->dodajStrone(Ogre::Vector3(499, 0, 0));
    // Copies the pointers and not the pages, so later comparisons test object identity.
    const std::list<Strona*> before = ground->lista;
    ASSERT_EQ(listed(), disc(0, 0));

    // The farthest old cells, such as (-4, 2), are about 5.4 from (1, 0) and under the removal
    // limit of 10, so the list only grows.
    ground->dodajStrone(Ogre::Vector3(500, 0, 0));
    EXPECT_EQ(ground->last_x, 1);
    EXPECT_EQ(listed(), joined(disc(0, 0), disc(1, 0)));
    // The pages already built stay the same objects, at the front of the list.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ground->lista.begin()));

    // Back across the border: nothing is rebuilt or removed.
    const std::list<Strona*> after = ground->lista;
    ground->dodajStrone(Ogre::Vector3(499, 0, 0));
    EXPECT_EQ(ground->lista, after);
}

TEST_F(PageManagerTest, SecondCallInTheSameCellChangesNothing)
{
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    const std::list<Strona*> before = ground->lista;
    // Started after the first call, so only messages from the repeated call are captured.
    terraintest::LogCapture log;
    EXPECT_TRUE(ground->dodajStrone(Ogre::Vector3(-499, 0, 499)));
    EXPECT_EQ(ground->lista, before);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PageManagerTest, ElevenCellMoveDropsTheFarPagesInOneCall)
{
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    ground->dodajStrone(Ogre::Vector3(11000, 0, 0));
    EXPECT_EQ(listed(), joined(within(disc(0, 0), 11, 0, 10), disc(11, 0)));
    // In column 1 only (1, 0) survives, at exactly 10; (1, 1) is sqrt(101) away and must lose its
    // engine objects as well as its list entry.
    for (const Cell& c : disc(0, 0))
        if (Ogre::Vector2(11 - c.first, -c.second).length() > 10) {
            EXPECT_FALSE(pageObjectsExist(c.first, c.second)) << c.first << "," << c.second;
        }
    for (Strona* page : ground->lista)
        EXPECT_LE(ground->getDistanceToPlayerPos(page->xLocalPos, page->yLocalPos), 10);
}

TEST_F(PageManagerTest, WalkingPastTheMapEdgeNeverListsColumnTen)
{
    // Carried from step to step, because pages left over from earlier cells stay until they pass
    // distance 10.
    Cells expected;
    // From cell 14 on, the disc has no column left on the map, yet (9, 0) is only 6 away at cell
    // 15 and stays listed.
    for (int ci = 0; ci <= 15; ++ci) {
        ground->dodajStrone(Ogre::Vector3(ci * 1000.0f, 0, 0));
        expected = joined(within(expected, ci, 0, 10), disc(ci, 0));
        ASSERT_EQ(listed(), expected) << "cell " << ci;
    }
    for (Strona* page : ground->lista)
        EXPECT_LT(page->xLocalPos, 10);
    EXPECT_FALSE(pageObjectsExist(10, 0));
    EXPECT_TRUE(ground->findPlaneOnList(9, 0));
}

TEST_F(PageManagerTest, AFailedPageIsLoggedLeftOffTheListAndTriedAgainLater)
{
    // Takes the mesh name that page (0, 0) needs, so building that one page fails.
    Ogre::MeshPtr foreign = Ogre::MeshManager::getSingleton().createManual("groundx:500y:500", "General");
    terraintest::LogCapture log;
    EXPECT_TRUE(ground->dodajStrone(Ogre::Vector3(0, 0, 0)));
    Cells expected = disc(0, 0);
    expected.erase({0, 0});
    EXPECT_EQ(listed(), expected);
    EXPECT_TRUE(log.contains("Exception: Add/refresh"));
    EXPECT_TRUE(hasMesh("groundx:500y:500"));

    Ogre::MeshManager::getSingleton().remove(foreign);
    foreign.reset();
    // The retry needs a change of cell, since a call in the same cell does nothing. (0, 0) is 1
    // away from (1, 0) and so is inside the new disc.
    ground->dodajStrone(Ogre::Vector3(1000, 0, 0));
    EXPECT_TRUE(ground->findPlaneOnList(0, 0));
}

TEST_F(PageManagerTest, ListQueriesBoxesAmbientAndRefresh)
{
    // Set before any page exists, so the check on pass 1 below shows that new pages take the
    // stored colour.
    ground->setAmbient(Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
    EXPECT_EQ(ground->getAmbient(), Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
    ground->dodajStrone(Ogre::Vector3(0, 0, 0));

    // The name crosses the axes: x is 500 + 50 * j = 400 and y is 500 + 50 * i = 550.
    EXPECT_EQ(ground->getNamePref(1, -2), "x:400y:550");
    Strona* page = ground->getPlaneFromList(1, -2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ob->id, "x:400y:550");
    EXPECT_EQ(page->mat->getTechnique(0)->getPass(1)->getAmbient(), Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
    EXPECT_EQ(ground->getPlaneFromList(5, 0), nullptr);
    EXPECT_FALSE(ground->findPlaneOnList(5, 0));
    EXPECT_FLOAT_EQ(ground->getDistanceToPlayerPos(3, 4), 5);

    ground->setAllBoundinBoxes(true);
    for (Strona* p : ground->lista)
        EXPECT_TRUE(p->cn0->getShowBoundingBox());
    // (5, 0) is 5 from the old cell and 4 from the new one, so it is built after the flag was set
    // and must pick it up. The page pointer stays valid, as (1, -2) is only 2 away.
    ground->dodajStrone(Ogre::Vector3(1000, 0, 0));
    EXPECT_TRUE(ground->getPlaneFromList(5, 0)->cn0->getShowBoundingBox());

    // Page (1, -2) covers samples 550 to 600 in x and 400 to 450 in y, so this is its middle and
    // becomes its highest point after the refresh.
    ground->getTerrainPtr()->setPixel(575, 425, 77);
    ground->refreshAllPlanes();
    EXPECT_EQ(page->p0->getMesh()->getBounds().getMaximum().y, 77);

    ground->setSelectedLayer(2);
    EXPECT_EQ(ground->getSelectedLayer(), 2);
    EXPECT_EQ(ground->getLayersTexturesPtr()->map.getWidth(), 1000u);

    ground->removeAllPlanes();
    EXPECT_TRUE(ground->lista.empty());
    EXPECT_EQ(kafle_->numChildren(), 0u);
    EXPECT_EQ(countMaterials("Mat"), 0u);
    EXPECT_EQ(countTextures("AlphaBlendTexture"), 0u);
}

TEST_F(PageManagerTest, MissingStoresRaiseAndKeepTheLoadedOnes)
{
    ::Terrain* loaded = ground->getTerrainPtr();
    // The pointer comparison below shows that a failed load leaves the earlier store in place.
    EXPECT_THROW(ground->loadTerrain("absent.bin", 1000, 1000), Ogre::FileNotFoundException);
    EXPECT_EQ(ground->getTerrainPtr(), loaded);
    EXPECT_THROW(ground->loadLayers("absent.png"), Ogre::Exception);
    EXPECT_NE(ground->getLayersTexturesPtr(), nullptr);
}

class PageManagerCells : public testsupport::HeadlessEngine {};

TEST_F(PageManagerCells, StartStateAndCellRounding)
{
    Ogre::Stronicowanie ground(nullptr);
    EXPECT_EQ(ground.last_x, 1);
    EXPECT_EQ(ground.last_y, 1);
    EXPECT_EQ(ground.radius, 5);
    EXPECT_EQ(ground.planeWeight, 1000);
    EXPECT_EQ(ground.planeElements, 50);
    EXPECT_FALSE(ground.showBoxes);
    EXPECT_EQ(ground.getSelectedLayer(), 0);
    EXPECT_EQ(ground.getAmbient(), Ogre::ColourValue(1, 1, 1, 1));
    EXPECT_EQ(ground.getTerrainPtr(), nullptr);

    // Each row is x, the expected first index, and z. Halves round away from zero: 500 gives 1,
    // -500 gives -1 and 2500 gives 3.
    const int cases[][3] = {{0, 0, 0},       {499, 0, 0},     {500, 1, 0},     {-499, 0, 0},
                            {-500, -1, 0},   {1499, 1, 0},    {1500, 2, 0},    {-1500, -2, 0},
                            {2500, 3, -500}, {-2499, -2, 499}, {9999, 10, 10000}};
    for (const auto& c : cases) {
        const std::pair<int, int> cell = ground.getPlaneXY(c[0], c[2]);
        EXPECT_EQ(cell.first, c[1]) << c[0];
        // The expected value is z run through the first axis, so both axes must round alike. The
        // two checks after the loop tie the second axis to fixed numbers.
        EXPECT_EQ(cell.second, ground.getPlaneXY(c[2], 0).first) << c[2];
    }
    EXPECT_EQ(ground.getPlaneXY(0, -500).second, -1);
    EXPECT_EQ(ground.getPlaneXY(0, 500).second, 1);
}

} // namespace
