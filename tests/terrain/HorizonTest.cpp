// The horizon beyond the page disc on a world of 2049 x 2049 samples (41 km across) with a
// mountain 14 km west of the start: it is drawn where only the background showed, leaves out
// exactly the listed pages wherever the disc goes (with skirts along the hole), follows strokes,
// paint and the layers' textures and their undo within a few frames, is never found by the
// editor's rays and is not written into the scene file.
#include "TerrainGl.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "DotSceneSaver.h"
#include "Flags.h"
#include "Horizon.h"
#include "HorizonWorld.h"
#include "LayersTextures.h"
#include "MeshInfo.h"
#include "MyRaycast.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "ViewReach.h"
#include "World.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreMeshManager.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>
#include <OgreViewport.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Ogre::Vector3;

// Builds a page disc and a coarse horizon over a generated world, then checks the horizon through
// drawn pixels, mesh triangles, its copy of the samples, shader constants, rays and the saved
// scene text. The fixture joins the two through the page manager's change callback, which hands
// the horizon the cells it must leave out. The horizon works in frames, so a test that moves the
// viewer or edits the world runs frames until nothing is pending and then looks at the result.
// World, pages and horizon refer to each other, which fixes the order they are made and released
// in.
const long SIDE = 2049;
const Vector3 START(100, 0, 350);
const terraintest::Mountain FAR_MOUNTAIN{-14000, 350, 3000, 3000};
const Ogre::ColourValue BACKGROUND(1, 0, 1);

typedef std::pair<int, int> Cell;

// Rounds down rather than towards zero, so that cells left of or before the origin keep their own
// numbers: (-3000, -2500) gives cell (-3, -3), where truncation would give row -2 and merge the
// two cells around zero.
Cell cellOf(float x, float z) { return Cell(int(std::floor(x / 1000)), int(std::floor(z / 1000))); }

// Holds one world with its page disc and horizon per test. Tests reach the pages through ground
// and the horizon's state through horizon; the helpers turn both into cells, triangles, frame
// counts and colours that can be compared.
class HorizonTest : public terraintest::TerrainGl {
protected:
    void addMedia() override
    {
        Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
        // The world's files are written before the folder is registered, so that they are there
        // when World loads them by name.
        folder_ = std::make_unique<terraintest::MediaFolder>();
        terraintest::writeMountainWorld(folder_->path(), SIDE, {FAR_MOUNTAIN});
        folder_->registerInGeneral();
    }

    void SetUp() override
    {
        TerrainGl::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested here before scene_ and the other engine objects are used.
        if (HasFatalFailure())
            return;
        scene_->setAmbientLight(Ogre::ColourValue(0.4f, 0.4f, 0.4f));
        Ogre::Light* sun = scene_->createLight("Sun");
        sun->setType(Ogre::Light::LT_DIRECTIONAL);
        sun->setDirection(Vector3(0.45f, -0.75f, 0.5f).normalisedCopy());
        // The world comes first because the pages and the horizon both take a plain pointer to it;
        // the horizon also takes the address of the pages' textures and so comes last.
        world = std::make_unique<World>();
        world->load("mapa.bin", "terrain.png");
        ground = std::make_unique<Ogre::Stronicowanie>(kafle_, world.get());
        ground->setAmbient(scene_->getAmbientLight());
        DataConnectSing::getSingleton()->getDataConnector()->ground = ground.get();
        // The start disc is built before the callback exists, which is why the callback is called
        // once by hand below; otherwise the horizon would not learn of these first pages.
        ground->dodajStrone(START);
        horizon = std::make_unique<Horizon>(kafle_, world.get(), &ground->groundTextures(), 40000);
        horizon->setAmbient(ground->getAmbient());
        ground->onPagesChanged = [this] { horizon->setPages(listed()); };
        ground->onPagesChanged();
        // Completes the horizon for the start position here, so that the tests can look at its
        // entities and copy without running frames first.
        horizon->finish(START);
    }

    void releaseEngineObjects() override
    {
        // The shared connector lets go of the page manager before it is destroyed. The rest goes
        // in reverse order of creation, because the horizon points into the pages and the world,
        // and the pages point into the world.
        DataConnectSing::getSingleton()->getDataConnector()->ground = nullptr;
        horizon.reset();
        ground.reset();
        world.reset();
    }

    // Gives the cell of each page in the manager's list, in list order. The page's yLocalPos is
    // the cell along world z, so the pairs compare directly with those of cellOf().
    std::vector<Cell> listed() const
    {
        std::vector<Cell> cells;
        for (const Strona* page : ground->lista)
            cells.emplace_back(page->xLocalPos, page->yLocalPos);
        return cells;
    }

    // The horizon's triangles as drawn, in world space.
    struct Triangle {
        Vector3 a, b, c;
        // Tells ground from skirts by the vertical part of the unit normal: a flat triangle gives
        // 1, an upright one 0. A slope of 50 units up per unit across still gives about 0.02 and
        // counts as ground. The absolute value makes the winding irrelevant.
        bool level() const { return std::abs((b - a).crossProduct(c - a).normalisedCopy().y) > 0.01f; }
        Vector3 centre() const { return (a + b + c) / 3; }
    };
    // Reads back the meshes of the entities now shown and places them with their node's derived
    // transform, so that the corners compare directly with page cells and world points.
    std::vector<Triangle> drawnTriangles() const
    {
        std::vector<Triangle> triangles;
        MeshInfo info;
        for (Ogre::Entity* entity : horizon->shownEntities()) {
            const Ogre::Node* node = entity->getParentNode();
            size_t vertexCount = 0, indexCount = 0;
            Vector3* vertices = nullptr;
            Ogre::uint32* indices = nullptr;
            info.getMeshInformation(entity->getMesh(), vertexCount, vertices, indexCount, indices,
                                    node->_getDerivedPosition(), node->_getDerivedOrientation(), node->_getDerivedScale());
            for (size_t k = 0; k + 2 < indexCount; k += 3)
                triangles.push_back({vertices[indices[k]], vertices[indices[k + 1]], vertices[indices[k + 2]]});
            // getMeshInformation allocates both arrays and leaves them to the caller, so they are
            // freed for each entity once the triangles are copied.
            delete[] vertices;
            delete[] indices;
        }
        return triangles;
    }

    // Frames until the horizon has nothing pending (at most `most`); how many it took.
    int framesUntilDone(const Vector3& viewer, int most)
    {
        int frames = 0;
        // The first frame runs even when nothing is pending yet, so that a change the horizon
        // notices only within a frame is not missed. A result equal to the limit may mean that
        // work is left, so callers also check pending() or a smaller bound.
        while (frames < most && (frames == 0 || horizon->pending())) {
            horizon->frame(viewer);
            ++frames;
        }
        return frames;
    }

    // The window's colour at (x, y) pixels after drawing a frame.
    Ogre::ColourValue pixelAt(int x, int y)
    {
        root_->renderOneFrame();
        Ogre::Image picture(Ogre::PF_BYTE_RGBA, window_->getWidth(), window_->getHeight());
        // The first argument is the region of the window and the second the destination; the
        // picture has the window's size, so the whole window is copied. Row 0 is the top.
        window_->copyContentsToMemory(picture.getPixelBox(), picture.getPixelBox());
        return picture.getColourAt(size_t(x), size_t(y), 0);
    }

    // Declared in order of dependence: members are destroyed in reverse, so even without
    // releaseEngineObjects() the horizon would go before the pages and the pages before the world.
    std::unique_ptr<World> world;
    std::unique_ptr<Ogre::Stronicowanie> ground;
    std::unique_ptr<Horizon> horizon;
};

bool sameColour(const Ogre::ColourValue& a, const Ogre::ColourValue& b)
{
    // Allows a little less than 0.02 per channel, about 5 steps of 255, for rounding in the
    // window's format. Alpha is not compared.
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

TEST_F(HorizonTest, AFarMountainShowsBeyondThePagesWhereOnlyTheBackgroundShowedBefore)
{
    // Magenta is unlike the colours of the terrain, so a pixel of this colour means that nothing
    // was drawn there.
    viewport_->setBackgroundColour(BACKGROUND);
    camera_->setNearClipDistance(25);
    camera_->setPosition(START.x, 300, START.z);
    camera_->lookAt(START.x - 1000, 300, START.z);
    ViewReach reach(scene_, camera_, ground.get());
    reach.takeScene();
    reach.setHorizon(horizon.get());
    reach.update(300);
    // Checked before the pixels, so that a mountain cut off by the far plane is not mistaken for
    // one the horizon failed to draw.
    ASSERT_GE(camera_->getFarClipDistance(), 2 * horizon->viewDistance());

    // A point on the mountain's slope, 1 km below its peak: 14 km away, far beyond the disc.
    const Vector3 slope(FAR_MOUNTAIN.x + 1000, FAR_MOUNTAIN.height * 2 / 3 - 100, FAR_MOUNTAIN.z);
    // Multiplying a Vector3 by the projection matrix also divides by w, which gives screen
    // coordinates from -1 to 1. The matrices are read after reach.update(), which may change the
    // clip distances.
    const Vector3 onScreen = camera_->getProjectionMatrix() * (camera_->getViewMatrix() * slope);
    // Maps -1..1 to pixels and turns y over, because screen y points up and image rows run down:
    // (0, 0.5) becomes the middle column, a quarter of the height from the top.
    const int x = int((onScreen.x + 1) / 2 * window_->getWidth()), y = int((1 - onScreen.y) / 2 * window_->getHeight());
    ASSERT_TRUE(x > 0 && y > 0 && x < int(window_->getWidth()) && y < int(window_->getHeight()));

    const Ogre::ColourValue withHorizon = pixelAt(x, y);
    EXPECT_FALSE(sameColour(withHorizon, BACKGROUND)) << "the mountain is not drawn";
    // Hiding the horizon and drawing the same pixel again shows that the colour came from it and
    // not from a page or another object.
    for (Ogre::Entity* entity : horizon->entities())
        entity->setVisible(false);
    EXPECT_TRUE(sameColour(pixelAt(x, y), BACKGROUND)) << "something else than the horizon draws the mountain";
}

TEST_F(HorizonTest, LeavesOutExactlyTheListedPagesWhereverTheDiscGoes)
{
    // The stops take the disc a few cells away, to negative cells, diagonally and close to a
    // corner of the map, where part of the disc has no ground under it.
    const Vector3 viewers[] = {START, Vector3(4600, 0, 350), Vector3(-3000, 0, -2500), Vector3(9000, 0, 9000),
                               Vector3(-19000, 0, 19000)};
    for (const Vector3& viewer : viewers) {
        SCOPED_TRACE(Ogre::StringConverter::toString(viewer));
        // Moving the disc calls onPagesChanged when its pages change, which passes the new list to
        // the horizon; the frames after it then carry out the change.
        ground->dodajStrone(viewer);
        framesUntilDone(viewer, 1000);
        ASSERT_FALSE(horizon->pending());
        const std::vector<Cell> pages = listed();
        const std::set<Cell> listedCells(pages.begin(), pages.end());
        ASSERT_FALSE(listedCells.empty());

        std::set<Cell> covered;
        // The page borders skirts hang from: (0, line x / 1000, cell row) for borders along z, (1,
        // line z / 1000, cell column) for borders along x.
        std::set<std::tuple<int, int, int>> skirts;
        for (const Triangle& triangle : drawnTriangles()) {
            if (!triangle.level()) {
                const Vector3 centre = triangle.centre();
                if (std::abs(triangle.a.x - triangle.b.x) < 0.5f && std::abs(triangle.a.x - triangle.c.x) < 0.5f)
                    skirts.insert(std::make_tuple(0, int(std::lround(centre.x / 1000)), int(std::floor(centre.z / 1000))));
                else if (std::abs(triangle.a.z - triangle.b.z) < 0.5f && std::abs(triangle.a.z - triangle.c.z) < 0.5f)
                    skirts.insert(std::make_tuple(1, int(std::lround(centre.z / 1000)), int(std::floor(centre.x / 1000))));
                // Skirts stand on a border shared by two cells, so they must not count as covering
                // either.
                continue;
            }
            // The centre decides the cell, because corners on a border would belong to two cells
            // at once.
            const Vector3 centre = triangle.centre();
            const Cell cell = cellOf(centre.x, centre.z);
            EXPECT_EQ(listedCells.count(cell), 0u) << "a horizon triangle lies over the page of cell " << cell.first << ","
                                                   << cell.second;
            covered.insert(cell);
        }
        // Every border between a page and the horizon has a skirt on the horizon's side.
        int bare = 0;
        for (const Cell& page : listedCells) {
            // Page (i, j) spans lines i to i + 1 along x and j to j + 1 along z. Page (2, 0)
            // beside horizon cell (3, 0) therefore needs skirt (0, 3, 0). A neighbour that is
            // another page or lies off the map asks for none.
            const int i = page.first, j = page.second;
            bare += covered.count({i + 1, j}) && !skirts.count(std::make_tuple(0, i + 1, j));
            bare += covered.count({i - 1, j}) && !skirts.count(std::make_tuple(0, i, j));
            bare += covered.count({i, j + 1}) && !skirts.count(std::make_tuple(1, j + 1, i));
            bare += covered.count({i, j - 1}) && !skirts.count(std::make_tuple(1, j, i));
        }
        EXPECT_EQ(bare, 0) << "borders between pages and the horizon without a skirt";
        // Every cell of the map within 12 km of the viewer is a page or the horizon's.
        Ogre::Real minX, maxX, minZ, maxZ;
        ground->mapExtent(minX, maxX, minZ, maxZ);
        int gaps = 0;
        // Rounding outwards takes in the cells the map fills only in part: an extent of -20480 to
        // 20480 gives cells -21 to 20. Distance is measured from the viewer to the cell's centre.
        for (int i = int(std::floor(minX / 1000)); i < int(std::ceil(maxX / 1000)); ++i)
            for (int j = int(std::floor(minZ / 1000)); j < int(std::ceil(maxZ / 1000)); ++j)
                if (Ogre::Vector2((i + 0.5f) * 1000 - viewer.x, (j + 0.5f) * 1000 - viewer.z).length() < 12000 &&
                    !listedCells.count({i, j}) && !covered.count({i, j}))
                    ++gaps;
        EXPECT_EQ(gaps, 0);
    }
}

TEST_F(HorizonTest, FollowsAStrokeAndItsUndoWithinAFewFrames)
{
    // Copy sample (M, N) at world (-12000, 0), far beyond the disc, on the mountain's foot: a
    // vertex of its tile at every stride the tile may take there.
    ASSERT_EQ(horizon->copy().step(), 5);
    const long M = -120, N = 0, RAISED = 3500;
    // Turns the copy sample into map samples counted from the middle one, 1024: column 1024 - 120
    // * 5 = 424 and row 1024. At 20 units a sample, that column lies at x = -12000.
    const long column = SIDE / 2 + M * 5, row = SIDE / 2 + N * 5;
    // Reaches 10 map samples, or two copy steps, to each side, so the copy sample and its
    // neighbours all lie inside the change. Both ends are included.
    const World::Rect rect{column - 10, row - 10, column + 10, row + 10};
    for (const World::Data what : {World::HEIGHTS, World::LAYERS}) {
        SCOPED_TRACE(what == World::HEIGHTS ? "heights" : "layers");
        Terrain* terrain = world->terrain();
        Ogre::Image& layers = world->layers()->map;
        // The copy's green weight (layer 2) there.
        auto weightAt = [&] {
            const HorizonCopy& copy = horizon->copy();
            return int(copy.weights()[std::size_t((N - copy.firstN()) * copy.columns() + (M - copy.firstM())) * 4 + 1]);
        };
        const float heightBefore = horizon->copy().height(M, N);
        const int weightBefore = weightAt();
        std::vector<short> keptHeights;
        std::vector<Ogre::ColourValue> keptColours;
        for (long r = rect.y0; r <= rect.y1; ++r)
            for (long c = rect.x0; c <= rect.x1; ++c) {
                // Heights and colours are both kept whichever is changed, so that one undo loop
                // serves both passes. The values lie row by row, and the undo must walk the
                // rectangle in the same order.
                keptHeights.push_back(terrain->getPixel(c, r));
                keptColours.push_back(layers.getColourAt(size_t(c), size_t(r), 0));
                if (what == World::HEIGHTS)
                    terrain->setPixel(c, r, RAISED);
                else
                    layers.setColourAt(Ogre::ColourValue(0, 1, 0, 0), size_t(c), size_t(r), 0);
            }
        // The notice follows the writing, since it tells the horizon which samples to read again.
        world->changed(rect, what);
        EXPECT_EQ(horizon->copy().height(M, N), heightBefore) << "the copy changes in the frames, not in the notice";
        // The limit of 50 ends the loop if the horizon never finishes; the count then exceeds 8
        // and the test fails instead of hanging.
        EXPECT_LE(framesUntilDone(START, 50), 8);
        EXPECT_FALSE(horizon->pending());
        if (what == World::HEIGHTS) {
            EXPECT_EQ(horizon->copy().height(M, N), RAISED);
            bool raised = false;
            // A correct copy does not prove that the mesh was rebuilt from it, so the raised point
            // is also looked for among the drawn corners.
            for (const Triangle& triangle : drawnTriangles())
                for (const Vector3& corner : {triangle.a, triangle.b, triangle.c})
                    raised = raised || (corner.positionEquals(Vector3(-12000, RAISED, 0), 0.5f));
            EXPECT_TRUE(raised) << "no drawn vertex stands on the raised sample";
        } else {
            EXPECT_GT(weightAt(), weightBefore + 100);
        }

        // The undo writes the old samples back and tells the world, as the history does.
        size_t k = 0;
        for (long r = rect.y0; r <= rect.y1; ++r)
            for (long c = rect.x0; c <= rect.x1; ++c, ++k) {
                terrain->setPixel(c, r, keptHeights[k]);
                layers.setColourAt(keptColours[k], size_t(c), size_t(r), 0);
            }
        world->changed(rect, what);
        EXPECT_LE(framesUntilDone(START, 50), 8);
        EXPECT_EQ(horizon->copy().height(M, N), heightBefore);
        EXPECT_EQ(weightAt(), weightBefore);
    }
}

TEST_F(HorizonTest, TakesTheLayersNewTextureAsItsColourAndBackWithTheUndo)
{
    auto colourOfLayer1 = [] {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(Horizon::MATERIAL, "General");
        Ogre::GpuProgramParametersSharedPtr params = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
        // The constant's physical index is its place in the parameters' float buffer. The shader
        // counts layers from 0, so layerColour0 belongs to the first layer, the one setTexture(0,
        // ...) changes.
        const float* c = params->getFloatPointer(params->getConstantDefinition("layerColour0").physicalIndex);
        return Ogre::ColourValue(c[0], c[1], c[2]);
    };
    // A copy by value, so that it still holds the old textures when it is set again as the undo.
    const GroundLayers before = world->groundLayers();
    const Ogre::ColourValue dirt = colourOfLayer1();
    GroundLayers grass = before;
    ASSERT_TRUE(grass.setTexture(0, "grass_1024.jpg"));
    world->setGroundLayers(grass);
    EXPECT_LE(framesUntilDone(START, 50), 8);
    const Ogre::ColourValue green = colourOfLayer1();
    // Compares green less red instead of green alone, so that a texture that is merely brighter
    // does not pass as greener.
    EXPECT_GT(green.g - green.r, dirt.g - dirt.r + 0.05f) << "grass is greener than dirt";
    world->setGroundLayers(before);
    EXPECT_LE(framesUntilDone(START, 50), 8);
    EXPECT_TRUE(sameColour(colourOfLayer1(), dirt));
}

TEST_F(HorizonTest, IsNeverHitByThePickingAndGroundRaysAndCastsNoShadows)
{
    ASSERT_FALSE(horizon->entities().empty());
    for (Ogre::Entity* entity : horizon->entities()) {
        EXPECT_EQ(entity->getQueryFlags(), Ogre::uint32(Ogre::Flags::NO_QUERY));
        EXPECT_FALSE(entity->getCastShadows());
    }
    // Straight down onto the horizon (the mountain, west of the disc) and from the start's camera
    // towards it; a ray onto the disc still finds its page.
    struct Cast {
        Ogre::Ray ray;
        bool ground;
    };
    // The first two rays fall on the horizon outside the disc. The third climbs 0.05 per unit and
    // is about 1000 high by the mountain. The last falls on a page and shows that the caster does
    // find ground.
    const Cast casts[] = {{Ogre::Ray(Vector3(FAR_MOUNTAIN.x, 9000, FAR_MOUNTAIN.z), Vector3::NEGATIVE_UNIT_Y), false},
                          {Ogre::Ray(Vector3(-9000, 9000, -6000), Vector3::NEGATIVE_UNIT_Y), false},
                          {Ogre::Ray(Vector3(100, 300, 350), Vector3(-1, 0.05f, 0).normalisedCopy()), false},
                          {Ogre::Ray(Vector3(100, 9000, 350), Vector3::NEGATIVE_UNIT_Y), true}};
    for (const Cast& cast : casts) {
        SCOPED_TRACE(Ogre::StringConverter::toString(cast.ray.getOrigin()));
        // Mask 0 casts on every kind of object and GROUND_OBJ on the ground alone; the horizon
        // must stay unseen by both.
        for (int mask : {0, int(Ogre::Flags::GROUND_OBJ)}) {
            MyRaycast caster(2);
            caster.setRayMask(mask);
            Vector3 hit;
            Ogre::Entity* entity = nullptr;
            const bool found = caster.raycastFromPoint(cast.ray, hit, entity);
            EXPECT_EQ(found, cast.ground);
            if (found) {
                EXPECT_EQ(entity->getName().find("Horizon"), std::string::npos);
            }
        }
        // With every mask bit set, no object that has any query flag is filtered out. Results
        // without a movable object are let through below, as they have no name to check.
        Ogre::RaySceneQuery* query = scene_->createRayQuery(cast.ray, 0xFFFFFFFF);
        for (const Ogre::RaySceneQueryResultEntry& entry : query->execute())
            EXPECT_TRUE(!entry.movable || entry.movable->getName().find("Horizon") == std::string::npos);
        scene_->destroyQuery(query);
    }
}

TEST_F(HorizonTest, IsNotWrittenIntoTheSceneFile)
{
    ASSERT_FALSE(horizon->entities().empty());
    Ogre::DotSceneSaver saver(scene_);
    const std::string text = saver.sceneToXML();
    // Makes sure a scene was really written, since an empty text would also lack the horizon's
    // name.
    EXPECT_NE(text.find("<scene"), std::string::npos);
    EXPECT_EQ(text.find("Horizon"), std::string::npos);
}

} // namespace
