#include "GroundGl.h"

#include "MyRaycast.h"
#include "World.h"

#include <OgreEntity.h>
#include <OgreHardwareIndexBuffer.h>
#include <OgreMeshManager.h>
#include <OgreRay.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

// A page mesh's positions, normals and indices as the engine holds them.
struct MeshCopy {
    std::vector<Ogre::Vector3> position;
    std::vector<Ogre::Vector3> normal;
    std::vector<Ogre::uint32> index;
    bool sixteenBit = false;
};

std::vector<Ogre::Vector3> readElement(Ogre::VertexData* data, Ogre::VertexElementSemantic semantic)
{
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(semantic);
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    std::vector<unsigned char> raw(buffer->getSizeInBytes());
    buffer->readData(0, raw.size(), raw.data());
    std::vector<Ogre::Vector3> out(data->vertexCount);
    for (size_t i = 0; i < data->vertexCount; ++i)
        std::memcpy(out[i].ptr(), raw.data() + i * buffer->getVertexSize() + element->getOffset(), 12);
    return out;
}

MeshCopy copyOf(Strona* page)
{
    MeshCopy copy;
    Ogre::MeshPtr mesh = page->p0->getMesh();
    copy.position = readElement(mesh->sharedVertexData, Ogre::VES_POSITION);
    copy.normal = readElement(mesh->sharedVertexData, Ogre::VES_NORMAL);
    Ogre::IndexData* indices = mesh->getSubMesh(0)->indexData;
    copy.sixteenBit = indices->indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_16BIT;
    std::vector<Ogre::uint16> raw(indices->indexCount);
    if (copy.sixteenBit)
        indices->indexBuffer->readData(0, raw.size() * 2, raw.data());
    copy.index.assign(raw.begin(), raw.end());
    return copy;
}

// The heightmap's normal at a sample from the neighbouring samples, one-sided at the map's edges.
Ogre::Vector3 mapNormal(::Terrain* map, int column, int row)
{
    auto h = [&](int c, int r) {
        c = std::min(std::max(c, 0), 999);
        r = std::min(std::max(r, 0), 999);
        return static_cast<float>(map->getPixel(c, r));
    };
    const int c0 = std::max(column - 1, 0), c1 = std::min(column + 1, 999);
    const int r0 = std::max(row - 1, 0), r1 = std::min(row + 1, 999);
    const float dx = (h(c1, row) - h(c0, row)) / (20.0f * (c1 - c0));
    const float dz = (h(column, r1) - h(column, r0)) / (20.0f * (r1 - r0));
    return Ogre::Vector3(-dx, 1, -dz).normalisedCopy();
}

class GroundDetail : public terraintest::GroundGl {
protected:
    void fillMap(const std::function<short(long, long)>& height)
    {
        for (long y = 0; y < 1000; ++y)
            for (long x = 0; x < 1000; ++x)
                ground->getTerrainPtr()->setPixel(x, y, height(x, y));
    }

    // Heightmap sample of grid vertex i of a page on a whole-sample grid.
    std::pair<int, int> sampleOf(Strona* page, size_t i)
    {
        const int n = page->gridVertices();
        const int step = page->sampleStep();
        return {page->ob->posX + 50 - static_cast<int>(i % n) * step, page->ob->posY + static_cast<int>(i / n) * step};
    }

    // Gives the pages their grids and every listed page its neighbours' grids as they now stand
    // (levelFor's for pages not listed), so that skirts fit the grids the test chose.
    void setLevels(const std::vector<std::pair<Strona*, MyPlane::Level>>& levels)
    {
        for (const auto& l : levels)
            l.first->setLevel(l.second, l.first->across);
        auto levelAt = [&](int i, int j) {
            Strona* page = ground->getPlaneFromList(i, j);
            return page ? page->level : ground->levelFor(i, j);
        };
        for (Strona* page : ground->lista) {
            const int i = page->xLocalPos, j = page->yLocalPos;
            page->setLevel(page->level, {{levelAt(i, j - 1), levelAt(i, j + 1), levelAt(i + 1, j), levelAt(i - 1, j)}});
        }
    }

    std::map<MyPlane::Level, int> levelCounts()
    {
        std::map<MyPlane::Level, int> counts;
        for (Strona* page : ground->lista)
            ++counts[page->level];
        return counts;
    }
};

TEST_F(GroundDetail, WholeSampleGridsPutEachVertexOnItsSample)
{
    fillMap([](long x, long y) { return static_cast<short>((x * 7 + y * 13) % 2000 - 1000); });
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    struct Case {
        int i, j;
        MyPlane::Level level;
        int vertices;
        float spacing;
    };
    const Case cases[] = {{0, 0, MyPlane::FULL, 51, 20}, {-1, -1, MyPlane::FULL, 51, 20},
                          {1, -2, MyPlane::HALF, 26, 40}, {-2, 0, MyPlane::HALF, 26, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
        Strona* page = ground->getPlaneFromList(c.i, c.j);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->level, c.level);
        EXPECT_TRUE(page->skirts);
        EXPECT_EQ(page->gridVertices(), c.vertices);
        EXPECT_EQ(page->gridSpacing(), c.spacing);
        const MeshCopy mesh = copyOf(page);
        const size_t n = static_cast<size_t>(c.vertices), grid = n * n;
        // The grid, then one skirt vertex per border vertex; grid and skirt triangles.
        ASSERT_EQ(mesh.position.size(), grid + 4 * n);
        EXPECT_TRUE(mesh.sixteenBit);
        EXPECT_EQ(mesh.index.size(), (n - 1) * (n - 1) * 6 + 4 * (n - 1) * 6);
        for (size_t v = 0; v < grid; ++v) {
            const std::pair<int, int> s = sampleOf(page, v);
            const Ogre::Vector3 expected(500 - c.spacing * (v % n), ground->getTerrainPtr()->getPixel(s.first, s.second),
                                         -500 + c.spacing * (v / n));
            ASSERT_EQ(mesh.position[v], expected) << "vertex " << v;
        }
        for (size_t k = 0; k < 4 * n; ++k) {
            const Ogre::Vector3 top = mesh.position[page->skirtSource(static_cast<int>(k))];
            const Ogre::Vector3 bottom = mesh.position[grid + k];
            EXPECT_EQ(bottom.x, top.x);
            EXPECT_EQ(bottom.z, top.z);
            // Down on a border to another grid, flat along one to the same grid.
            if (page->across[k / n] == page->level)
                EXPECT_EQ(bottom.y, top.y) << k;
            else
                EXPECT_LE(bottom.y, top.y - 5) << k;
            // Skirt vertices lie on the page's border.
            EXPECT_TRUE(std::abs(bottom.x) == 500 || std::abs(bottom.z) == 500) << k;
        }
        for (Ogre::uint32 index : mesh.index)
            EXPECT_LT(index, mesh.position.size());
    }
    renderFrames(1);
}

TEST_F(GroundDetail, NormalsFollowTheHeightmapAndAgreeAcrossBorders)
{
    struct Case {
        const char* name;
        std::function<short(long, long)> height;
        Ogre::Vector3 normal;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {"flat", [](long, long) { return short(0); }, Ogre::Vector3(0, 1, 0)},
        {"45 degrees rising towards +x", [](long x, long) { return static_cast<short>(20 * (x - 500)); },
         Ogre::Vector3(-s, s, 0)},
        {"45 degrees rising towards -z", [](long, long y) { return static_cast<short>(-20 * (y - 500)); },
         Ogre::Vector3(0, s, s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillMap(c.height);
        ground->removeAllPlanes();
        ground->last_x = ground->last_y = 1;
        ground->dodajStrone(Ogre::Vector3(100, 0, 350));
        ASSERT_EQ(ground->lista.size(), 69u);
        for (Strona* page : ground->lista) {
            const MeshCopy mesh = copyOf(page);
            for (size_t v = 0; v < mesh.normal.size(); ++v)
                ASSERT_TRUE(mesh.normal[v].positionEquals(c.normal, 1e-5f))
                    << page->ob->id << " vertex " << v << ": " << mesh.normal[v];
        }
    }
}

TEST_F(GroundDetail, AStrokeRebuildsHeightsAndNormalsOfTheTouchedPages)
{
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    // A raised disc on the border between pages (0, 0) and (1, 0), as the brush makes it.
    const Ogre::Vector2 centre = ground->getPixeltoVertexCoords(1000, 300);
    ground->drawCircle(static_cast<long>(centre.x), static_cast<long>(centre.y), 8, 34);
    ground->refreshInRadius(1000, 300);

    // Normals of the vertex each page puts on a sample: the same on both sides of a border.
    std::map<std::pair<int, int>, Ogre::Vector3> seen;
    int tilted = 0, shared = 0;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            Strona* page = ground->getPlaneFromList(i, j);
            ASSERT_NE(page, nullptr);
            if (page->sampleStep() == 0)
                continue;
            const MeshCopy mesh = copyOf(page);
            const size_t grid = static_cast<size_t>(page->gridVertices() * page->gridVertices());
            for (size_t v = 0; v < grid; ++v) {
                const std::pair<int, int> s = sampleOf(page, v);
                ASSERT_EQ(mesh.position[v].y, ground->getTerrainPtr()->getPixel(s.first, s.second));
                const Ogre::Vector3 expected = mapNormal(ground->getTerrainPtr(), s.first, s.second);
                ASSERT_TRUE(mesh.normal[v].positionEquals(expected, 1e-5f)) << page->ob->id << " vertex " << v;
                if (expected.y < 0.99f)
                    ++tilted;
                auto found = seen.find(s);
                if (found != seen.end()) {
                    EXPECT_EQ(found->second, mesh.normal[v]);
                    ++shared;
                }
                seen[s] = mesh.normal[v];
            }
        }
    }
    // The disc's slopes face every way, and the pages met along the disc's border.
    EXPECT_GT(tilted, 100);
    EXPECT_GT(shared, 50);

    // The disc's highest vertex shows its height: the mesh goes through the samples.
    MyRaycast down(5);
    down.setRayMask(Ogre::Flags::GROUND_OBJ);
    renderFrames(1);
    Ogre::Vector3 hit;
    ASSERT_TRUE(
        down.raycastFromPoint(Ogre::Ray(Ogre::Vector3(999.99f, 5000, 300.01f), Ogre::Vector3::NEGATIVE_UNIT_Y), hit));
    EXPECT_EQ(ground->getTerrainPtr()->getPixel(550, 515), 34);
    EXPECT_NEAR(hit.y, 34, 0.01f);
}

// Rays along the border between two pages: straight down just beside it on either side, and
// slanting down from the lower side's surface into the upper side at a height between the two
// surfaces (where a slit would let it through). Returns the number of rays that missed.
int raysThroughBorder(MyRaycast& caster, float x, bool alongZ, float from, float to, int* slitsSeen)
{
    int misses = 0;
    for (float t = from; t < to; t += 3.7f) {
        auto at = [&](float across) {
            return alongZ ? Ogre::Vector3(x + across, 0, t) : Ogre::Vector3(t, 0, x + across);
        };
        float side[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            Ogre::Vector3 hit;
            const Ogre::Vector3 above = at(k == 0 ? -0.25f : 0.25f) + Ogre::Vector3(0, 5000, 0);
            if (caster.raycastFromPoint(Ogre::Ray(above, Ogre::Vector3::NEGATIVE_UNIT_Y), hit))
                side[k] = hit.y;
            else
                ++misses;
        }
        if (std::abs(side[0] - side[1]) < 0.5f)
            continue;
        ++*slitsSeen;
        const int lower = side[0] < side[1] ? 0 : 1;
        const float across = lower == 0 ? 1.0f : -1.0f;  // from the lower side towards the upper
        const Ogre::Vector3 target = at(0) + Ogre::Vector3(0, (side[0] + side[1]) / 2, 0);
        Ogre::Vector3 dir = (alongZ ? Ogre::Vector3(across, -0.3f, 0) : Ogre::Vector3(0, -0.3f, across)).normalisedCopy();
        Ogre::Vector3 hit;
        if (!caster.raycastFromPoint(Ogre::Ray(target - dir * 2, dir), hit) || hit.distance(target) > 2.5f)
            ++misses;
    }
    return misses;
}

TEST_F(GroundDetail, PagesOfDifferentGridsLeaveNoSlit)
{
    // Rough ground: the coarse grid's border runs well away from the fine grids'.
    fillMap([](long x, long y) {
        return static_cast<short>(60 * std::sin(x * 0.9) + 45 * std::cos(y * 1.3) + ((x * 31 + y * 17) % 23) * 3);
    });
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    Strona* full = ground->getPlaneFromList(0, 0);
    Strona* half = ground->getPlaneFromList(1, 0);
    Strona* coarse = ground->getPlaneFromList(0, 1);
    Strona* halfBelow = ground->getPlaneFromList(1, 1);
    setLevels({{half, MyPlane::HALF}, {coarse, MyPlane::COARSE}, {halfBelow, MyPlane::COARSE}});
    ASSERT_EQ(full->level, MyPlane::FULL);
    renderFrames(1);

    MyRaycast caster(5);
    caster.setRayMask(Ogre::Flags::GROUND_OBJ);
    struct Border {
        const char* name;
        float at;
        bool alongZ;
        float from, to;
    };
    const Border borders[] = {{"full | half at x = 1000", 1000, true, 5, 995},
                              {"full | coarse at z = 1000", 1000, false, 5, 995},
                              {"half | coarse at z = 1000", 1000, false, 1005, 1995}};
    for (const Border& b : borders) {
        SCOPED_TRACE(b.name);
        int slits = 0;
        EXPECT_EQ(raysThroughBorder(caster, b.at, b.alongZ, b.from, b.to, &slits), 0);
        EXPECT_GT(slits, 20);
    }

    // The same pages without skirts: the slanting rays slip through between the grids.
    for (Strona* page : {full, half, coarse, halfBelow})
        page->setLevel(page->level, {{page->level, page->level, page->level, page->level}});
    renderFrames(1);
    int slits = 0, misses = 0;
    for (const Border& b : borders)
        misses += raysThroughBorder(caster, b.at, b.alongZ, b.from, b.to, &slits);
    EXPECT_GT(misses, 10);
}

TEST_F(GroundDetail, LevelsFollowTheViewerUnderTheSameNames)
{
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    std::map<MyPlane::Level, int> counts = levelCounts();
    EXPECT_EQ(counts[MyPlane::FULL], 4);
    EXPECT_EQ(counts[MyPlane::HALF], 12);
    EXPECT_EQ(counts[MyPlane::COARSE], 53);
    for (const std::pair<int, int>& c : std::vector<std::pair<int, int>>{{-1, -1}, {0, -1}, {-1, 0}, {0, 0}})
        EXPECT_EQ(ground->getPlaneFromList(c.first, c.second)->level, MyPlane::FULL);
    // Pages cast no shadows: none keeps an edge list or a shadow-volume copy, which would
    // outweigh the mesh itself.
    for (Strona* page : ground->lista) {
        EXPECT_FALSE(page->p0->getMesh()->isEdgeListBuilt()) << page->ob->id;
        EXPECT_FALSE(page->p0->getMesh()->isPreparedForShadowVolumes()) << page->ob->id;
        EXPECT_FALSE(page->p0->getCastShadows()) << page->ob->id;
    }

    // Three cells east: the pages around the viewer are rebuilt finer, those left behind coarser.
    ground->dodajStrone(Ogre::Vector3(3100, 0, 350));
    EXPECT_EQ(ground->getPlaneFromList(3, 0)->level, MyPlane::FULL);
    // Rebuilt pages meet rays at once, before a frame has updated the scene.
    MyRaycast down(5);
    down.setRayMask(Ogre::Flags::GROUND_OBJ);
    for (const Ogre::Vector3& at : {Ogre::Vector3(3500, 5000, 500), Ogre::Vector3(-500, 5000, 500)}) {
        Ogre::Vector3 hit;
        EXPECT_TRUE(down.raycastFromPoint(Ogre::Ray(at, Ogre::Vector3::NEGATIVE_UNIT_Y), hit)) << at;
    }
    EXPECT_EQ(ground->getPlaneFromList(-1, 0)->level, MyPlane::COARSE);
    for (Strona* page : ground->lista) {
        SCOPED_TRACE(page->ob->id);
        EXPECT_EQ(page->level, ground->levelFor(page->xLocalPos, page->yLocalPos));
        const std::string& id = page->ob->id;
        EXPECT_EQ(page->p0->getName(), "GroundEntity" + id);
        EXPECT_EQ(page->p0->getMesh()->getName(), "ground" + id);
        EXPECT_EQ(page->p0->getParentSceneNode(), page->cn0);
        EXPECT_EQ(page->cn0->getName(), "gr" + id);
        EXPECT_EQ(page->p0->getQueryFlags(), 4u);
        EXPECT_FALSE(page->p0->getCastShadows());
        EXPECT_EQ(page->p0->getSubEntity(0)->getMaterialName(), "Mat" + id);
        // Skirts where a neighbour has another grid, hanging only on the borders to it (low z,
        // high z, high x, low x) and flat along the others.
        const int i = page->xLocalPos, j = page->yLocalPos;
        const MyPlane::Level across[4] = {ground->levelFor(i, j - 1), ground->levelFor(i, j + 1),
                                          ground->levelFor(i + 1, j), ground->levelFor(i - 1, j)};
        const bool skirts = std::any_of(across, across + 4, [&](MyPlane::Level l) { return l != page->level; });
        EXPECT_EQ(page->skirts, skirts);
        const size_t n = static_cast<size_t>(page->gridVertices());
        const MeshCopy mesh = copyOf(page);
        ASSERT_EQ(mesh.position.size(), n * (n + (skirts ? 4 : 0)));
        for (size_t k = 0; skirts && k < 4 * n; ++k) {
            const float drop = mesh.position[static_cast<size_t>(page->skirtSource(static_cast<int>(k)))].y -
                               mesh.position[n * n + k].y;
            if (across[k / n] == page->level)
                EXPECT_EQ(drop, 0) << "border " << k / n;
            else
                EXPECT_GE(drop, 5) << "border " << k / n;
        }
    }
    EXPECT_EQ(countMaterials("Mat"), ground->lista.size());
    renderFrames(1);
}

TEST_F(GroundDetail, CoarseDetailGivesTheSeventeenGridEverywhere)
{
    fillMap([](long x, long y) { return static_cast<short>((x * 7 + y * 13) % 2000 - 1000); });
    ground->setGroundDetail(Ogre::Stronicowanie::DETAIL_COARSE);
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    std::map<std::string, MeshCopy> coarse;
    for (Strona* page : ground->lista) {
        EXPECT_EQ(page->level, MyPlane::COARSE);
        const MeshCopy mesh = copyOf(page);
        ASSERT_EQ(mesh.position.size(), 289u);
        ASSERT_EQ(mesh.index.size(), 1536u);
        coarse[page->ob->id] = mesh;
    }
    // The vertices read the samples 3.125 apart, truncated, as before.
    Strona* page = ground->getPlaneFromList(2, -3);
    const int offsets[17] = {0, 3, 6, 9, 12, 15, 18, 21, 25, 28, 31, 34, 37, 40, 43, 46, 50};
    const MeshCopy& mesh = coarse[page->ob->id];
    for (int row = 0; row < 17; ++row)
        for (int col = 0; col < 17; ++col)
            EXPECT_EQ(mesh.position[row * 17 + col].y,
                      ground->getTerrainPtr()->getPixel(600 + offsets[16 - col], 350 + offsets[row]));

    // Full and back: the near pages get the sample grid, then exactly the coarse pages again.
    ground->setGroundDetail(Ogre::Stronicowanie::DETAIL_FULL);
    EXPECT_EQ(ground->getPlaneFromList(0, 0)->gridVertices(), 51);
    EXPECT_EQ(levelCounts()[MyPlane::COARSE], 53);
    ground->setGroundDetail(Ogre::Stronicowanie::DETAIL_COARSE);
    for (Strona* p : ground->lista) {
        const MeshCopy again = copyOf(p);
        EXPECT_EQ(again.position, coarse[p->ob->id].position) << p->ob->id;
        EXPECT_EQ(again.normal, coarse[p->ob->id].normal) << p->ob->id;
        EXPECT_EQ(again.index, coarse[p->ob->id].index) << p->ob->id;
    }
    renderFrames(1);
}

// A stroke told to the world rewrites only the vertices around it, and the skirts when it reaches
// a border; the pages then hold exactly what a whole rebuild gives them: heights, normals, skirts
// and bounds, on every grid, for strokes inside a page, across a border, on a corner where four
// pages meet and at the map's edge.
TEST_F(GroundDetail, APartialRefreshGivesWhatAWholeOneGives)
{
    ground->dodajStrone(Ogre::Vector3(100, 0, 350));
    struct Stroke { const char* where; long column, row, r; int strength; };
    const Stroke strokes[] = {
        {"inside a full page", 525, 520, 6, 120},
        {"across a border", 550, 530, 8, -90},
        {"on a corner of four pages", 550, 550, 10, 300},
        {"on a half page", 640, 520, 5, 200},
        {"on a coarse page", 700, 640, 12, -250},
        {"across a border between grids", 600, 575, 9, 400},
        {"one sample wide", 551, 499, 0, 1000},
    };
    for (const Stroke& s : strokes) {
        SCOPED_TRACE(s.where);
        ground->drawCircle(s.column, s.row, s.r, s.strength);
        ground->getWorld()->changed({s.column - s.r, s.row - s.r, s.column + s.r, s.row + s.r}, World::HEIGHTS);
        for (Strona* page : ground->lista) {
            const MeshCopy partial = copyOf(page);
            const Ogre::AxisAlignedBox partialBox = page->p0->getMesh()->getBounds();
            page->refresh();
            const MeshCopy whole = copyOf(page);
            ASSERT_EQ(partial.position, whole.position) << page->ob->id;
            ASSERT_EQ(partial.normal, whole.normal) << page->ob->id;
            ASSERT_EQ(partialBox, page->p0->getMesh()->getBounds()) << page->ob->id;
        }
    }
}

} // namespace
