// Undo and redo through the real editor: every kind of user action is done, undone (the
// heightmap, the layer image, the scene graph and the properties are back to the exact bytes and
// values before) and redone (back to after), alone and interleaved.
#include "ViewFixture.h"

#include "ColourPanel.h"
#include "EditHistory.h"
#include "Flags.h"
#include "LightInfo.h"
#include "ListenerEntity.h"
#include "Npc.h"
#include "ObjectInfo.h"
#include "Interface.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"
#include "Strona.h"
#include "Stronicowanie.h"

#include <MyGUI.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <sstream>

namespace {

using Ogre::Vector3;

// The %a format writes the value in hexadecimal without rounding, so two texts match only when the
// floats do: 0.5f gives 0x1p-1, and a change in the last bit shows.
std::string exact(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%a", double(v));
    return text;
}

std::string exact(const Ogre::ColourValue& c)
{
    return exact(c.r) + " " + exact(c.g) + " " + exact(c.b) + " " + exact(c.a);
}

// Everything an edit can change, in a form that compares exactly.
struct World {
    std::vector<short> heights;
    std::vector<Ogre::uchar> layers;
    std::string scene;
    // Pages whose blend texture, read back, is not their square of the layer map.
    std::string staleTextures;
    // The stale texture list counts too: a page whose texture was out of step before an action may
    // be so again after undo, but undo must not add or remove one.
    bool operator==(const World& o) const
    {
        return heights == o.heights && layers == o.layers && scene == o.scene && staleTextures == o.staleTextures;
    }
};

// Writes the node's transform relative to its parent, then its attached objects, then its children
// one level deeper. World transforms are left out, so the text does not depend on a frame having
// been rendered since the edit.
void describe(const Ogre::Node* node, std::ostringstream& out, int depth)
{
    out << std::string(depth * 2, ' ') << node->getName();
    for (int i = 0; i < 3; ++i)
        out << ' ' << exact(node->getPosition()[i]) << ' ' << exact(node->getScale()[i]);
    for (int i = 0; i < 4; ++i)
        out << ' ' << exact(node->getOrientation()[i]);
    out << '\n';
    if (auto* scene = dynamic_cast<const Ogre::SceneNode*>(node)) {
        for (const Ogre::MovableObject* object : scene->getAttachedObjects()) {
            out << std::string(depth * 2 + 1, ' ') << object->getMovableType() << ' ' << object->getName()
                << " shadows " << object->getCastShadows() << " flags " << object->getQueryFlags();
            if (auto* light = dynamic_cast<const Ogre::Light*>(object))
                out << " diffuse " << exact(light->getDiffuseColour()) << " specular " << exact(light->getSpecularColour())
                    << " attenuation " << exact(light->getAttenuationRange()) << ' ' << exact(light->getAttenuationConstant())
                    << ' ' << exact(light->getAttenuationLinear()) << ' ' << exact(light->getAttenuationQuadric());
            out << '\n';
        }
    }
    // By name: a group put back by undo may come back at another place among its siblings.
    std::vector<const Ogre::Node*> children(node->getChildren().begin(), node->getChildren().end());
    std::sort(children.begin(), children.end(), [](const Ogre::Node* a, const Ogre::Node* b) { return a->getName() < b->getName(); });
    for (const Ogre::Node* child : children) {
        // The terrain pages, the player, the 3D pointer and the engine's own nodes (the shadow
        // camera's) are not edits.
        if (child->getName() != "Kafle" && child->getName().compare(0, 5, "Ogre/") != 0)
            describe(child, out, depth + 1);
    }
}

class UndoTest : public ViewedApp {
protected:
    // Looks at both sides: heights, layer map and scene graph from memory, blend textures read
    // back from the GPU. An undo that restores the layer map but does not upload it to a page
    // therefore still shows up.
    World capture()
    {
        World w;
        w.heights = heights();
        Ogre::Image& map = app_->st->getLayersTexturesPtr()->map;
        w.layers.assign(map.getData(), map.getData() + map.getSize());
        std::ostringstream out;
        out << "ambient " << exact(app_->mSceneMgr->getAmbientLight()) << '\n';
        describe(app_->mSceneMgr->getRootSceneNode(), out, 0);
        w.scene = out.str();
        for (Strona* page : app_->st->lista) {
            Ogre::TexturePtr texture = page->mat->getTechnique(0)->getPass(0)->getTextureUnitState(0)->_getTexturePtr();
            if (texture->getWidth() != 50)
                continue; // a page at the map's high edges shows the whole map
            Ogre::Image shown;
            texture->convertToImage(shown);
            // posX and posY are the page's corner in the layer map, so this is the square its
            // texture should hold. Packed 8-bit colours are compared, which keeps float rounding
            // out of it.
            const Ogre::Image square = app_->st->getLayersTexturesPtr()->getCropImage(page->ob->posX, page->ob->posY, 50, 50);
            bool same = true;
            for (uint32_t y = 0; y < 50 && same; ++y)
                for (uint32_t x = 0; x < 50 && same; ++x)
                    same = shown.getColourAt(x, y, 0).getAsRGBA() == square.getColourAt(x, y, 0).getAsRGBA();
            if (!same)
                w.staleTextures += page->ob->id + " ";
        }
        return w;
    }

    EditHistory& history() { return *data()->history; }

    // Size and strength are set after the mode is chosen, so these values are in force when the
    // click lands. A negative strength lowers the ground.
    void stroke(const char* mode, int x, int y, unsigned size, int strength)
    {
        chooseMode(mode);
        data()->painSize = size;
        data()->painHeight = strength;
        click(x, y, OIS::MB_Left);
    }

    // The object is made the current one directly, without picking it under the pointer. Press,
    // moves and release then form one drag, which checkEach expects to be a single history entry
    // however many moves it has.
    void drag(Ogre::Entity* object, int fromX, int fromY, int toX, int toY)
    {
        chooseMode("button3");
        data()->setMov(Ogre::MyMovableObject::from(object));
        app_->mousePressed(at(fromX, fromY, true), OIS::MB_Left);
        // The halfway move takes the object through an intermediate place, (606, 472) for a drag
        // from (512, 384) to (700, 560), where undo must not stop.
        app_->mouseMoved(at((fromX + toX) / 2, (fromY + toY) / 2, true));
        app_->mouseMoved(at(toX, toY, true));
        app_->mouseReleased(at(toX, toY), OIS::MB_Left);
    }

    // A lamp: a light group (joint node of type OMNI_LIGHT) holding a point light.
    Ogre::Light* lampAt(const Vector3& at)
    {
        auto* joint = new Ogre::MySceneNode(app_->mSceneMgr, "lamp");
        joint->setJoint(true);
        joint->setTyp(Ogre::Flags::OMNI_LIGHT);
        app_->mSceneMgr->getRootSceneNode()->addChild(joint);
        joint->setPosition(at);
        // Ogre wants light names unique within a scene manager, so this helper can be used once
        // per test.
        Ogre::Light* light = app_->mSceneMgr->createLight("lamp/light");
        // Range 1000, then the constant, linear and quadratic terms: at distance 100 the light is
        // divided by 1 + 0.45 + 0.75 = 2.2.
        light->setAttenuation(1000, 1, 4.5f / 1000, 75.0f / 1e6f);
        joint->attachObject(light);
        return light;
    }

    struct Action {
        std::string name;
        std::function<void()> act;
    };

    // Each action: done once (one entry), undone to the exact state before, redone to the
    // exact state after.
    void checkEach(const std::vector<Action>& actions)
    {
        // Each action starts from the state the one before it left after its redo, so the order of
        // the list matters. An ASSERT that fails leaves this method and skips the remaining
        // actions.
        for (const Action& action : actions) {
            const World before = capture();
            const std::size_t entries = history().size();
            action.act();
            const World after = capture();
            // Without this check an action that did nothing would pass the undo comparison
            // trivially.
            ASSERT_FALSE(after == before) << action.name << " changed nothing";
            ASSERT_EQ(history().size(), entries + 1) << action.name;
            EXPECT_EQ(history().nextUndoName().empty(), false);

            ASSERT_TRUE(history().undo()) << action.name;
            const World undone = capture();
            EXPECT_TRUE(undone == before) << action.name << ": undo did not restore the state before"
                                          << (undone.heights == before.heights ? "" : " (heights)")
                                          << (undone.layers == before.layers ? "" : " (layers)")
                                          << (undone.staleTextures == before.staleTextures
                                                  ? ""
                                                  : " (textures: " + before.staleTextures + "/ " + undone.staleTextures + ")")
                                          << (undone.scene == before.scene ? "" : "\n" + before.scene + "\n---\n" + undone.scene);
            ASSERT_TRUE(history().redo()) << action.name;
            EXPECT_TRUE(capture() == after) << action.name << ": redo did not restore the state after";
        }
    }
};

TEST_F(UndoTest, EveryActionIsUndoneAndRedoneExactlyAloneAndInterleaved)
{
    Ogre::Entity* crate = crateAt(groundUnder(512, 384));
    // A crate whose top can be stamped into the ground.
    Ogre::Entity* block = crateAt(groundUnder(700, 500), "block");
    block->setQueryFlags(Ogre::Flags::MOVING_OBJ);
    Ogre::Light* lamp = lampAt(groundUnder(300, 500) + Vector3(0, 80, 0));
    Gui::ObjectInfo* objects = app_->inter->sob;
    Gui::LightInfo* lights = app_->inter->lin;
    // Taken after the set-up, which goes straight to the scene and leaves no history entry, so
    // undoing everything must lead exactly here.
    const World start = capture();

    // The lambdas run later, inside checkEach, and share one editor. Several leave out setObject
    // and act on what an earlier action selected, so the selection has to survive the undo and
    // redo in between.
    std::vector<Action> actions = {
        {"height stroke", [&] { stroke("button1", 600, 450, 10, 100); }},
        {"paint stroke", [&] { stroke("button2", 650, 470, 6, 150); }},
        {"height stroke overlapping", [&] { stroke("button1", 610, 455, 25, -40); }},
        {"drag", [&] { drag(crate, 512, 384, 700, 560); }},
        {"move to the pointer", [&] {
             click(400, 600, OIS::MB_Left); // the 3D pointer onto the ground
             app_->keyPressed(OIS::KeyEvent(app_->mKeyboard, OIS::KC_I, 0));
         }},
        {"rotate", [&] {
             // The crate chosen here also serves the scale, typed size and shadow actions that
             // follow.
             objects->setObject(Ogre::MyMovableObject::from(crate));
             objects->choseXYZ(objects->ry);
             objects->w3ScrollDir(objects->w3scr1, objects->w3scr1->getScrollRange() / 4);
         }},
        {"scale with the bar", [&] { objects->w3ScrollSize(objects->w3scr2, objects->w3scr2->getScrollRange() / 2); }},
        {"typed size", [&] {
             objects->w3edit->setCaption("2.5");
             objects->w3saveSize(nullptr);
         }},
        {"shadows", [&] { objects->w3switchShadow(nullptr); }},
        {"imprint", [&] {
             // From here on the block is selected, so the delete action removes it and the crate
             // stays.
             objects->setObject(Ogre::MyMovableObject::from(block));
             Ogre::Root::getSingleton().renderOneFrame();
             objects->w3TestClick(nullptr);
         }},
        {"delete", [&] { objects->w3DeleteClick(nullptr); }},
        {"light range", [&] {
             lights->setObject(Ogre::MyMovableObject::from(lamp));
             lights->scrollBar(lights->scroll, 200);
         }},
        {"light attenuation typed", [&] {
             lights->lin->setCaption("0.125");
             lights->qu->setCaption("0.0005");
             lights->hitSave(nullptr);
         }},
        {"light shadows", [&] { lights->hitSwitchCast(nullptr); }},
        {"insert", [&] {
             MyGUI::ListBox* list = app_->inter->listbox;
             // An ASSERT in a lambda ends only the lambda: with an empty list nothing is inserted,
             // and checkEach then reports that nothing changed.
             ASSERT_GT(list->getItemCount(), 0u);
             list->setIndexSelected(0);
             app_->inter->tb3InsertObject(nullptr);
         }},
        {"light colour and ambient", [&] {
             lights->hitDiffuse(nullptr);
             app_->inter->cp->setAmbientColour(app_->mSceneMgr);
             // Light colour and ambient light change in one visit to the colour panel, and
             // checkEach accepts just one history entry for the two together.
             app_->inter->cp->setColour(Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1));
             app_->inter->cp->notifyMouseButtonClick(nullptr);
             app_->inter->cp->cancelMouseButtonClick(nullptr);
         }},
    };
    checkEach(actions);
    const World end = capture();

    // All of them taken back in reverse order reach the start; all redone reach the end.
    while (history().undo()) {
    }
    EXPECT_TRUE(capture() == start);
    while (history().redo()) {
    }
    EXPECT_TRUE(capture() == end);

    // Interleaved: undo two, redo one, undo three, redo all.
    history().undo();
    history().undo();
    history().redo();
    history().undo();
    history().undo();
    history().undo();
    // With 16 entries applied, the position goes to 14, 15 and then 12, so this loop has four to
    // redo.
    while (history().redo()) {
    }
    EXPECT_TRUE(capture() == end);
}

// The history is a line, not a tree: a new edit after an undo discards what could have been
// redone.
TEST_F(UndoTest, ANewActionAfterUndoDropsTheRedoAndButtonsFollow)
{
    MyGUI::Widget* undoButton = app_->mGUI->findWidget<MyGUI::Widget>("pop/undo");
    MyGUI::Widget* redoButton = app_->mGUI->findWidget<MyGUI::Widget>("pop/redo");
    EXPECT_FALSE(undoButton->getEnabled());
    EXPECT_FALSE(redoButton->getEnabled());

    stroke("button1", 600, 450, 10, 100);
    stroke("button1", 700, 500, 10, 100);
    EXPECT_TRUE(undoButton->getEnabled());
    EXPECT_FALSE(redoButton->getEnabled());
    const World afterFirst = [&] {
        app_->inter->undo();
        return capture();
    }();
    EXPECT_TRUE(redoButton->getEnabled());

    stroke("button1", 800, 520, 10, 50);
    EXPECT_FALSE(history().canRedo());
    EXPECT_FALSE(redoButton->getEnabled());
    // The first stroke and this new one: had the undone second stroke been kept, there would be 3.
    EXPECT_EQ(history().size(), 2u);
    app_->inter->undo();
    EXPECT_TRUE(capture() == afterFirst);

    // A stroke that changes nothing (strength 0) is no entry.
    stroke("button1", 600, 450, 10, 0);
    // The undone third stroke is still counted: size() covers entries waiting for redo, and the
    // empty stroke must not drop them either.
    EXPECT_EQ(history().size(), 2u);
}

TEST_F(UndoTest, CtrlZUndoesAndCtrlShiftZRedoesWhereverThePointerIs)
{
    const World before = capture();
    stroke("button1", 600, 450, 10, 100);
    const World after = capture();
    // The real keyboard: Ctrl held while Z goes down, the pointer over the menu bar.
    pointTo(40, 10);
    xdotool("keydown ctrl key z keyup ctrl");
    // The editor sees the keys only when its input is captured, so this has to come before the
    // states are compared.
    captureInput();
    EXPECT_TRUE(capture() == before);
    xdotool("keydown ctrl keydown shift key z keyup shift keyup ctrl");
    captureInput();
    EXPECT_TRUE(capture() == after);
    // Z alone is no undo.
    xdotool("key z");
    captureInput();
    // There is an entry to undo at this point, so an unchanged state means the plain key was
    // ignored.
    EXPECT_TRUE(capture() == after);
}

TEST_F(UndoTest, UndoOfADeleteBringsBackAFigureThatWandersAgain)
{
    auto* joint = new Ogre::MySceneNode(app_->mSceneMgr, "walker");
    joint->setJoint(true);
    app_->mSceneMgr->getRootSceneNode()->addChild(joint);
    joint->setPosition(groundUnder(512, 420));
    Ogre::Entity* figure = app_->mSceneMgr->createEntity("walker", "ninja.mesh");
    figure->setQueryFlags(Ogre::Flags::MOVING_OBJ);
    joint->attachObject(figure);
    auto* listener = new Ogre::ListenerEntity(true);
    figure->setListener(listener);
    listener->getNpc(figure)->setGear(2);

    // Renders for about `seconds` of real time, as the render loop does.
    auto walkFor = [&](double seconds) {
        Ogre::Timer timer;
        while (timer.getMilliseconds() < seconds * 1000)
            Ogre::Root::getSingleton().renderOneFrame();
    };
    walkFor(0.5);
    app_->inter->sob->setObject(Ogre::MyMovableObject::from(figure));
    app_->inter->sob->w3DeleteClick(nullptr);
    // The entity pointer is still used after the delete, so deleting must take the figure out of
    // the scene and keep the object itself alive for undo.
    EXPECT_FALSE(figure->isInScene());
    EXPECT_EQ(data()->getMov(), nullptr);

    app_->inter->undo();
    // An ASSERT, because a detached entity has no parent scene node and the lines below read the
    // position through it.
    ASSERT_TRUE(figure->isInScene());
    EXPECT_EQ(figure->getListener(), listener);
    ASSERT_NE(Ogre::ListenerEntity::npcOf(figure), nullptr);
    // World position, taken after the undo, so only movement made since then counts towards the 5
    // units.
    const Vector3 before = figure->getParentSceneNode()->_getDerivedPosition();
    walkFor(1.5);
    EXPECT_GT(figure->getParentSceneNode()->_getDerivedPosition().distance(before), 5) << "the figure stands still";
}

} // namespace
