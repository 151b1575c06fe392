// Worlds of their own size, one neither square nor a multiple of the page's 50 samples (1537 x
// 731) and a large one (4097 x 4097): each opens at its size with its middle sample at the origin, pages at every edge and corner (the
// partial pages at the edges fold their vertices beyond the map onto it), a stroke across the high
// corner is saved, reopened byte for byte, undone and recovered from the autosave, and a walk
// towards a point beyond the edge ends on the map.
#include "ViewFixture.h"

#include "Autosaver.h"
#include "BrushTool.h"
#include "DotSceneSaver.h"
#include "EditHistory.h"
#include "Interface.h"
#include "Player.h"
#include "Strona.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "World.h"

#include <OgreEntity.h>
#include <OgreSubMesh.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using Ogre::Vector3;

namespace {

short relief(long x, long y) { return short((x * 3 + y * 5) % 400 - 100); }

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Size {
    long w, h;
};

class WorldSizeTest : public ViewedApp, public ::testing::WithParamInterface<Size> {
protected:
    const long W = GetParam().w, H = GetParam().h;

    void prepareWorld() override
    {
        const fs::path media = fs::path(folder_->path()) / "Media";
        std::vector<short> heights(size_t(W * H));
        for (long y = 0; y < H; ++y)
            for (long x = 0; x < W; ++x)
                heights[size_t(y * W + x)] = relief(x, y);
        std::ofstream(media / "mapa.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(heights.data()), std::streamsize(heights.size() * 2));
        const std::string convert = "convert -size " + std::to_string(W) + "x" + std::to_string(H) +
                                    " xc:'rgb(255,0,0)' PNG24:'" + (media / "terrain.png").string() + "'";
        ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
    }
    fs::path media() { return fs::path(folder_->path()) / "Media"; }
    Terrain* terrain() { return app_->st->getTerrainPtr(); }
    std::vector<short> memoryHeights() { return std::vector<short>(terrain()->terrain, terrain()->terrain + W * H); }
    // The middle of sample (column, row) in the world.
    Vector3 at(long column, long row) const { return Vector3(Ogre::Real((column - W / 2) * 20 + 10), 0, Ogre::Real((row - H / 2) * 20 + 10)); }

    // Every listed page lies on the map, and each of its grid vertices stands on its sample (the
    // nearest one on the map for vertices beyond it, which also lie on the map's edge).
    void expectPagesOnTheMap()
    {
        for (Strona* page : app_->st->lista) {
            SCOPED_TRACE(page->ob->id);
            EXPECT_GT(page->ob->posX + 50, 0);
            EXPECT_LT(page->ob->posX, W);
            EXPECT_GT(page->ob->posY + 50, 0);
            EXPECT_LT(page->ob->posY, H);
            Ogre::VertexData* data = page->p0->getMesh()->sharedVertexData;
            const Ogre::VertexElement* pos = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
            Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(pos->getSource());
            std::vector<unsigned char> raw(buffer->getSizeInBytes());
            buffer->readData(0, raw.size(), raw.data());
            const int n = page->gridVertices();
            const Vector3 origin = page->cn0->getPosition();
            long wrong = 0;
            for (int i = 0; i < n * n; ++i) {
                float p[3];
                std::memcpy(p, raw.data() + size_t(i) * buffer->getVertexSize() + pos->getOffset(), 12);
                const long column = std::min(std::max(long(page->ob->posX + page->lineSample(page->level, n - 1 - i % n)), 0L), W - 1);
                const long row = std::min(std::max(long(page->ob->posY + page->lineSample(page->level, i / n)), 0L), H - 1);
                const float worldX = origin.x + p[0], worldZ = origin.z + p[2];
                wrong += p[1] != float(terrain()->getPixel(column, row));
                wrong += worldX < (0 - W / 2) * 20.0f - 1e-3f || worldX > (W - 1 - W / 2) * 20.0f + 1e-3f;
                wrong += worldZ < (0 - H / 2) * 20.0f - 1e-3f || worldZ > (H - 1 - H / 2) * 20.0f + 1e-3f;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
};

TEST_P(WorldSizeTest, PagesReachEveryEdgeAndCornerAndStayOnTheMap)
{
    EXPECT_EQ(app_->mWorld->width(), W);
    EXPECT_EQ(app_->mWorld->height(), H);
    // The middle sample lies at the origin.
    const Ogre::Vector2 middle = app_->st->getPixeltoVertexCoords(0, 0);
    EXPECT_EQ(middle, Ogre::Vector2(W / 2, H / 2));
    const long corners[][2] = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}, {W / 2, 0}, {W - 1, H / 2}};
    for (const auto& c : corners) {
        SCOPED_TRACE(std::to_string(c[0]) + ", " + std::to_string(c[1]));
        app_->st->dodajStrone(at(c[0], c[1]));
        // The page holding the sample is there.
        bool held = false;
        for (Strona* page : app_->st->lista)
            held = held || (c[0] >= page->ob->posX && c[0] <= page->ob->posX + 50 && c[1] >= page->ob->posY &&
                            c[1] <= page->ob->posY + 50);
        EXPECT_TRUE(held);
        expectPagesOnTheMap();
    }
}

TEST_P(WorldSizeTest, AStrokeAcrossTheHighCornerIsSavedReopenedUndoneAndRecovered)
{
    const std::vector<short> original = memoryHeights();
    ASSERT_EQ(readFile(media() / "mapa.bin").size(), size_t(2 * W * H));
    app_->st->dodajStrone(at(W - 1, H - 1));
    chooseMode("button1");
    data()->painSize = 12;
    data()->painHeight = 200;
    app_->mBrush->stroke(at(W - 3, H - 4));
    const std::vector<short> stroked = memoryHeights();
    long changed = 0;
    for (size_t i = 0; i < stroked.size(); ++i)
        changed += stroked[i] != original[i];
    EXPECT_GT(changed, 100);
    expectPagesOnTheMap();

    // Saved at the world's size; the files open again as the same world.
    app_->inter->tb1SaveToFile(nullptr);
    const std::string saved = readFile(media() / "mapa.bin");
    ASSERT_EQ(saved.size(), size_t(2 * W * H));
    EXPECT_EQ(std::memcmp(saved.data(), stroked.data(), saved.size()), 0);
    World reopened;
    reopened.load("mapa.bin", "terrain.png");
    EXPECT_EQ(reopened.width(), W);
    EXPECT_EQ(std::memcmp(reopened.terrain()->terrain, stroked.data(), saved.size()), 0);

    // Undone, autosaved, recovered.
    app_->inter->undo();
    EXPECT_TRUE(memoryHeights() == original);
    expectPagesOnTheMap();
    ASSERT_TRUE(app_->mAutosaver->writeNow());
    app_->inter->redo();
    Autosaver next(Autosaver::mediaFolder(), 120);
    ASSERT_EQ(next.inspect().state, Autosaver::Found::OFFERED) << next.inspect().reason;
    next.chooseRecover();
    next.recoverWorld(app_->mWorld);
    EXPECT_TRUE(memoryHeights() == original) << "the autosave held the undone world";
    expectPagesOnTheMap();
}

TEST_P(WorldSizeTest, AWalkTowardsAPointBeyondTheEdgeEndsOnTheMap)
{
    Ogre::Player* player = app_->player;
    // The figure started standing on this world's own relief, not at height 0.
    Vector3 ground;
    const Vector3 first = player->getPlayerPosition();
    ASSERT_TRUE(app_->st->raycastFromPoint(first + Vector3(0, 5000, 0), Vector3::NEGATIVE_UNIT_Y, ground));
    EXPECT_TRUE(first.positionEquals(ground, 0.01f)) << first << " on " << ground;

    const Vector3 start = at(W - 30, H / 2);
    app_->st->dodajStrone(start);
    app_->mSceneMgr->getRootSceneNode()->_update(true, false);
    player->setStartPosition(start);
    player->moveToPoint(start + Vector3(3000, 0, 0));
    for (int i = 0; i < 400 && player->movePlayer(); ++i) {
        player->movePlayer(0.05f);
        app_->st->dodajStrone(player->getPlayerPosition());
    }
    EXPECT_FALSE(player->movePlayer()) << "the walk ended";
    EXPECT_LE(player->getPlayerPosition().x, (W - 1 - W / 2) * 20.0f + 20) << "the figure stays on the map";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorldSizeTest, ::testing::Values(Size{1537, 731}, Size{4097, 4097}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

} // namespace

