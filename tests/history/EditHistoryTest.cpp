// The edit history's order, bound and the entries' exact restoring, on real engine objects.
#include "TestEngine.h"

#include "AmbientEdit.h"
#include "CompoundEdit.h"
#include "EditHistory.h"
#include "GroupPresenceEdit.h"
#include "HeightsEdit.h"
#include "LayerPixelsEdit.h"
#include "LightEdit.h"
#include "MySceneNode.h"
#include "NodeTransformEdit.h"
#include "ShadowsEdit.h"
#include "Terrain.h"

#include <cstring>
#include <vector>

namespace {

// An entry that appends its name to a journal on undo and redo and claims a given size.
class JournalEdit : public EditAction {
public:
    // At the default size of 100, a history bounded at 250 has room for two entries (200); a third
    // makes 300 and pushes the oldest out.
    JournalEdit(std::string label, std::vector<std::string>* journal, std::size_t size = 100)
        : label(std::move(label)), journal(journal), size(size) {}
    void undo() override { journal->push_back("-" + label); }
    void redo() override { journal->push_back("+" + label); }
    std::string name() const override { return label; }
    std::size_t bytes() const override { return size; }

    std::string label;
    // Not owned. The vector has to outlive the last undo or redo, which is why the tests declare
    // it ahead of the history.
    std::vector<std::string>* journal;
    std::size_t size;
};

std::unique_ptr<EditAction> journal(const std::string& name, std::vector<std::string>* log, std::size_t size = 100)
{
    return std::unique_ptr<EditAction>(new JournalEdit(name, log, size));
}

} // namespace

TEST(EditHistory, BackAtTheSavedStateTheWorldIsSavedAgain)
{
    // Each step and whether the world is unsaved after it.
    std::vector<std::string> log;
    EditHistory history(250);
    EXPECT_FALSE(history.unsaved()) << "a world just opened";
    history.record(journal("a", &log));
    EXPECT_TRUE(history.unsaved());
    history.markSaved();
    EXPECT_FALSE(history.unsaved());
    // The save lies after "a", so "b" puts the world one step past it. The undos and redos below
    // walk across that point in both directions.
    history.record(journal("b", &log));
    EXPECT_TRUE(history.unsaved());
    history.undo();
    EXPECT_FALSE(history.unsaved()) << "undone back to the save";
    history.undo();
    EXPECT_TRUE(history.unsaved()) << "undone past the save";
    history.redo();
    EXPECT_FALSE(history.unsaved()) << "redone up to the save";
    history.redo();
    EXPECT_TRUE(history.unsaved());

    // Saved with "b" undone, then a new edit instead: the saved state is gone for good.
    history.undo();
    history.markSaved();
    history.undo();
    // The save was made after "a", and the undo above went back before it. Recording "c" drops
    // both "a" and "b" from the redo side, so no sequence of undo and redo leads to the saved
    // state any more.
    history.record(journal("c", &log));
    history.undo();
    EXPECT_TRUE(history.unsaved()) << "the state saved was dropped with the redo";

    // The oldest entries dropped by the bound: a saved state before them cannot come back.
    EditHistory bounded(250);
    // Marked while the history is still empty, so the saved state is the one before "x".
    bounded.markSaved();
    bounded.record(journal("x", &log));
    bounded.record(journal("y", &log));
    bounded.record(journal("z", &log)); // drops x
    bounded.undo();
    bounded.undo();
    EXPECT_TRUE(bounded.unsaved()) << "the saved state lay before the dropped entry";
    // Redoing "y" gives the state after "y", which becomes the new save. Recording "w" then drops
    // the undone "z" and leaves y and w, 200 in all, so it takes "v" to exceed the bound.
    bounded.redo();
    bounded.markSaved();
    bounded.record(journal("w", &log));
    bounded.record(journal("v", &log)); // drops y: the saved state (after y) is where the history starts
    bounded.undo();
    bounded.undo();
    // Undoing "v" and "w" ends in the state after "y". The entry "y" itself is gone, but the world
    // is what was saved, so dropping an entry must not lose a save that lies directly after it.
    EXPECT_FALSE(bounded.unsaved());
    // A recovered world is unsaved whatever the history does.
    bounded.markUnsaved();
    EXPECT_TRUE(bounded.unsaved());
}

TEST(EditHistory, UndoAndRedoInOrderAndNewActionDropsRedo)
{
    std::vector<std::string> log;
    EditHistory history;
    int changes = 0;
    history.onChange = [&] { ++changes; };
    // With nothing to take back or repeat, undo and redo return false and must not call onChange;
    // the total at the end of the test depends on that.
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.redo());

    history.record(journal("a", &log));
    history.record(journal("b", &log));
    history.record(journal("c", &log));
    EXPECT_TRUE(history.undo());
    EXPECT_TRUE(history.undo());
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(log, (std::vector<std::string>{"-c", "-b", "+b"}));
    EXPECT_EQ(history.nextUndoName(), "b");
    EXPECT_EQ(history.nextRedoName(), "c");

    // At this point a and b are applied and c waits for redo. The new entry replaces c, which
    // leaves a, b and d.
    history.record(journal("d", &log));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.size(), 3u);
    log.clear();
    while (history.undo()) {
    }
    EXPECT_EQ(log, (std::vector<std::string>{"-d", "-b", "-a"}));
    // Three records, then two undos and a redo, then the record of "d", then three undos: 10
    // calls. The undo that returned false and ended the loop adds none.
    EXPECT_EQ(changes, 3 + 3 + 1 + 3);
}

TEST(EditHistory, MemoryBoundDropsTheOldestFirstAndKeepsTheNewest)
{
    std::vector<std::string> log;
    // Three entries of 300 come to 900 and fit. The fourth makes 1200, so "a" is dropped and the
    // total is 900 again.
    EditHistory history(1000);
    for (const char* name : {"a", "b", "c", "d"})
        history.record(journal(name, &log, 300));
    EXPECT_EQ(history.size(), 3u);
    EXPECT_EQ(history.bytes(), 900u);
    while (history.undo()) {
    }
    EXPECT_EQ(log, (std::vector<std::string>{"-d", "-c", "-b"}));

    // One entry bigger than the bound on its own is still kept (it is the one to take back).
    history.record(journal("huge", &log, 5000));
    // The three undone entries went because a new record drops what could be redone. The bound
    // would still be exceeded by the 5000 alone, yet the newest entry stays.
    EXPECT_EQ(history.size(), 1u);
    EXPECT_TRUE(history.canUndo());
}

TEST(EditHistory, HeightsEditKeepsOnlyChangedSamplesAndRestoresThemExactly)
{
    Terrain terrain;
    terrain.setMapSize(100, 80);
    // Heights run from -400 to 576 and differ between neighbouring samples, so a sample restored
    // to the wrong place shows up in the comparison.
    for (long i = 0; i < 100 * 80; ++i)
        terrain.terrain[i] = short(i % 977 - 400);
    const std::vector<short> original(terrain.terrain, terrain.terrain + 100 * 80);

    // A rectangle partly off the map: only the part on it is looked at.
    std::unique_ptr<HeightsEdit> edit(new HeightsEdit("height stroke", &terrain, -5, 70, 9, 90));
    // The edit is constructed before these writes because it has to know the old heights. On the
    // map its rectangle covers columns 0 to 9 and rows 70 to 79, so the two changed samples sit in
    // opposite corners, and they take the extreme values of a short.
    terrain.setPixel(0, 70, 32767);
    terrain.setPixel(9, 79, -32768);
    terrain.setPixel(3, 75, terrain.getPixel(3, 75)); // written, not changed
    // Called once the writes are done: it compares the old heights with the present ones and
    // returns whether there is a difference worth keeping.
    ASSERT_TRUE(edit->finish());
    EXPECT_EQ(edit->changedSamples(), 2u);
    const std::vector<short> changed(terrain.terrain, terrain.terrain + 100 * 80);

    edit->undo();
    EXPECT_EQ(std::vector<short>(terrain.terrain, terrain.terrain + 100 * 80), original);
    edit->redo();
    EXPECT_EQ(std::vector<short>(terrain.terrain, terrain.terrain + 100 * 80), changed);

    // Nothing is written inside this rectangle, so finish returns false, which tells the caller
    // that there is no step to record.
    HeightsEdit nothing("height stroke", &terrain, 10, 10, 20, 20);
    EXPECT_FALSE(nothing.finish());
}

TEST(EditHistory, LayerPixelsEditRestoresTheImageBytes)
{
    Ogre::Image image(Ogre::PF_BYTE_RGB, 64, 48);
    for (size_t i = 0; i < image.getSize(); ++i)
        image.getData()[i] = Ogre::uchar(i * 7);
    const std::vector<Ogre::uchar> original(image.getData(), image.getData() + image.getSize());

    // On the 64 by 48 image this rectangle covers columns 60 to 63 and rows 40 to 47. As with the
    // heights, the edit is made before the painting starts.
    LayerPixelsEdit edit("paint stroke", &image, 60, 40, 70, 50);
    // The last pixel of the image, bytes 9213 to 9215, so an error of one at the clipped edge
    // would miss it or run past the end.
    image.setColourAt(Ogre::ColourValue(1, 0, 0.5f), 63, 47, 0);
    image.setColourAt(Ogre::ColourValue(0, 1, 0), 60, 40, 0);
    ASSERT_TRUE(edit.finish());
    EXPECT_EQ(edit.changedPixels(), 2u);
    const std::vector<Ogre::uchar> painted(image.getData(), image.getData() + image.getSize());

    edit.undo();
    EXPECT_EQ(std::vector<Ogre::uchar>(image.getData(), image.getData() + image.getSize()), original);
    edit.redo();
    EXPECT_EQ(std::vector<Ogre::uchar>(image.getData(), image.getData() + image.getSize()), painted);
}

// Fixture for entries that act on nodes, lights and entities of a real scene. Its groups are two
// levels deep, so an entry that handled just the top node would be caught.
class HistoryScene : public testsupport::HeadlessEngine {
protected:
    // A joint group "house" with a child node, each holding an entity, under the root.
    Ogre::MySceneNode* makeGroup(const std::string& name)
    {
        auto* group = new Ogre::MySceneNode(scene_, name);
        group->setJoint(true);
        scene_->getRootSceneNode()->addChild(group);
        group->attachObject(scene_->createEntity(name + "/body", Ogre::SceneManager::PT_CUBE));
        auto* child = new Ogre::MySceneNode(scene_, name + "/roof");
        group->addChild(child);
        child->attachObject(scene_->createEntity(name + "/roof", Ogre::SceneManager::PT_CUBE));
        child->attachObject(scene_->createLight(name + "/lamp"));
        return group;
    }

    bool inScene(const std::string& entity)
    {
        // The entity must still exist, since Ogre's getEntity throws for an unknown name. Once a
        // group has been freed, the tests ask hasEntity instead.
        refresh();
        return scene_->getEntity(entity)->isInScene();
    }
};

TEST_F(HistoryScene, TransformsLightsShadowsAndAmbientComeBackExactly)
{
    Ogre::MySceneNode* group = makeGroup("house");
    EditHistory history;

    const auto before = NodeTransformEdit::Transform::of(group);
    group->setPosition(10.25f, -3, 7);
    group->yaw(Ogre::Degree(90));
    group->setScale(2, 2, 2);
    // The entry is handed just the old transform and has to get the new one from the node, so the
    // node is changed before the entry is made.
    history.record(std::unique_ptr<EditAction>(new NodeTransformEdit("rotate house", group, before)));
    const auto after = NodeTransformEdit::Transform::of(group);

    Ogre::Light* lamp = scene_->getLight("house/lamp");
    lamp->setAttenuation(1000, 1, 4.5f / 1000, 75.0f / 1e6f);
    const LightEdit::State lampBefore = LightEdit::State::of(lamp);
    // The factors follow the same rule as those above, 4.5 / range and 75 / range squared: for 200
    // that is 0.0225 and 0.001875.
    lamp->setAttenuation(200, 1, 0.0225f, 0.001875f);
    lamp->setDiffuseColour(0.1f, 0.2f, 0.3f);
    lamp->setCastShadows(false);
    history.record(std::unique_ptr<EditAction>(new LightEdit("light range", lamp, lampBefore)));

    // This entry works the other way round: it is built before the change, to note the old flags,
    // and finished after it.
    std::unique_ptr<ShadowsEdit> shadows(new ShadowsEdit("shadows off", {scene_->getEntity("house/roof")}));
    scene_->getEntity("house/roof")->setCastShadows(false);
    shadows->finish();
    history.record(std::move(shadows));

    const Ogre::ColourValue ambient = scene_->getAmbientLight();
    scene_->setAmbientLight(Ogre::ColourValue(0.9f, 0.8f, 0.7f));
    history.record(std::unique_ptr<EditAction>(new AmbientEdit(scene_, ambient)));

    // Takes back all four entries, newest first, until undo returns false.
    while (history.undo()) {
    }
    EXPECT_TRUE(NodeTransformEdit::Transform::of(group) == before);
    EXPECT_TRUE(LightEdit::State::of(lamp) == lampBefore);
    EXPECT_TRUE(scene_->getEntity("house/roof")->getCastShadows());
    EXPECT_EQ(scene_->getAmbientLight(), ambient);

    while (history.redo()) {
    }
    EXPECT_TRUE(NodeTransformEdit::Transform::of(group) == after);
    EXPECT_EQ(lamp->getAttenuationRange(), 200);
    EXPECT_EQ(lamp->getDiffuseColour(), Ogre::ColourValue(0.1f, 0.2f, 0.3f));
    EXPECT_FALSE(scene_->getEntity("house/roof")->getCastShadows());
    EXPECT_EQ(scene_->getAmbientLight(), Ogre::ColourValue(0.9f, 0.8f, 0.7f));
}

TEST_F(HistoryScene, DeleteIsUndoneWithTheWholeGroupAndDroppingTheEntryFreesIt)
{
    Ogre::MySceneNode* group = makeGroup("well");
    group->setPosition(5, 6, 7);
    EditHistory history;
    // The factory itself takes the group out of the scene. The entities still exist under their
    // names, which is what lets inScene ask about them.
    history.record(std::unique_ptr<EditAction>(GroupPresenceEdit::remove("delete well", group)));
    EXPECT_FALSE(inScene("well/body"));
    EXPECT_FALSE(inScene("well/roof"));
    EXPECT_FALSE(scene_->getLight("well/lamp")->isInScene());

    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(inScene("well/body"));
    EXPECT_TRUE(inScene("well/roof"));
    EXPECT_EQ(group->getParent(), scene_->getRootSceneNode());
    EXPECT_EQ(group->getPosition(), Ogre::Vector3(5, 6, 7));
    // The lamp hangs on the child node, so its node's parent being the group shows that the inner
    // structure came back too.
    EXPECT_EQ(scene_->getLight("well/lamp")->getParentSceneNode()->getParent(), group);

    // Deleted again, then the entry leaves the history: the group is freed for good.
    ASSERT_TRUE(history.redo());
    // The delete is in force when the entry goes, so the entry is the last holder of the detached
    // group and has to destroy it with its entities and light.
    history.clear();
    EXPECT_FALSE(scene_->hasEntity("well/body"));
    EXPECT_FALSE(scene_->hasEntity("well/roof"));
    EXPECT_FALSE(scene_->hasLight("well/lamp"));
}

TEST_F(HistoryScene, UndoneInsertIsFreedWhenANewActionDropsIt)
{
    std::vector<std::string> log;
    EditHistory history;
    Ogre::MySceneNode* group = makeGroup("crate");
    // The group is already in the scene here; the entry records an insertion that has taken place.
    history.record(std::unique_ptr<EditAction>(GroupPresenceEdit::inserted("insert crate", group)));
    ASSERT_TRUE(history.undo());
    EXPECT_FALSE(inScene("crate/body"));
    ASSERT_TRUE(history.redo());
    EXPECT_TRUE(inScene("crate/body"));
    ASSERT_TRUE(history.undo());

    // The insertion is undone, so its entry waits for redo and holds the detached group. Recording
    // another action drops that entry and the group with it; from here on the pointer must not be
    // used, so the checks go by name.
    history.record(journal("other", &log));
    EXPECT_FALSE(scene_->hasEntity("crate/body"));
    EXPECT_FALSE(scene_->hasLight("crate/lamp"));
}

TEST_F(HistoryScene, CompoundEditUndoesItsPartsTogether)
{
    Ogre::Light* light = scene_->createLight("sun");
    const LightEdit::State lightBefore = LightEdit::State::of(light);
    const Ogre::ColourValue ambientBefore = scene_->getAmbientLight();
    light->setDiffuseColour(1, 0, 0);
    scene_->setAmbientLight(Ogre::ColourValue(1, 0, 0));

    std::unique_ptr<CompoundEdit> edit(new CompoundEdit("colour"));
    edit->add(std::unique_ptr<EditAction>(new AmbientEdit(scene_, ambientBefore)));
    edit->add(std::unique_ptr<EditAction>(new LightEdit("diffuse", light, lightBefore)));
    EditHistory history;
    history.record(std::move(edit));
    // One undo has to restore both the light and the ambient colour, since the history holds the
    // two parts as a single entry.
    history.undo();
    EXPECT_TRUE(LightEdit::State::of(light) == lightBefore);
    EXPECT_EQ(scene_->getAmbientLight(), ambientBefore);
}
