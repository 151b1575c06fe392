/*
 * Starts the shared record with null pointers and zero values; setMov stores a plain pointer and
 * does not free the one it replaces.
 */
#include "DataConnector.h"

DataConnector::DataConnector()
    : mov(nullptr), freeMode(0), painSize(0), painHeight(0), mSceneMgr(nullptr),
      scLoader(nullptr), scSaver(nullptr), mouseHitPos(Ogre::Vector3::ZERO),
      mCamera(nullptr), ground(nullptr), history(nullptr)
{
}

void DataConnector::setMov(Ogre::MyMovableObject* m) { mov = m; }

void DataConnector::setMovNull() { mov = nullptr; }

Ogre::MyMovableObject* DataConnector::getMov() { return mov; }
