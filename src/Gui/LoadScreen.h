#pragma once

namespace MyGUI {
class Gui;
class ImageBox;
}

namespace Ogre {

// Full-screen loading picture shown while the game map is assembled.
class LoadScreen {
public:
    explicit LoadScreen(MyGUI::Gui* gui);

    void show();
    void hide();

    MyGUI::ImageBox* image;
};

} // namespace Ogre
