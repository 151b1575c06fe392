// Objects standing on the ground go up and down with it in the started editor: brush drags move
// them and one undo takes back both the ground and the objects; what floats stays; the Terrain
// sheet's check box switches it off; scattered instances follow as groups do; a dragged object
// keeps its height above the ground; an imprint leaves its own object where it is.
#include "ViewFixture.h"

#include "BrushTool.h"
#include "EditHistory.h"
#include "Flags.h"
#include "GroundSurface.h"
#include "Instances.h"
#include "Interface.h"
#include "ListenerEntity.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"
#include "ObjectInfo.h"
#include "ObjectTool.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "World.h"

#include <MyGUI.h>
#include <OgreLight.h>
#include <OgreMeshManager.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Ogre::Vector3;

const float CLOSE = 1e-3f;

class GroundFollowTest : public ViewedApp {
protected:
    GroundSurface surface() const { return GroundSurface(app_->st->getTerrainPtr()); }
    float groundAt(float x, float z) const
    {
        float y = -99999;
        EXPECT_TRUE(surface().heightAt(x, z, y)) << x << ", " << z;
        return y;
    }
    float groundUnderGroup(Ogre::SceneNode* group) const
    {
        return groundAt(group->getPosition().x, group->getPosition().z);
    }

    // An editable group (a joint node) with its place at (x, z).
    Ogre::MySceneNode* group(const std::string& name, float x, float z)
    {
        auto* joint = new Ogre::MySceneNode(app_->mSceneMgr, name);
        joint->setJoint(true);
        app_->mSceneMgr->getRootSceneNode()->addChild(joint);
        joint->setPosition(x, groundAt(x, z), z);
        return joint;
    }
    // An entity of the project's mesh `mesh` on a child node of `node` at `offset`.
    Ogre::Entity* part(Ogre::SceneNode* node, const std::string& name, const std::string& mesh,
                       const Vector3& offset = Vector3::ZERO, Ogre::uint32 flags = Ogre::Flags::STATIC_OBJ)
    {
        Ogre::MeshManager::getSingleton().load(mesh, "General", Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                                              Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true, true);
        Ogre::Entity* entity = app_->mSceneMgr->createEntity(name, mesh);
        entity->setQueryFlags(flags);
        node->createChildSceneNode(offset)->attachObject(entity);
        return entity;
    }
    // Moves `joint` up or down so that its entities' lowest point is `lift` above the ground under it.
    void lowestAt(Ogre::SceneNode* joint, float lift)
    {
        joint->_update(true, false);
        Ogre::AxisAlignedBox box;
        for (Ogre::Node* child : joint->getChildren())
            for (Ogre::MovableObject* object : static_cast<Ogre::SceneNode*>(child)->getAttachedObjects())
                box.merge(object->getWorldBoundingBox(true));
        ASSERT_TRUE(box.isFinite());
        joint->translate(Vector3(0, groundUnderGroup(joint) + lift - box.getMinimum().y, 0));
        joint->_update(true, false);
    }
    Ogre::Light* light(Ogre::SceneNode* node, const std::string& name)
    {
        Ogre::Light* l = app_->mSceneMgr->createLight(name);
        l->setType(Ogre::Light::LT_POINT);
        node->attachObject(l);
        return l;
    }
    // Writes heights straight into the map (a slope or a bump to work on) and rebuilds the pages.
    void shapeGround(long x0, long y0, long x1, long y1, const std::function<short(long, long)>& height)
    {
        ::Terrain* t = app_->st->getTerrainPtr();
        for (long y = y0; y <= y1; ++y)
            for (long x = x0; x <= x1; ++x)
                t->terrain[y * t->w + x] = height(x, y);
        app_->st->getWorld()->changed({x0, y0, x1, y1}, ::World::HEIGHTS);
        lookFrom(Vector3(600, 700, 1500), Vector3(600, 0, 500));
    }
    // A left-button drag of the brush along the row y of the view, from x0 to x1.
    void brushDrag(int x0, int x1, int y)
    {
        app_->mousePressed(at(x0, y, true), OIS::MB_Left);
        for (int x = x0 + 10; x <= x1; x += 10)
            app_->mouseMoved(at(x, y, true));
        app_->mouseReleased(at(x1, y), OIS::MB_Left);
    }
    void chooseTool(size_t row)
    {
        MyGUI::ListBox* tools = app_->mGUI->findWidget<MyGUI::ListBox>("tb1/tool");
        tools->setIndexSelected(row);
        app_->inter->tb1Tool(tools, row);
    }
    MyGUI::Button* followBox() { return app_->mGUI->findWidget<MyGUI::Button>("tb1/follow"); }
};

TEST_F(GroundFollowTest, StandingGroupsFollowBrushDragsAndComeBackWithOneUndo)
{
    // Along the drag's path: a house and a well on the ground, a tree 10 units into it, a lamp
    // post whose light hangs high above its post; a light alone and a crate high in the air; a
    // wandering figure, which keeps to the ground on its own (no frame runs here: it stays).
    struct Object { const char* name; int x; bool stands; };
    const Object objects[] = {{"house", 430, true}, {"tree", 480, true}, {"lamp", 530, true}, {"well", 580, true},
                              {"light", 505, false}, {"bird", 555, false}, {"figure", 455, false}};
    std::map<std::string, Ogre::MySceneNode*> groups;
    // A bump under the path gives the smoothing something to level.
    const Vector3 middle = groundUnder(505, 500);
    const Ogre::Vector2 centre = app_->st->getPixeltoVertexCoords(middle.x, middle.z);
    shapeGround(long(centre.x) - 12, long(centre.y) - 8, long(centre.x) + 12, long(centre.y) + 8,
                [&](long x, long y) { return short(200 - 6 * (std::abs(x - long(centre.x)) + std::abs(y - long(centre.y)))); });
    for (const Object& o : objects) {
        const Vector3 at = groundUnder(o.x, 500);
        Ogre::MySceneNode* g = group(o.name, at.x, at.z);
        groups[o.name] = g;
        const std::string name = o.name;
        if (name == "house")
            part(g, "house body", "house.mesh");
        else if (name == "well")
            part(g, "well body", "well.mesh");
        else if (name == "tree")
            part(g, "tree trunk", "tree.mesh");
        else if (name == "bird")
            part(g, "bird body", "crate.mesh");
        else if (name == "figure") {
            Ogre::Entity* figure = part(g, "figure body", "ninja.mesh");
            auto* listener = new Ogre::ListenerEntity(true);
            figure->setListener(listener);
            listener->getNpc(figure);
        }
        else if (name == "lamp") {
            light(g, "lamp light");
            part(g, "lamp post", "lamppost.mesh", Vector3(0, -110, 0));
        } else {
            light(g, "light alone");
            g->translate(Vector3(0, 60, 0));
        }
    }
    lowestAt(groups["house"], 0);
    lowestAt(groups["well"], 0);
    lowestAt(groups["lamp"], 0);
    lowestAt(groups["tree"], -10);
    lowestAt(groups["bird"], 300);
    lowestAt(groups["figure"], 0);
    // Scattered instances on the path: a tree planted on the ground and one 300 units up.
    Instances& scattered = app_->mWorld->instances();
    std::uint8_t treeKind = 0;
    ASSERT_TRUE(scattered.kindOf("Tree", treeKind));
    for (const int x : {470, 545}) {
        const Vector3 at = groundUnder(x, 500);
        Instances::Instance i;
        i.x = at.x;
        i.z = at.z;
        i.y = groundAt(at.x, at.z) + (x == 470 ? 0 : 300);
        i.kind = treeKind;
        scattered.add({i});
    }
    Ogre::Root::getSingleton().renderOneFrame();

    // The house's window is open: it shows where the ground took the house.
    chooseMode("button1");
    ::Gui::ObjectInfo* window = app_->inter->sob;
    window->setObject(Ogre::MyMovableObject::from(app_->mSceneMgr->getEntity("house body")));
    window->showWindow();
    MyGUI::TextBox* shown = app_->mGUI->findWidget<MyGUI::TextBox>("w3/pos");
    EXPECT_TRUE(followBox()->getStateSelected()) << "on at start";

    struct Case { const char* what; size_t tool; int strength; bool follow; };
    const Case cases[] = {{"raise", 0, 20, true}, {"lower", 0, -20, true}, {"smooth", 1, 50, true},
                          {"raise with the box off", 0, 20, false}};
    data()->painSize = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (followBox()->getStateSelected() != c.follow)
            app_->inter->tb1FollowGround(followBox());
        ASSERT_EQ(followBox()->getStateSelected(), c.follow);
        chooseTool(c.tool);
        data()->painHeight = c.strength;
        const std::vector<short> heightsBefore = heights();
        std::map<std::string, Vector3> before, after;
        std::map<std::string, float> groundBefore;
        for (const auto& [name, g] : groups) {
            before[name] = g->getPosition();
            groundBefore[name] = groundUnderGroup(g);
        }
        ASSERT_FALSE(data()->history->canUndo());
        const std::vector<Instances::Instance> instancesBefore = scattered.all();
        ASSERT_EQ(instancesBefore.size(), 2u);
        std::vector<float> instanceGround;
        for (const Instances::Instance& i : instancesBefore)
            instanceGround.push_back(groundAt(i.x, i.z));

        brushDrag(420, 600, 500);
        ASSERT_EQ(data()->history->nextUndoName(), "height drag");
        for (const Object& o : objects) {
            Ogre::MySceneNode* g = groups[o.name];
            const float moved = groundUnderGroup(g) - groundBefore[o.name];
            EXPECT_GT(std::abs(moved), 1) << o.name << ": the drag passes over it";
            const float expected = before[o.name].y + (o.stands && c.follow ? moved : 0);
            EXPECT_NEAR(g->getPosition().y, expected, CLOSE) << o.name;
            EXPECT_FLOAT_EQ(g->getPosition().x, before[o.name].x) << o.name;
            EXPECT_FLOAT_EQ(g->getPosition().z, before[o.name].z) << o.name;
            after[o.name] = g->getPosition();
        }
        const std::vector<Instances::Instance> instancesAfter = scattered.all();
        ASSERT_EQ(instancesAfter.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const Instances::Instance& i = instancesAfter[k];
            const float moved = groundAt(i.x, i.z) - instanceGround[k];
            EXPECT_GT(std::abs(moved), 1) << "instance " << k;
            const bool stands = k == 0;
            EXPECT_NEAR(i.y, instancesBefore[k].y + (stands && c.follow ? moved : 0), CLOSE) << "instance " << k;
        }
        EXPECT_NE(shown->getCaption().asUTF8().find("Y: " + Ogre::StringConverter::toString(after["house"].y, 4)),
                  std::string::npos)
            << shown->getCaption().asUTF8();

        app_->inter->undo();
        EXPECT_FALSE(data()->history->canUndo()) << "one step";
        EXPECT_TRUE(heights() == heightsBefore);
        for (const auto& [name, g] : groups)
            EXPECT_NEAR(g->getPosition().distance(before[name]), 0, CLOSE) << name << " after the undo";
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(scattered.all()[k].y, instancesBefore[k].y, CLOSE) << "instance " << k << " after the undo";
        app_->inter->redo();
        for (const auto& [name, g] : groups)
            EXPECT_NEAR(g->getPosition().distance(after[name]), 0, CLOSE) << name << " after the redo";
        app_->inter->undo();
    }
}

TEST_F(GroundFollowTest, ADraggedObjectKeepsItsHeightAboveTheSlope)
{
    // The ground rises away from the camera (up the view), 5 units a sample.
    const Vector3 start = groundUnder(512, 384);
    const Ogre::Vector2 s = app_->st->getPixeltoVertexCoords(start.x, start.z);
    shapeGround(long(s.x) - 40, long(s.y) - 40, long(s.x) + 40, long(s.y) + 40,
                [&](long, long y) { return short(5 * (long(s.y) + 40 - y)); });
    chooseMode("button3");
    Ogre::Entity* crate = crateAt(groundUnder(512, 384));
    Ogre::MySceneNode* joint = Ogre::MyMovableObject::from(crate)->getJointNode();
    const Vector3 foot = joint->getPosition();
    joint->setPosition(foot.x, groundAt(foot.x, foot.z) + 12, foot.z);
    const Vector3 picked = joint->getPosition();
    data()->setMov(Ogre::MyMovableObject::from(crate));

    app_->mousePressed(at(512, 384, true), OIS::MB_Left);
    app_->mouseMoved(at(600, 250, true));
    const Vector3 down = joint->getPosition();
    EXPECT_GT(groundUnderGroup(joint) - groundAt(picked.x, picked.z), 30) << "uphill";
    EXPECT_NEAR(down.y - groundUnderGroup(joint), 12, CLOSE);

    // Y lifts it 20 units (the pointer 20 pixels above the press); from then on it keeps 32.
    xdotool("keydown y");
    captureInput();
    app_->mouseMoved(at(600, 364, true));
    EXPECT_NEAR(joint->getPosition().y, down.y + 20, CLOSE);
    xdotool("keyup y");
    captureInput();
    app_->mouseMoved(at(450, 420, true));
    EXPECT_GT(groundAt(picked.x, picked.z) - groundUnderGroup(joint), 5) << "downhill";
    EXPECT_NEAR(joint->getPosition().y - groundUnderGroup(joint), 32, CLOSE);
    app_->mouseReleased(at(450, 420), OIS::MB_Left);
    // One step takes the whole drag back.
    ASSERT_TRUE(data()->history->canUndo());
    app_->inter->undo();
    EXPECT_FALSE(data()->history->canUndo());
    EXPECT_NEAR(joint->getPosition().distance(picked), 0, CLOSE);
}

TEST_F(GroundFollowTest, AnImprintLeavesItsObjectAndLiftsWhatStandsOnIt)
{
    chooseMode("button3");
    const Vector3 at = groundUnder(512, 384);
    Ogre::MySceneNode* house = group("house", at.x, at.z);
    Ogre::Entity* body = part(house, "house body", "house.mesh", Vector3::ZERO, Ogre::Flags::MOVING_OBJ);
    lowestAt(house, 0);
    // A crate on the ground inside the house's outline, under its roof.
    const Ogre::AxisAlignedBox box = body->getWorldBoundingBox(true);
    const Vector3 inside = box.getCenter() + box.getHalfSize() * Vector3(0.4f, 0, 0.4f);
    Ogre::MySceneNode* crate = group("crate", inside.x, inside.z);
    part(crate, "crate box", "crate.mesh");
    lowestAt(crate, 0);
    Ogre::Root::getSingleton().renderOneFrame();
    const Vector3 houseAt = house->getPosition(), crateAt = crate->getPosition();
    const float crateGround = groundUnderGroup(crate);

    ::Gui::ObjectInfo* window = app_->inter->sob;
    window->setObject(Ogre::MyMovableObject::from(body));
    window->w3TestClick(nullptr);
    ASSERT_EQ(data()->history->nextUndoName(), "imprint house body");
    const float lifted = groundUnderGroup(crate) - crateGround;
    EXPECT_GT(lifted, 20) << "the roof over the crate is the ground now";
    EXPECT_EQ(house->getPosition(), houseAt);
    EXPECT_NEAR(crate->getPosition().y, crateAt.y + lifted, CLOSE);

    app_->inter->undo();
    EXPECT_EQ(house->getPosition(), houseAt);
    EXPECT_NEAR(crate->getPosition().distance(crateAt), 0, CLOSE);
    app_->inter->redo();
    EXPECT_EQ(house->getPosition(), houseAt);
    EXPECT_NEAR(crate->getPosition().y, crateAt.y + lifted, CLOSE);
}

} // namespace
