#pragma once

#include <OIS.h>

// Offers DesktopMouse to an OIS input manager: createInputObject(OISMouse, buffered,
// DesktopMouse::VENDOR) then makes the desktop mouse instead of the library's grabbing one.
class DesktopMouseFactory : public OIS::FactoryCreator {
public:
    explicit DesktopMouseFactory(unsigned long window);

    OIS::DeviceList freeDeviceList() override;
    int totalDevices(OIS::Type type) override;
    int freeDevices(OIS::Type type) override;
    bool vendorExist(OIS::Type type, const std::string& vendor) override;
    OIS::Object* createObject(OIS::InputManager* creator, OIS::Type type, bool buffered,
                              const std::string& vendor = "") override;
    void destroyObject(OIS::Object* object) override;

private:
    unsigned long mWindow;
    bool mUsed;
};
