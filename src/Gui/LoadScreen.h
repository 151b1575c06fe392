#pragma once

#include <string>

namespace MyGUI {
class Gui;
class ImageBox;
class TextBox;
}

namespace Ogre {

class Root;

// Full-screen loading picture shown while the game map is assembled, with a line saying what
// start-up is doing.
class LoadScreen {
public:
    explicit LoadScreen(MyGUI::Gui* gui);

    void show();
    void hide();
    // Shows `step` under the picture and draws a frame of `root` so that it is seen at once.
    void say(const std::string& step, Root* root);
    std::string said() const;

    MyGUI::ImageBox* image;
    MyGUI::TextBox* text;
};

} // namespace Ogre
