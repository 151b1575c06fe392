/*
 * Checks that classes deriving from DataConnect all reach one shared record through
 * getDataConnector(), and that its selection is a plain pointer that can be set and cleared. The
 * first test expects untouched starting values, so it has to run before anything in the same
 * process changes the record.
 */
#include "DataConnect.h"
#include "DataConnectSing.h"
#include "DataConnector.h"

#include <gtest/gtest.h>

namespace {

struct FirstUser : DataConnect {};
struct SecondUser : DataConnect {};

TEST(DataConnector, OneRecordForEveryoneStartingEmpty)
{
    DataConnector* record = FirstUser().getDataConnector();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, SecondUser().getDataConnector());
    EXPECT_EQ(record, DataConnectSing::getSingleton()->getDataConnector());
    EXPECT_EQ(DataConnectSing::getSingleton(), DataConnectSing::getSingleton());

    EXPECT_EQ(record->getMov(), nullptr);
    EXPECT_EQ(record->freeMode, 0u);
    EXPECT_EQ(record->painSize, 0u);
    EXPECT_EQ(record->painHeight, 0);
    EXPECT_EQ(record->mSceneMgr, nullptr);
    EXPECT_EQ(record->mCamera, nullptr);
    EXPECT_EQ(record->ground, nullptr);
    EXPECT_EQ(record->scLoader, nullptr);
    EXPECT_EQ(record->scSaver, nullptr);
    EXPECT_EQ(record->mouseHitPos, Ogre::Vector3::ZERO);
}

TEST(DataConnector, SelectionIsOnlyAPointer)
{
    DataConnector* record = FirstUser().getDataConnector();
    // The address of an int stands in for an object, which works only as long as the record stores
    // and returns the pointer without dereferencing it.
    int something = 0;
    auto* object = reinterpret_cast<Ogre::MyMovableObject*>(&something);
    record->setMov(object);
    EXPECT_EQ(record->getMov(), object);
    record->freeMode = 4;
    EXPECT_EQ(record->getMov(), object) << "a mode change keeps the selection";
    // Clearing with setMovNull() and with setMov(nullptr) must give the same result.
    record->setMovNull();
    EXPECT_EQ(record->getMov(), nullptr);
    record->setMov(nullptr);
    EXPECT_EQ(record->getMov(), nullptr);
}

} // namespace
