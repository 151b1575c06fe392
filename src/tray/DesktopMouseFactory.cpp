/*
 * Lets an OIS input manager find and create the one DesktopMouse for a given window. The mUsed
 * flag ties the methods together: creation sets it, destroying the mouse clears it, and the
 * free-device queries report nothing in between.
 */
#include "DesktopMouseFactory.h"

#include "DesktopMouse.h"

DesktopMouseFactory::DesktopMouseFactory(unsigned long window) : mWindow(window), mUsed(false) {}

OIS::DeviceList DesktopMouseFactory::freeDeviceList()
{
    OIS::DeviceList list;
    if (!mUsed)
        list.insert(std::make_pair(OIS::OISMouse, std::string(DesktopMouse::VENDOR)));
    return list;
}

// Counts the mouse whether or not it is in use, unlike freeDevices.
int DesktopMouseFactory::totalDevices(OIS::Type type) { return type == OIS::OISMouse ? 1 : 0; }

int DesktopMouseFactory::freeDevices(OIS::Type type) { return type == OIS::OISMouse && !mUsed ? 1 : 0; }

bool DesktopMouseFactory::vendorExist(OIS::Type type, const std::string& vendor)
{
    return type == OIS::OISMouse && vendor == DesktopMouse::VENDOR;
}

OIS::Object* DesktopMouseFactory::createObject(OIS::InputManager* creator, OIS::Type type, bool buffered,
                                               const std::string& vendor)
{
    if (mUsed || !vendorExist(type, vendor))
        OIS_EXCEPT(OIS::E_InputDeviceNonExistant, "The desktop mouse is not free");
    mUsed = true;
    // The object has no X connection until its _initialize runs.
    return new DesktopMouse(creator, buffered, mWindow);
}

void DesktopMouseFactory::destroyObject(OIS::Object* object)
{
    // The type has to be read before the delete; a null object passes through harmlessly.
    if (object && object->type() == OIS::OISMouse)
        mUsed = false;
    delete object;
}
