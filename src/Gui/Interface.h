#pragma once

#include "DataConnect.h"
#include "EditHistory.h"
#include "WorldSave.h"

class EditAction;
class EditorSettings;
class GroundFollower;

#include <MyGUI.h>
#include <OgreVector.h>

#include <functional>
#include <memory>
#include <string>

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
class GroundLayersPanel;
class ScatterPanel;
class QuestionWindow;

// The editor's main GUI controller: connects the widgets of the loaded layouts (menu bar, tool
// window, status labels) to editor actions: mode choice, brush settings, layer choice, page
// boxes, saving the map, the object lists, undo and redo; owns the colour panel and the property
// windows, and the status line along the bottom of the view.
class Interface : public DataConnect {
public:
    explicit Interface(MyGUI::Gui* gui);
    // Destroys the colour panel and the property windows.
    ~Interface();

    void setStronicowanie(Ogre::Stronicowanie* s);
    // The layer list of the Texture sheet, named after the world's ground layers' textures.
    void showGroundLayers();
    // Layer `layer` (from 0) of the world's ground layers gets `texture` and `tiling`: one step of
    // the edit history; false (and nothing changed) when they are not usable.
    bool chooseGroundTexture(size_t layer, const std::string& texture, double tiling);
    // Adds a ground layer after the last (one step of the edit history) and chooses it in the
    // list; false (and nothing changed) when the list is full or the layer is not usable.
    bool addGroundLayer(const std::string& texture, double tiling);
    // Removes ground layer `index` (from 0) with its painting: one step of the edit history; false
    // when it is the last one or there is none.
    bool removeGroundLayer(size_t index);
    // "Remove layer": asks whether to remove the layer chosen in the list, and does on "Remove".
    void askRemoveGroundLayer();
    void setPlayer(Ogre::Player* p);
    // Lays the menu bar and the frame-rate label out for a view `w` pixels wide: at start-up and
    // after every resize, before or after MyGUI is told the new size.
    void setWindowWidth(unsigned int w);
    void setFPS(std::string text);
    void setCORD(Ogre::Vector3 v);
    // The status line beside the coordinates label: `text` for STATUS_SECONDS, then empty.
    void showStatus(const std::string& text);
    static const float STATUS_SECONDS;
    // The property window that suits the selection's group (the caller hands it the selection).
    InfoWindow* selectWindow(Ogre::MyMovableObject* ob);

    void clickMenu(MyGUI::Widget* sender);
    // "Save map and scene" at once, before returning (the worlds' menu, tests).
    void tb1SaveToFile(MyGUI::Widget* sender);
    // "Save map and scene" (the button, Ctrl+S): in the background; the status line shows its
    // progress and the message window its outcome when the files are whole.
    void startSave();
    void clickSave(MyGUI::Widget* sender);
    void tb1OknoZamknij(MyGUI::Widget* sender);
    void tb1ShowBox(MyGUI::Widget* sender);
    // "Objects follow the ground" ("tb1/follow", on at start) switches `follower` on and off.
    void setGroundFollower(GroundFollower* follower);
    void tb1FollowGround(MyGUI::Widget* sender);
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
    // "Redo: <action>", also on the status line; a selection that left the scene with it is
    // dropped and its property window hidden; the open windows show the result.
    void undo();
    void redo();
    // Escape: closes an open question (as its last answer does), else the colour panel (as Cancel
    // does), else the property window shown last, else the message window. False when none of
    // them was open.
    bool closeTopWindow();
    // After an undo or redo, or a move of the selection: the open windows show the scene as it is now.
    void refreshWindows();
    // After the ground moved objects standing on it: the open property windows show where.
    void refreshObjectWindows();
    void clickUndo(MyGUI::Widget* sender);
    void clickRedo(MyGUI::Widget* sender);
    // The height tool list "tb1/tool" ("Raise / lower", "Smooth", "Flatten") chooses the brush's tool.
    void setBrushTool(Ogre::BrushTool* tool);
    void tb1Tool(MyGUI::ListBox* sender, size_t index);
    // The brush as the settings file keeps it across starts: the size and strength bars, the
    // height tool and the paint layer (which "Paint texture" keeps while the editor runs).
    void useBrushSettings(const EditorSettings& settings);
    void keepBrushSettings(EditorSettings& settings) const;

    // "Save map and scene" writes the world through `save` (all its files or none).
    void setWorldSave(WorldSave* save);
    // The message window ("w2", also the save's): a caption and a text it grows to fit; "OK" hides it.
    void showMessage(const std::string& caption, const std::string& text);
    // The message window's text after a save with this result.
    static std::string saveMessage(const WorldSave::Result& result);

    // Called when a save takes its copy of the world, and after it wrote all three files.
    std::function<void()> onSaveCopied;
    std::function<void()> onSaved;

    MyGUI::Gui* mGUI;
    Ogre::Stronicowanie* str;
    MyGUI::TextBox* fps;
    MyGUI::TextBox* loc;
    MyGUI::TextBox* status;
    Ogre::Player* player;
    MyGUI::ListBox* listbox;
    ColourPanel* cp;
    ObjectInfo* sob;
    LightInfo* lin;
    Ogre::BrushTool* brush;
    GroundDetailChoice* detail;
    // The Texture sheet's choice of the chosen layer's image and tiling.
    GroundLayersPanel* layerPanel = nullptr;
    // The Scatter sheet: the scatter brush's settings (the owner hands them to the brush).
    ScatterPanel* scatter = nullptr;
    // Questions before actions that need a yes first.
    QuestionWindow* question = nullptr;
    WorldSave* worldSave = nullptr;
    GroundFollower* follower = nullptr;
    // Where the message window stands in the layout.
    MyGUI::IntPoint messageHome;

private:
    // Puts the size or height ("size", "height") bars of both brush sheets at `position` and
    // writes `caption` into both sheets' labels.
    void showBrushBars(const std::string& kind, size_t position, const std::string& caption);
    void historyChanged();
    // A save's outcome: the message, the status line, and the history's saved state.
    void saveDone(const WorldSave::Result& result, const EditHistory::Point& point);
    EditHistory::Point savingPoint;
    int savingPercent = -1;
    // Records a change of the ground layers made already; false when there was none (null).
    bool recordGroundEdit(std::unique_ptr<EditAction> edit);
    void dropSelectionOutOfScene();
    // Before an undo or redo: the edits still in progress become steps.
    void finishEdits();
    // The GUI's frame event: counts the status line's time down.
    void frameStarted(float seconds);

    // Seconds the status line's text has left; 0 when it shows none.
    float statusLeft = 0;
};

} // namespace Gui
