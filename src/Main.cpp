#include "TutorialApplication.h"

#include <exception>
#include <iostream>

namespace {

// The fatal-error message: caption, then the full description, on standard error.
void reportFatal(const std::string& description)
{
    std::cerr << "An exception has occured!\n" << description << std::endl;
}

} // namespace

int main()
{
    int status = 0;
    {
        TutorialApplication app;
        try {
            app.go();
        } catch (const Ogre::Exception& e) {
            reportFatal(e.getFullDescription());
            status = 1;
        } catch (const std::exception& e) {
            // GUI and input libraries report their failures as standard exceptions.
            reportFatal(e.what());
            status = 1;
        }
    }
    return status;
}
