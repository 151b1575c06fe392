#include "DiscHoles.h"
#include "GroundGl.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "MyRaycast.h"
#include "Player.h"
#include "WalkProbe.h"
#include "World.h"

#include <OgreEntity.h>
#include <OgreMeshManager.h>
#include <OgreRay.h>
#include <OgreSubMesh.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>;

// One element (three floats) of every vertex of a mesh, wherever its buffer keeps it (a coarse
// page built whole keeps its positions apart, for shadow volumes).
std::vector<float> readElement(Ogre::VertexData* data, Ogre::VertexElementSemantic semantic)
{
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(semantic);
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    std::vector<unsigned char> raw(buffer->getSizeInBytes());
    buffer->readData(0, raw.size(), raw.data());
    std::vector<float> out(3 * data->vertexCount);
    for (size_t i = 0; i < data->vertexCount; ++i)
        std::memcpy(&out[3 * i], raw.data() + i * buffer->getVertexSize() + element->getOffset(), 12);
    return out;
}

// What a page shows: its grid, skirts and neighbours' grids, its vertices' positions and
// normals, and its bounds.
struct PageCopy {
    MyPlane::Level level;
    bool skirts;
    MyPlane::Borders across;
    std::vector<float> vertices;
    Ogre::AxisAlignedBox bounds;
};

PageCopy copyOf(Strona* page)
{
    PageCopy copy{page->level, page->skirts, page->across, {}, page->p0->getMesh()->getBounds()};
    Ogre::VertexData* data = page->p0->getMesh()->sharedVertexData;
    copy.vertices = readElement(data, Ogre::VES_POSITION);
    const std::vector<float> normals = readElement(data, Ogre::VES_NORMAL);
    copy.vertices.insert(copy.vertices.end(), normals.begin(), normals.end());
    return copy;
}

// Pages built on the page builder's thread, on a map with relief (the fixture's map is flat).
class PageBuilds : public terraintest::GroundGl {
protected:
    void SetUp() override
    {
        GroundGl::SetUp();
        if (HasFatalFailure())
            return;
        // Ridges of about 40 units a sample, so that a coarse stand-in lies far from the samples.
        for (long y = 0; y < 1000; ++y)
            for (long x = 0; x < 1000; ++x)
                ground->getTerrainPtr()->setPixel(x, y, static_cast<short>(((x * 37 + y * 91) % 400) + 3 * (x % 7)));
        DataConnectSing::getSingleton()->getDataConnector()->ground = ground.get();
        ground->setBackgroundBuilds(true);
    }

    void TearDown() override
    {
        DataConnectSing::getSingleton()->getDataConnector()->ground = nullptr;
        GroundGl::TearDown();
    }

    float sample(long column, long row) { return ground->getTerrainPtr()->getPixel(column, row); }

    // The exact ground at world (x, z) on a page of every sample: the heightmap's cell cut into
    // its two triangles along the diagonal the page meshes use (high column, low row to low
    // column, high row).
    float exactHeight(Ogre::Real x, Ogre::Real z)
    {
        const Ogre::Real u = x / 20 + 500, v = z / 20 + 500;
        const long c = long(std::floor(u)), r = long(std::floor(v));
        const float fx = float(u - c), fz = float(v - r);
        const float h00 = sample(c, r), h10 = sample(c + 1, r), h01 = sample(c, r + 1), h11 = sample(c + 1, r + 1);
        if (fx + fz <= 1)
            return h00 + fx * (h10 - h00) + fz * (h01 - h00);
        return h11 + (1 - fx) * (h01 - h11) + (1 - fz) * (h10 - h11);
    }

    // The height grid vertex of sample (column, row) carries on a page of every sample.
    float vertexHeight(Strona* page, long column, long row)
    {
        const int n = page->gridVertices();
        const size_t i = size_t(row - page->ob->posY) * n + size_t(n - 1 - (column - page->ob->posX));
        return copyOf(page).vertices[3 * i + 1];
    }

    // Takes what the builder finished until no page waits (frames of the editor, a millisecond
    // apart); false when that did not happen within a generous while.
    bool settleByFrames(const Ogre::Vector3& at)
    {
        for (int frame = 0; frame < 20000 && ground->pagesWaiting() > 0; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ground->dodajStrone(at);
        }
        return ground->pagesWaiting() == 0;
    }

    // The cells of the disc around `at` on the map without a page in the scene.
    std::vector<Cell> holes(const Ogre::Vector3& at) { return testsupport::discHoles(*ground, at); }

    // The start disc built afresh; its middle page (0, 0), still a stand-in, waiting for its mesh.
    Strona* freshMiddlePage()
    {
        ground->removeAllPlanes();
        ground->last_x = ground->last_y = 1;
        ground->dodajStrone(Ogre::Vector3(100, 0, 350));
        return ground->getPlaneFromList(0, 0);
    }
};

TEST_F(PageBuilds, AFlightNeverLeavesAHoleAndEndsWithTheExactPagesOfTheSynchronousBuild)
{
    // At 100 to 150 units a frame (the fast camera at 20 to 30 frames a second); pages at the map's
    // edges reach past it and are built from the samples it has.
    struct Flight {
        const char* name;
        Ogre::Vector3 from, step;
    };
    const Flight flights[] = {{"across the middle", {-6000, 0, 350}, {150, 0, 0}},
                              {"along the low-z edge", {-3000, 0, -9900}, {150, 0, 0}},
                              {"out over the high corner", {4000, 0, 4000}, {75, 0, 75}}};
    for (const Flight& flight : flights) {
        SCOPED_TRACE(flight.name);
        ground->setBackgroundBuilds(true);
        ground->removeAllPlanes();
        ground->last_x = ground->last_y = 1000;
        Ogre::Vector3 at = flight.from;
        ground->dodajStrone(at);
        int framesWithStandIns = 0;
        for (int frame = 0; frame < 80; ++frame) {
            at += flight.step;
            ground->dodajStrone(at);
            framesWithStandIns += ground->pagesWaiting() > 0;
            const std::vector<Cell> missing = holes(at);
            ASSERT_TRUE(missing.empty()) << "frame " << frame << ": no page at " << missing[0].first << ","
                                         << missing[0].second;
            if (frame % 4 == 0)
                renderFrames(1);
        }
        EXPECT_GT(framesWithStandIns, 0) << "the flight never showed a stand-in";
        ASSERT_TRUE(settleByFrames(at));

        std::map<Cell, PageCopy> flown;
        for (Strona* page : ground->lista)
            flown.emplace(Cell(page->xLocalPos, page->yLocalPos), copyOf(page));

        // The same disc built in the call, as without the builder.
        ground->setBackgroundBuilds(false);
        ground->removeAllPlanes();
        ground->last_x = ground->last_y = 1000;
        ground->dodajStrone(at);
        ASSERT_FALSE(ground->lista.empty());
        for (Strona* page : ground->lista) {
            SCOPED_TRACE(page->ob->id);
            const auto found = flown.find(Cell(page->xLocalPos, page->yLocalPos));
            ASSERT_NE(found, flown.end());
            const PageCopy built = copyOf(page);
            EXPECT_EQ(found->second.level, built.level);
            EXPECT_EQ(found->second.skirts, built.skirts);
            EXPECT_TRUE(found->second.across == built.across);
            EXPECT_TRUE(found->second.vertices == built.vertices);
            EXPECT_EQ(found->second.bounds, built.bounds);
        }
    }
}

TEST_F(PageBuilds, AWorldChangeWhileAPageIsBuiltGivesThePageTheNewHeights)
{
    struct Case {
        const char* name;
        bool told; // the world's notice (a stroke's), or the samples written without one
    };
    const Case cases[] = {{"a stroke's notice", true}, {"samples written without a notice", false}};
    short raised = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strona* page = freshMiddlePage();
        ASSERT_NE(page, nullptr);
        // Its exact mesh (of every sample) is on its way; the page shows the coarse stand-in.
        ASSERT_TRUE(page->waiting);
        EXPECT_EQ(page->level, MyPlane::COARSE);
        EXPECT_EQ(page->wanted.level, MyPlane::FULL);

        ++raised;
        for (long row = 520; row <= 524; ++row)
            for (long column = 510; column <= 514; ++column)
                ground->getTerrainPtr()->setPixel(column, row, raised);
        if (c.told)
            ground->getWorld()->changed({510, 520, 514, 524}, World::HEIGHTS);

        ground->finishBuilds();
        EXPECT_FALSE(page->waiting);
        ASSERT_EQ(page->level, MyPlane::FULL);
        for (long row = 519; row <= 525; ++row)
            for (long column = 509; column <= 515; ++column)
                EXPECT_EQ(vertexHeight(page, column, row), sample(column, row)) << column << "," << row;
        EXPECT_EQ(page->p0->getMesh()->getBounds().getMaximum().y, raised);
        // Exactly what refreshing it from the map now writes.
        const PageCopy taken = copyOf(page);
        page->refresh();
        EXPECT_TRUE(copyOf(page).vertices == taken.vertices);
    }
}

TEST_F(PageBuilds, CastsMeetTheExactGroundOnAPageThatShowsAStandIn)
{
    // Points of page (0, 0), of every sample once exact, inside cells off the coarse grid's lines.
    const Ogre::Vector2 points[] = {{507, 313}, {262, 748}, {700, 95}};
    struct Case {
        const char* name;
        std::function<bool(const Ogre::Vector2&, Ogre::Vector3&)> cast;
    };
    auto down = [](int mask) {
        return [mask](const Ogre::Vector2& p, Ogre::Vector3& hit) {
            MyRaycast caster(2);
            caster.setRayMask(mask);
            return caster.raycastFromPoint(Ogre::Vector3(p.x, 5000, p.y), Ogre::Vector3::NEGATIVE_UNIT_Y, hit);
        };
    };
    const Case cases[] = {
        {"ground ray straight down", down(Ogre::Flags::GROUND_OBJ)},
        {"ray on every object straight down", down(0)},
        {"picking ray from a camera to the side",
         [](const Ogre::Vector2& p, Ogre::Vector3& hit) {
             MyRaycast caster(2);
             caster.setRayMask(Ogre::Flags::GROUND_OBJ);
             const Ogre::Vector3 eye(p.x + 300, 1500, p.y + 200);
             return caster.raycastFromPoint(
                 Ogre::Ray(eye, (Ogre::Vector3(p.x, 200, p.y) - eye).normalisedCopy()), hit);
         }},
        {"ground under a walking figure",
         [](const Ogre::Vector2& p, Ogre::Vector3& hit) {
             hit = Ogre::Vector3(p.x, 0, p.y);
             return Ogre::WalkProbe(nullptr, Ogre::Player::MAX_HITS).putOnGround(hit);
         }},
    };
    for (const Case& c : cases) {
        for (const Ogre::Vector2& p : points) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << p.x << "," << p.y);
            Strona* page = freshMiddlePage();
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(page->waiting);
            ASSERT_EQ(page->level, MyPlane::COARSE);

            Ogre::Vector3 hit;
            ASSERT_TRUE(c.cast(p, hit));
            ASSERT_GE(hit.x, 0);
            ASSERT_LE(hit.x, 1000);
            ASSERT_GE(hit.z, 0);
            ASSERT_LE(hit.z, 1000);
            EXPECT_NEAR(hit.y, exactHeight(hit.x, hit.z), 0.05f) << hit;
            // The cast gave the page its exact mesh on the way.
            EXPECT_FALSE(page->waiting);
            EXPECT_EQ(page->level, MyPlane::FULL);
        }
    }
    ground->finishBuilds();
    EXPECT_EQ(ground->pagesWaiting(), 0u);
}

TEST_F(PageBuilds, PagesDroppedOrShutDownWhileTheirBuildsRunLeaveNothing)
{
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    ASSERT_GT(ground->pagesWaiting(), 0u);
    // Off the map, beyond the drop distance: every page goes while its build may still run.
    ground->dodajStrone(Ogre::Vector3(30000, 0, 350));
    EXPECT_TRUE(ground->lista.empty());
    EXPECT_EQ(ground->pagesWaiting(), 0u);
    ground->finishBuilds();
    EXPECT_EQ(kafle_->numChildren(), 0u);
    EXPECT_EQ(countMaterials("Mat"), 0u);
    EXPECT_EQ(countTextures("AlphaBlendTexture"), 0u);

    // The builder stopped with builds queued (as the editor ends): the pages keep their stand-ins
    // and a cast still meets the exact ground.
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    ASSERT_GT(ground->pagesWaiting(), 0u);
    ground->stopBuilds();
    EXPECT_FALSE(ground->backgroundBuilds());
    Ogre::Vector3 hit(507, 0, 313);
    ASSERT_TRUE(Ogre::WalkProbe(nullptr, Ogre::Player::MAX_HITS).putOnGround(hit));
    EXPECT_NEAR(hit.y, exactHeight(hit.x, hit.z), 0.05f);
    ground->dodajStrone(Ogre::Vector3(3100, 0, 350));
    EXPECT_EQ(ground->pagesWaiting(), 0u) << "without the builder every page is built in the call";
    ground->setBackgroundBuilds(true);
    ground->removeAllPlanes();
    ground->last_x = ground->last_y = 1;

    // Back, and the page manager goes at once with its builds queued: the thread is joined.
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    ASSERT_GT(ground->pagesWaiting(), 0u);
    terraintest::LogCapture log;
    DataConnectSing::getSingleton()->getDataConnector()->ground = nullptr;
    ground.reset();
    EXPECT_EQ(kafle_->numChildren(), 0u);
    EXPECT_EQ(countMaterials("Mat"), 0u);
    EXPECT_EQ(countTextures("AlphaBlendTexture"), 0u);
    bool meshLeft = false;
    for (const auto& resource : Ogre::MeshManager::getSingleton().getResourceIterator())
        meshLeft = meshLeft || resource.second->getName().rfind("ground", 0) == 0;
    EXPECT_FALSE(meshLeft);
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("Exception"), std::string::npos) << line;
}

} // namespace
