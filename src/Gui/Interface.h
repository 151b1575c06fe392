#pragma once

#include "DataConnect.h"

#include <MyGUI.h>
#include <OgreVector.h>

#include <functional>
#include <string>

class WorldSave;

namespace Ogre {
class MyMovableObject;
class Stronicowanie;
class Player;
class BrushTool;
}

namespace Gui {

class ColourPanel;
class InfoWindow;
class ObjectInfo;
class LightInfo;
class GroundDetailChoice;

// The editor's main GUI controller: connects the widgets of the loaded layouts (menu bar, tool
// window, status labels) to editor actions: mode choice, brush settings, layer choice, page
// boxes, saving the map, the object lists; owns the colour panel and the property windows.
class Interface : public DataConnect {
public:
    explicit Interface(MyGUI::Gui* gui);
    // Destroys the colour panel and the property windows.
    ~Interface();

    void setStronicowanie(Ogre::Stronicowanie* s);
    void setPlayer(Ogre::Player* p);
    void setWindowWidth(unsigned int w);
    void setFPS(std::string text);
    void setCORD(Ogre::Vector3 v);
    // The property window that suits the selection's group (the caller hands it the selection).
    InfoWindow* selectWindow(Ogre::MyMovableObject* ob);

    void clickMenu(MyGUI::Widget* sender);
    void tb1SaveToFile(MyGUI::Widget* sender);
    void tb1OknoZamknij(MyGUI::Widget* sender);
    void tb1ShowBox(MyGUI::Widget* sender);
    void tb1ScrollSize(MyGUI::ScrollBar* sender, size_t position);
    void tb1ScrollHeight(MyGUI::ScrollBar* sender, size_t position);
    void tb2Select(MyGUI::ComboBox* sender, size_t index);
    void tb3Select(MyGUI::ComboBox* sender, size_t index);
    void tb3InsertObject(MyGUI::Widget* sender);
    void clickShowPanelColor(MyGUI::Widget* sender);
    void closeWindow(MyGUI::Window* window, const std::string& name);

    // Connects "pop/undo" and "pop/redo" to the shared edit history; they are enabled only
    // when there is something to undo or redo.
    void setHistory();
    // Undo or redo one edit (menu buttons and Ctrl+Z / Ctrl+Shift+Z) and print "Undo: <action>" /
    // "Redo: <action>"; a selection that left the scene with it is dropped and its property
    // window hidden.
    void undo();
    void redo();
    void clickUndo(MyGUI::Widget* sender);
    void clickRedo(MyGUI::Widget* sender);
    // The height tool list "tb1/tool" ("Raise / lower", "Smooth", "Flatten") chooses the brush's tool.
    void setBrushTool(Ogre::BrushTool* tool);
    void tb1Tool(MyGUI::ListBox* sender, size_t index);

    // "Save map and scene" writes the world through `save` (all its files or none).
    void setWorldSave(WorldSave* save);
    // The message window ("w2", also the save's): a caption and a text it grows to fit; "OK" hides it.
    void showMessage(const std::string& caption, const std::string& text);

    // Called after "Save map and scene" wrote all three files.
    std::function<void()> onSaved;

    MyGUI::Gui* mGUI;
    Ogre::Stronicowanie* str;
    MyGUI::TextBox* fps;
    MyGUI::TextBox* loc;
    Ogre::Player* player;
    MyGUI::ListBox* listbox;
    ColourPanel* cp;
    ObjectInfo* sob;
    LightInfo* lin;
    Ogre::BrushTool* brush;
    GroundDetailChoice* detail;
    WorldSave* worldSave = nullptr;
    // Where the message window stands in the layout.
    MyGUI::IntPoint messageHome;

private:
    // Puts the size or height ("size", "height") bars of both brush sheets at `position` and
    // writes `caption` into both sheets' labels.
    void showBrushBars(const std::string& kind, size_t position, const std::string& caption);
    void historyChanged();
    void dropSelectionOutOfScene();
};

} // namespace Gui
