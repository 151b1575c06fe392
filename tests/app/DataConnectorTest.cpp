/*
 * Checks that users of DataConnect share one DataConnector record, and that a selection stored in
 * it is dropped when the scene it came from is destroyed. The first test compares the pointers
 * handed out by two separate users and by the singleton. The scene tests run on a headless engine
 * and reset that same record before and after each test, because it persists between them.
 */
#include "DataConnect.h"
#include "DataConnectSing.h"
#include "DataConnector.h"
#include "MyMovableObject.h"
#include "TestEngine.h"

#include <gtest/gtest.h>

namespace {

struct FirstUser : DataConnect {};
struct SecondUser : DataConnect {};

// The EXPECT checks don't stop at a mismatch, so one run reports every field that differs from a
// new record.
void expectNewRecord(DataConnector* record)
{
    EXPECT_EQ(record->getMov(), nullptr);
    EXPECT_EQ(record->freeMode, 0u);
    EXPECT_EQ(record->painSize, 0u);
    EXPECT_EQ(record->painHeight, 0);
    EXPECT_EQ(record->mSceneMgr, nullptr);
    EXPECT_EQ(record->mCamera, nullptr);
    EXPECT_EQ(record->ground, nullptr);
    EXPECT_EQ(record->scLoader, nullptr);
    EXPECT_EQ(record->scSaver, nullptr);
    EXPECT_EQ(record->history, nullptr);
    EXPECT_EQ(record->mouseHitPos, Ogre::Vector3::ZERO);
}

TEST(DataConnector, OneRecordForEveryoneStartingEmpty)
{
    DataConnector* record = FirstUser().getDataConnector();
    // Stops here on null, since expectNewRecord dereferences the pointer.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, SecondUser().getDataConnector());
    EXPECT_EQ(record, DataConnectSing::getSingleton()->getDataConnector());
    EXPECT_EQ(DataConnectSing::getSingleton(), DataConnectSing::getSingleton());
    expectNewRecord(record);
}

// The record outlives every scene: a selection must not outlive the scene it was made in.
class DataConnectorScene : public testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        HeadlessEngine::SetUp();
        record = FirstUser().getDataConnector();
        record->reset();
    }
    void TearDown() override
    {
        // The engine goes first; the reset then clears what the test left in the shared record,
        // such as the scene and camera pointers, so a later test starts empty.
        HeadlessEngine::TearDown();
        record->reset();
    }
    // The scene manager owns the entity, so the returned pointer is valid only until that scene is
    // destroyed.
    Ogre::MyMovableObject* crateIn(Ogre::SceneManager* scene)
    {
        return Ogre::MyMovableObject::from(scene->createEntity(Ogre::SceneManager::PT_CUBE));
    }

    DataConnector* record = nullptr;
};

TEST_F(DataConnectorScene, SelectionEndsWithItsScene)
{
    Ogre::MyMovableObject* crate = crateIn(scene_);
    record->setMov(crate);
    EXPECT_EQ(record->getMov(), crate);
    record->freeMode = 4;
    EXPECT_EQ(record->getMov(), crate) << "a mode change keeps the selection";
    record->setMovNull();
    EXPECT_EQ(record->getMov(), nullptr);
    record->setMov(nullptr);
    EXPECT_EQ(record->getMov(), nullptr);

    // Another scene's end leaves it; a selection moved into another scene follows that one.
    Ogre::SceneManager* other = root_->createSceneManager();
    record->setMov(crateIn(other));
    // Replaces a selection from the other scene with one from scene_, so destroying the other
    // scene must no longer clear it.
    record->setMov(crate);
    root_->destroySceneManager(other);
    EXPECT_EQ(record->getMov(), crate);
    Ogre::SceneManager* next = root_->createSceneManager();
    Ogre::MyMovableObject* nextCrate = crateIn(next);
    record->setMov(nextCrate);
    root_->destroySceneManager(scene_);
    // The test destroyed the fixture's scene itself, so the member would otherwise dangle.
    scene_ = nullptr;
    EXPECT_EQ(record->getMov(), nextCrate);

    // A destroyed scene manager, or the whole engine going (as when the editor ends), takes the
    // selection with it.
    root_->destroySceneManager(next);
    EXPECT_EQ(record->getMov(), nullptr);
    Ogre::SceneManager* last = root_->createSceneManager();
    record->setMov(crateIn(last));
    root_.reset();
    EXPECT_EQ(record->getMov(), nullptr);
}

TEST_F(DataConnectorScene, ResetGivesANewRecordsState)
{
    // Values that differ from a new record's, such as -2 against 0, make a field that reset()
    // skips show up.
    record->setMov(crateIn(scene_));
    record->freeMode = 4;
    record->painSize = 3;
    record->painHeight = -2;
    record->mSceneMgr = scene_;
    record->mCamera = camera_;
    record->mouseHitPos = Ogre::Vector3(1, 2, 3);
    record->reset();
    expectNewRecord(record);
}

} // namespace
