#pragma once

namespace MyGUI {
class Window;
}

namespace Gui {

/** Where the editor's dialogs come up: in the middle of the view, in front of everything. */
class WindowPlacing {
public:
    static void showCentred(MyGUI::Window* window);
};

} // namespace Gui
