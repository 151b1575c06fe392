// Undo and redo through the real editor: every kind of user action is done, undone (the
// heightmap, the layer image, the scene graph and the properties are back to the exact bytes and
// values before) and redone (back to after), alone and interleaved.
#include "ViewFixture.h"

#include "EditHistory.h"
#include "Interface.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"
#include "Stronicowanie.h"

#include <MyGUI.h>

#include <cstdio>
#include <functional>
#include <sstream>

namespace {

using Ogre::Vector3;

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
    bool operator==(const World& o) const { return heights == o.heights && layers == o.layers && scene == o.scene; }
};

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
    for (const Ogre::Node* child : node->getChildren()) {
        // The terrain pages, the player and the 3D pointer are not edits.
        if (child->getName() != "Kafle")
            describe(child, out, depth + 1);
    }
}

class UndoTest : public ViewedApp {
protected:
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
        return w;
    }

    EditHistory& history() { return *data()->history; }

    void stroke(const char* mode, int x, int y, unsigned size, int strength)
    {
        chooseMode(mode);
        data()->painSize = size;
        data()->painHeight = strength;
        click(x, y, OIS::MB_Left);
    }

    void drag(Ogre::Entity* object, int fromX, int fromY, int toX, int toY)
    {
        chooseMode("button3");
        data()->setMov(Ogre::MyMovableObject::from(object));
        app_->mousePressed(at(fromX, fromY, true), OIS::MB_Left);
        app_->mouseMoved(at((fromX + toX) / 2, (fromY + toY) / 2, true));
        app_->mouseMoved(at(toX, toY, true));
        app_->mouseReleased(at(toX, toY), OIS::MB_Left);
    }

    struct Action {
        std::string name;
        std::function<void()> act;
    };

    // Each action: done once (one entry), undone to the exact state before, redone to the
    // exact state after.
    void checkEach(const std::vector<Action>& actions)
    {
        for (const Action& action : actions) {
            const World before = capture();
            const std::size_t entries = history().size();
            action.act();
            const World after = capture();
            ASSERT_FALSE(after == before) << action.name << " changed nothing";
            ASSERT_EQ(history().size(), entries + 1) << action.name;
            EXPECT_EQ(history().nextUndoName().empty(), false);

            ASSERT_TRUE(history().undo()) << action.name;
            EXPECT_TRUE(capture() == before) << action.name << ": undo did not restore the state before";
            ASSERT_TRUE(history().redo()) << action.name;
            EXPECT_TRUE(capture() == after) << action.name << ": redo did not restore the state after";
        }
    }
};

TEST_F(UndoTest, EveryActionIsUndoneAndRedoneExactlyAloneAndInterleaved)
{
    Ogre::Entity* crate = crateAt(groundUnder(512, 384));
    const World start = capture();

    std::vector<Action> actions = {
        {"height stroke", [&] { stroke("button1", 600, 450, 10, 100); }},
        {"paint stroke", [&] { stroke("button2", 650, 470, 6, 150); }},
        {"height stroke overlapping", [&] { stroke("button1", 610, 455, 25, -40); }},
        {"drag", [&] { drag(crate, 512, 384, 700, 560); }},
        {"move to the pointer", [&] {
             click(400, 600, OIS::MB_Left); // the 3D pointer onto the ground
             app_->keyPressed(OIS::KeyEvent(app_->mKeyboard, OIS::KC_I, 0));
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
    while (history().redo()) {
    }
    EXPECT_TRUE(capture() == end);
}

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
    EXPECT_EQ(history().size(), 2u);
    app_->inter->undo();
    EXPECT_TRUE(capture() == afterFirst);

    // A stroke that changes nothing (strength 0) is no entry.
    stroke("button1", 600, 450, 10, 0);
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
    captureInput();
    EXPECT_TRUE(capture() == before);
    xdotool("keydown ctrl keydown shift key z keyup shift keyup ctrl");
    captureInput();
    EXPECT_TRUE(capture() == after);
    // Z alone is no undo.
    xdotool("key z");
    captureInput();
    EXPECT_TRUE(capture() == after);
}

} // namespace
