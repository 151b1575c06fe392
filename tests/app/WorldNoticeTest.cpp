// The world tells its listeners of every change of the ground, once each, with the rectangle
// of samples changed: a height stroke, a paint stroke, each stroke of a drag, an undo, a redo and
// an imprint; and the pages over the rectangle show the new heights afterwards.
#include "ViewFixture.h"

#include "EditHistory.h"
#include "Interface.h"
#include "MyMovableObject.h"
#include "ObjectInfo.h"
#include "Strona.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "World.h"

#include <OgreEntity.h>
#include <OgreSubMesh.h>

#include <vector>

namespace {

struct Notice {
    World::Rect rect;
    World::Data what;
};

class Recorder : public World::Listener {
public:
    void worldChanged(const World::Rect& samples, World::Data what) override { notices.push_back({samples, what}); }
    std::vector<Notice> notices;
};

class WorldNoticeTest : public ViewedApp {
protected:
    void SetUp() override
    {
        ViewedApp::SetUp();
        app_->mWorld->addListener(&recorder);
    }
    void TearDown() override
    {
        app_->mWorld->removeListener(&recorder);
        ViewedApp::TearDown();
    }
    // The notices since the last call.
    std::vector<Notice> taken()
    {
        std::vector<Notice> all;
        all.swap(recorder.notices);
        return all;
    }
    // Every listed page's grid vertices carry the heights of their samples.
    void expectPagesShowTheHeightmap()
    {
        Terrain* t = app_->st->getTerrainPtr();
        for (Strona* page : app_->st->lista) {
            if (page->level != MyPlane::FULL)
                continue;
            Ogre::MeshPtr mesh = page->p0->getMesh();
            Ogre::VertexData* data = mesh->sharedVertexData;
            const Ogre::VertexElement* pos = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
            Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(pos->getSource());
            const auto* bytes = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
            const int n = page->gridVertices();
            long wrong = 0;
            for (int i = 0; i < n * n; ++i) {
                float* p;
                pos->baseVertexPointerToElement(const_cast<unsigned char*>(bytes) + i * buffer->getVertexSize(), &p);
                const long column = page->ob->posX + (n - 1 - i % n), row = page->ob->posY + i / n;
                wrong += p[1] != float(t->getPixel(column, row));
            }
            buffer->unlock();
            EXPECT_EQ(wrong, 0) << "page " << page->xLocalPos << ", " << page->yLocalPos;
        }
    }
    Recorder recorder;
};

TEST_F(WorldNoticeTest, EveryChangeOfTheGroundIsToldOnceWithItsRectangle)
{
    // A height stroke of radius 10: its disc's square, once.
    chooseMode("button1");
    data()->painSize = 10;
    data()->painHeight = 100;
    const Ogre::Vector3 hit = groundUnder(600, 450);
    const Ogre::Vector2 s = app_->st->getPixeltoVertexCoords(hit.x, hit.z);
    ASSERT_TRUE(click(600, 450, OIS::MB_Left));
    std::vector<Notice> n = taken();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].what, World::HEIGHTS);
    EXPECT_EQ(n[0].rect.x0, long(s.x) - 10);
    EXPECT_EQ(n[0].rect.y1, long(s.y) + 10);
    expectPagesShowTheHeightmap();

    // Undo and redo: once each, the rectangle of the samples that changed (inside the disc's square).
    for (bool undo : {true, false}) {
        undo ? app_->inter->undo() : app_->inter->redo();
        n = taken();
        ASSERT_EQ(n.size(), 1u) << (undo ? "undo" : "redo");
        EXPECT_EQ(n[0].what, World::HEIGHTS);
        EXPECT_GE(n[0].rect.x0, long(s.x) - 10);
        EXPECT_LE(n[0].rect.x1, long(s.x) + 10);
        expectPagesShowTheHeightmap();
    }

    // A paint stroke: the layers, once.
    chooseMode("button2");
    data()->painSize = 6;
    data()->painHeight = 150;
    ASSERT_TRUE(click(650, 470, OIS::MB_Left));
    n = taken();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].what, World::LAYERS);

    // A drag: one notice per stroke it lays, and its undo one.
    chooseMode("button1");
    data()->painSize = 4;
    data()->painHeight = 30;
    taken();
    app_->mousePressed(at(400, 500, true), OIS::MB_Left);
    for (int x = 420; x <= 640; x += 20)
        app_->mouseMoved(at(x, 500, true));
    app_->mouseReleased(at(640, 500), OIS::MB_Left);
    n = taken();
    ASSERT_GT(n.size(), 3u) << "a drag lays several strokes";
    for (const Notice& each : n)
        EXPECT_EQ(each.rect.x1 - each.rect.x0, 8) << "one radius-4 disc each";
    expectPagesShowTheHeightmap();
    app_->inter->undo();
    EXPECT_EQ(taken().size(), 1u);
    expectPagesShowTheHeightmap();

    // An imprint: once.
    Ogre::Entity* block = crateAt(groundUnder(700, 500) + Ogre::Vector3(0, 30, 0), "block");
    block->setQueryFlags(Ogre::Flags::MOVING_OBJ);
    Gui::ObjectInfo* objects = app_->inter->sob;
    objects->setObject(Ogre::MyMovableObject::from(block));
    Ogre::Root::getSingleton().renderOneFrame();
    taken();
    objects->w3TestClick(nullptr);
    n = taken();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].what, World::HEIGHTS);
    expectPagesShowTheHeightmap();
}

} // namespace
