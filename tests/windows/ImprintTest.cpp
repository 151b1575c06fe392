#include "WindowsFixture.h"

#include "Flags.h"
#include "MyMovableObject.h"
#include "MyRaycast.h"
#include "ObjectInfo.h"
#include "Stronicowanie.h"
#include "TerrainMedia.h"

namespace {

using Ogre::Vector3;

// The object window's imprint on a flat map (all heights 0) with the pages around the origin built.
class ImprintTest : public WindowsFixture {
protected:
    void addMedia() override
    {
        folder_ = std::make_unique<terraintest::MediaFolder>();
        folder_->writeHeightmap("mapa.bin", 1000, 1000, [](long, long) { return short(0); });
        folder_->writeImage("terrain.png", 1000, 1000, [](unsigned, unsigned) { return Ogre::ColourValue(0, 0, 1); });
        folder_->registerInGeneral();
    }
    void SetUp() override
    {
        WindowsFixture::SetUp();
        if (HasFatalFailure())
            return;
        ground_ = std::make_unique<Ogre::Stronicowanie>(scene_->getRootSceneNode()->createChildSceneNode("Kafle"));
        ground_->loadTerrain("mapa.bin", 1000, 1000);
        ground_->loadLayers("terrain.png");
        ground_->dodajStrone(Vector3::ZERO);
        data()->ground = ground_.get();
    }
    void releaseEngineObjects() override
    {
        data()->ground = nullptr;
        ground_.reset();
    }

    // Heights that differ from 0 in the 40 x 40 samples around the origin's sample.
    std::map<std::pair<long, long>, short> raised()
    {
        std::map<std::pair<long, long>, short> heights;
        for (long row = 480; row < 520; ++row)
            for (long col = 480; col < 520; ++col)
                if (short h = ground_->getTerrainPtr()->getPixel(col, row))
                    heights[{col, row}] = h;
        return heights;
    }
    // Height of the drawn ground at world (x, z): a ground-only ray from above.
    float groundAt(float x, float z)
    {
        MyRaycast ray;
        ray.setRayMask(Ogre::Flags::GROUND_OBJ);
        Vector3 hit(0, -1000, 0);
        EXPECT_TRUE(ray.raycastFromPoint(Vector3(x, 1000, z), Vector3::NEGATIVE_UNIT_Y, hit));
        return hit.y;
    }
    void imprint(Ogre::MySceneNode* group)
    {
        renderFrames(1); // world boxes up to date, as in the running editor
        Gui::ObjectInfo* window = inter_->sob;
        window->setObject(Ogre::MyMovableObject::from(entityOf(group)));
        window->showWindow();
        renderFrames(1);
        click(window->w3test);
    }

    std::unique_ptr<terraintest::MediaFolder> folder_;
    std::unique_ptr<Ogre::Stronicowanie> ground_;
};

TEST_F(ImprintTest, MovingObjectRaisesTheGroundUnderItsTop)
{
    // A 60 x 60 x 60 crate standing on the ground, centred on (100, 100).
    Ogre::MySceneNode* crate = makeGroup("crate", "crate.mesh", Vector3(100, 0, 100));
    entityOf(crate)->setQueryFlags(Ogre::Flags::MOVING_OBJ);
    renderFrames(1);
    ASSERT_EQ(groundAt(100, 100), 0);
    imprint(crate);

    const auto heights = raised();
    // Samples 20 units apart under the crate (columns and rows 503..506 lie under x, z 70..130).
    EXPECT_GE(heights.size(), 4u);
    for (const auto& [sample, height] : heights) {
        EXPECT_EQ(height, 60) << sample.first << "," << sample.second;
        EXPECT_GE(sample.first, 503);
        EXPECT_LE(sample.first, 506);
        EXPECT_GE(sample.second, 503);
        EXPECT_LE(sample.second, 506);
    }
    EXPECT_EQ(heights.count({504, 504}), 1u);
    EXPECT_EQ(heights.count({505, 505}), 1u);
    // The pages were rebuilt: the drawn ground has risen there (a page vertex every 62.5 units
    // reads every third or fourth sample: the one at (62.5, 62.5) reads sample (503, 503)), and
    // stays flat farther off.
    EXPECT_NEAR(groundAt(62.5f, 62.5f), 60, 0.01);
    EXPECT_EQ(groundAt(300, 300), 0);
    // The crate itself stays.
    EXPECT_TRUE(entityOf(crate)->isInScene());
}

TEST_F(ImprintTest, ObjectsWithoutTheMovingFlagChangeNoHeight)
{
    for (Ogre::uint32 flags : {Ogre::uint32(1), Ogre::uint32(Ogre::Flags::STATIC_OBJ)}) {
        Ogre::MySceneNode* crate = makeGroup("crate" + std::to_string(flags), "crate.mesh", Vector3(100, 0, 100));
        entityOf(crate)->setQueryFlags(flags);
        imprint(crate);
        EXPECT_TRUE(raised().empty()) << flags;
        EXPECT_EQ(groundAt(100, 100), 0) << flags;
    }
}

} // namespace
