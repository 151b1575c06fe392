#pragma once

#include "AppFixture.h"

#include "DataConnector.h"
#include "MouseEvents.h"

#include <OgreVector.h>

#include <vector>

// The started editor looking at the ground near the start, with helpers that act as the mouse
// does: events at window positions, clicks, the ground under a position, a crate to pick.
class ViewedApp : public StartedApp {
protected:
    void SetUp() override;

    void lookFrom(const Ogre::Vector3& eye, const Ogre::Vector3& target);
    void chooseMode(const char* button);
    OIS::MouseEvent at(int x, int y, bool leftDown = false) { return events.at(x, y, leftDown, app_->mMouse); }
    // The pointer goes to (x, y) over the 3D view, then a button is released there.
    bool click(int x, int y, OIS::MouseButtonID button);
    Ogre::Vector3 groundUnder(int x, int y);
    short heightAt(const Ogre::Vector3& world);
    std::vector<short> heights();
    // A crate on a joint node standing on the ground at `foot`, loaded as the scene loader loads meshes.
    Ogre::Entity* crateAt(const Ogre::Vector3& foot, const std::string& name = "crate");
    DataConnector* data() { return app_->getDataConnector(); }

    testsupport::MouseEvents events{1024, 768};
};
