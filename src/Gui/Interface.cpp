/*
 * Connects the editor's widgets to the world, the brush, the history and the save, and owns the
 * panels and windows that open over the view. Handlers mostly turn a widget's state into a call on
 * the page manager or into shared DataConnector values, then show the result in the widgets again.
 * The constructor expects the layouts to be loaded; the page manager, the brush, the follower, the
 * save and the history arrive later through setters. setStronicowanie() must come before the mode,
 * layer and box controls are used, as their handlers go straight to it. Changes to ground layers
 * and inserted objects are recorded in the history when there is one.
 */
#include "Interface.h"

#include "BrushTool.h"
#include "ColourPanel.h"
#include "GroundDetailChoice.h"
#include "GroundFollower.h"
#include "GroundLayers.h"
#include "GroundLayersEdit.h"
#include "GroundLayerCountEdit.h"
#include "GroundLayersPanel.h"
#include "QuestionWindow.h"
#include "ScatterPanel.h"
#include "GroundTextures.h"
#include "DataConnector.h"
#include "DotSceneLoader.h"
#include "DotSceneSaver.h"
#include "EditorSettings.h"
#include "CompoundEdit.h"
#include "EditHistory.h"
#include "GroupPresenceEdit.h"
#include "Flags.h"
#include "LayersTextures.h"
#include "LightInfo.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"
#include "ObjectInfo.h"
#include "Player.h"
#include "Stronicowanie.h"
#include "Terrain.h"
#include "World.h"
#include "WorldSave.h"

#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreSceneNode.h>
#include <OgreResourceGroupManager.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <memory>
#include <cctype>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>
#include <iostream>

namespace Gui {

namespace {

// clickMenu() compares the sender's name with these, so a button renamed in the layout must be
// renamed in both places.
const char* const MODE_BUTTONS[] = {"button1", "button2", "button3", "button4"};
// The frame-rate label's distance from the right edge of the view (its left side to the edge).
const int FPS_FROM_RIGHT = 200;

// Breaks a message into lines of at most `width` characters at spaces (the label does not wrap).
std::string wrapText(const std::string& text, size_t width)
{
    // The length of the current line is out.size() - lineStart. With width 5, "aa bb cc" puts "bb"
    // behind "aa" (2 + 1 + 2 = 5) and breaks before "cc" (5 + 1 + 2 = 8). A word longer than the
    // width is not split but gets a line of its own, and line breaks in the input count as spaces.
    std::string out;
    size_t lineStart = 0;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > width) {
            out += "\n";
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += " ";
        }
        out += word;
    }
    return out;
}

} // namespace

const float Interface::STATUS_SECONDS = 4;

Interface::Interface(MyGUI::Gui* gui)
    : mGUI(gui), str(nullptr), fps(nullptr), loc(nullptr), status(nullptr), player(nullptr), listbox(nullptr),
      cp(nullptr), sob(nullptr), lin(nullptr), brush(nullptr), detail(nullptr)
{
    mGUI->findWidget<MyGUI::Button>("tb1/save")->eventMouseButtonClick += MyGUI::newDelegate(this, &Interface::clickSave);
    mGUI->findWidget<MyGUI::Button>("w2/zamknij")->eventMouseButtonClick += MyGUI::newDelegate(this, &Interface::tb1OknoZamknij);
    // The layout's place for the message window is kept because showMessage() may have to move it,
    // and later messages start from here again.
    messageHome = mGUI->findWidget<MyGUI::Window>("w2")->getPosition();
    mGUI->findWidget<MyGUI::Button>("tb1/showbox")->eventMouseButtonClick += MyGUI::newDelegate(this, &Interface::tb1ShowBox);
    MyGUI::Button* follow = mGUI->findWidget<MyGUI::Button>("tb1/follow");
    // The button starts pressed, so ground following is on by default: setGroundFollower() takes
    // this state over when the follower arrives.
    follow->setStateSelected(true);
    follow->eventMouseButtonClick += MyGUI::newDelegate(this, &Interface::tb1FollowGround);
    for (const char* bar : {"tb1/bar/size", "tb2/bar/size", "tb4/bar/size"})
        mGUI->findWidget<MyGUI::ScrollBar>(bar)->eventScrollChangePosition += MyGUI::newDelegate(this, &Interface::tb1ScrollSize);
    for (const char* bar : {"tb1/bar/height", "tb2/bar/height"})
        mGUI->findWidget<MyGUI::ScrollBar>(bar)->eventScrollChangePosition += MyGUI::newDelegate(this, &Interface::tb1ScrollHeight);

    MyGUI::ComboBox* sets = mGUI->findWidget<MyGUI::ComboBox>("tb3/combo");
    sets->setIndexSelected(0);
    sets->setComboModeDrop(true);
    sets->eventComboAccept = MyGUI::newDelegate(this, &Interface::tb3Select);

    MyGUI::ComboBox* layers = mGUI->findWidget<MyGUI::ComboBox>("tb2/select");
    // Named after the world's ground layers once the page manager is known (setStronicowanie).
    for (const char* name : {"1: Dirt.jpg", "2: terr_rock6.jpg", "3: grass_1024.jpg"})
        layers->addItem(name);
    layers->setIndexSelected(0);
    layers->setComboModeDrop(true);
    layers->eventComboAccept = MyGUI::newDelegate(this, &Interface::tb2Select);

    MyGUI::ListBox* tools = mGUI->findWidget<MyGUI::ListBox>("tb1/tool");
    // The row order is the numbering of BrushTool::Tool and of the stored heightTool: tb1Tool()
    // and useBrushSettings() cast between row and tool without a table.
    for (const char* item : {"Raise / lower", "Smooth", "Flatten"})
        tools->addItem(item);
    tools->setIndexSelected(0);
    tools->eventListChangePosition += MyGUI::newDelegate(this, &Interface::tb1Tool);

    mGUI->findWidget<MyGUI::Button>("tb3/insert")->eventMouseButtonClick += MyGUI::newDelegate(this, &Interface::tb3InsertObject);
    for (const char* name : MODE_BUTTONS)
        mGUI->findWidget<MyGUI::Button>(name)->eventMouseButtonClick += MyGUI::newDelegate(this, &Interface::clickMenu);

    for (const char* name : {"w3", "w4"}) {
        MyGUI::Window* window = mGUI->findWidget<MyGUI::Window>(name);
        window->setVisible(false);
        window->eventWindowButtonPressed += MyGUI::newDelegate(this, &Interface::closeWindow);
    }

    listbox = mGUI->findWidget<MyGUI::ListBox>("tb3/list");
    // Fills the object list for the first set. It needs `listbox`, so it has to follow the lookup
    // above.
    tb3Select(sets, 0);
    fps = mGUI->findWidget<MyGUI::TextBox>("fps");
    loc = mGUI->findWidget<MyGUI::TextBox>("loc");
    status = mGUI->findWidget<MyGUI::TextBox>("status");
    status->setVisible(false);
    // Saving progress and the status line's timeout both depend on this event; frameStarted() is
    // where they advance.
    mGUI->eventFrameStart += MyGUI::newDelegate(this, &Interface::frameStarted);
    layerPanel = new GroundLayersPanel(mGUI);
    // The layer is looked up when the button is clicked, so the image goes to whichever layer the
    // combo box shows then.
    layerPanel->onApply = [this](const std::string& texture, double tiling) {
        const size_t layer = mGUI->findWidget<MyGUI::ComboBox>("tb2/select")->getIndexSelected();
        if (layer != MyGUI::ITEM_NONE)
            chooseGroundTexture(layer, texture, tiling);
    };
    layerPanel->onAdd = [this](const std::string& texture, double tiling) { addGroundLayer(texture, tiling); };
    layerPanel->onRemove = [this] { askRemoveGroundLayer(); };
    question = new QuestionWindow(mGUI);
    scatter = new ScatterPanel(mGUI);
    cp = new ColourPanel(mGUI);
    sob = new ObjectInfo(mGUI);
    // The light window is handed the colour panel, so the panel must exist first; the destructor
    // deletes them in the opposite order.
    lin = new LightInfo(mGUI, cp);
    mGUI->findWidget<MyGUI::MenuItem>("pop/ambient")->eventMouseButtonClick += MyGUI::newDelegate(this, &Interface::clickShowPanelColor);
}

Interface::~Interface()
{
    // The GUI may be gone already; only if it is still the same one is there an event to leave.
    if (MyGUI::Gui::getInstancePtr() == mGUI)
        mGUI->eventFrameStart -= MyGUI::newDelegate(this, &Interface::frameStarted);
    delete detail;
    delete layerPanel;
    delete scatter;
    delete question;
    delete lin;
    delete sob;
    delete cp;
}

// Rebuilds the layer combo box and the layer panel from the world, and so follows each change of
// the layers, including undo and redo. It does nothing until both a page manager and its world are
// known.
void Interface::showGroundLayers()
{
    if (!str || !str->getWorld())
        return;
    // The layers the brush paints, by their textures.
    const GroundLayers& ground = str->getWorld()->groundLayers();
    MyGUI::ComboBox* layers = mGUI->findWidget<MyGUI::ComboBox>("tb2/select");
    // Read before the rows are removed, since removing them loses the selection.
    const size_t chosen = layers->getIndexSelected();
    layers->removeAllItems();
    // A layer whose image could not be used says so (why is in Ogre.log and the start window).
    for (size_t i = 0; i < ground.size(); ++i)
        layers->addItem(std::to_string(i + 1) + ": " + ground.at(i).texture +
                        (str->groundTextures().refusedLayer(i) ? " (unusable: plain grey)" : ""));
    // A removed layer's place goes to the last one.
    layers->setIndexSelected(chosen < layers->getItemCount() ? chosen : layers->getItemCount() - 1);
    // 0 means that no layer is being painted and must stay 0. Otherwise the painted layer follows
    // the combo box, counted from 1: row 2 is layer 3.
    if (str->getSelectedLayer() != 0)
        str->setSelectedLayer(int(layers->getIndexSelected()) + 1);
    layerPanel->showCount(ground.size(), ground.at(0).texture);
    // The images the world's folder offers, and the chosen layer's own.
    std::vector<std::string> images = GroundLayersPanel::findImages(WorldSave::folder());
    // The layer image itself is the world's weights, not a ground texture.
    if (str->getWorld()->layers())
        images.erase(std::remove(images.begin(), images.end(), str->getWorld()->layers()->name), images.end());
    layerPanel->setImages(images);
    const GroundLayers::Layer& shown = ground.at(layers->getIndexSelected());
    layerPanel->showLayer(shown.texture, shown.tiling);
}

// Tries the change on a copy, so a bad layer number, name or tiling returns false with the world
// untouched. An unchanged choice returns true but records no step, which keeps empty steps out of
// the history.
bool Interface::chooseGroundTexture(size_t layer, const std::string& texture, double tiling)
{
    World* world = str ? str->getWorld() : nullptr;
    if (!world)
        return false;
    const GroundLayers before = world->groundLayers();
    GroundLayers after = before;
    if (layer >= after.size() || !after.setTexture(layer, texture) || !after.setTiling(layer, tiling))
        return false;
    if (after == before)
        return true;
    world->setGroundLayers(after);
    // An image that is refused on use does not cancel the change: the choice stays and is
    // recorded, and the status line gives the last problem.
    if (str->groundTextures().refusedLayer(layer) && !str->groundTextures().problems().empty())
        showStatus(str->groundTextures().problems().back());
    // `layer` counts from 0 and the name shown to the user from 1: layer 0 gives "texture of layer
    // 1". The edit is given the state before the change; the world already holds the new one.
    std::unique_ptr<GroundLayersEdit> edit(
        new GroundLayersEdit(world, before, "texture of layer " + std::to_string(layer + 1)));
    DataConnector* data = getDataConnector();
    if (data->history)
        data->history->record(std::move(edit));
    showGroundLayers();
    return true;
}

// Adds the layer at the end and makes it the chosen one. Returns false, with nothing recorded,
// when there is no world or the edit is refused.
bool Interface::addGroundLayer(const std::string& texture, double tiling)
{
    World* world = str ? str->getWorld() : nullptr;
    if (!world)
        return false;
    GroundLayers::Layer layer;
    layer.texture = texture;
    layer.tiling = tiling;
    if (!recordGroundEdit(GroundLayerCountEdit::add(world, layer)))
        return false;
    // The new layer is the one to paint next.
    showGroundLayers();
    // The first refresh gives the combo box a row for the new layer, so that it can be selected
    // here; the second shows that layer's image and tiling and passes it to the brush if painting
    // is on. Going from 3 layers to 4, row 3 exists only after the first refresh.
    mGUI->findWidget<MyGUI::ComboBox>("tb2/select")->setIndexSelected(world->groundLayers().size() - 1);
    showGroundLayers();
    showStatus("Added layer " + std::to_string(world->groundLayers().size()) + ": " + texture);
    return true;
}

// A null edit means the change was refused. Without a history the edit is dropped, yet the result
// is still true, so callers refresh their widgets either way.
bool Interface::recordGroundEdit(std::unique_ptr<EditAction> edit)
{
    if (!edit)
        return false;
    DataConnector* data = getDataConnector();
    if (data->history)
        data->history->record(std::move(edit));
    return true;
}

bool Interface::removeGroundLayer(size_t index)
{
    World* world = str ? str->getWorld() : nullptr;
    if (!world)
        return false;
    // The name is read before the removal: afterwards the index belongs to the next layer or to
    // none.
    const std::string texture = index < world->groundLayers().size() ? world->groundLayers().at(index).texture : "";
    if (!recordGroundEdit(GroundLayerCountEdit::remove(world, index)))
        return false;
    showGroundLayers();
    showStatus("Removed layer " + std::to_string(index + 1) + ": " + texture);
    return true;
}

void Interface::askRemoveGroundLayer()
{
    World* world = str ? str->getWorld() : nullptr;
    const size_t index = mGUI->findWidget<MyGUI::ComboBox>("tb2/select")->getIndexSelected();
    // Repeats the limit of one layer that the panel's button shows, as this can also be reached
    // with no usable choice in the combo box.
    if (!world || index == MyGUI::ITEM_NONE || index >= world->groundLayers().size() || world->groundLayers().size() <= 1)
        return;
    const std::string which = "layer " + std::to_string(index + 1) + " (" + world->groundLayers().at(index).texture + ")";
    question->ask("Remove layer",
                  "Remove " + which + " and its painting from the ground?\n"
                  "The layers after it move up a place.\nUndo (Ctrl+Z) brings it back.",
                  {"Remove", "Cancel"}, [this, index](size_t answer) {
                      if (answer == 0)
                          removeGroundLayer(index);
                  });
}

void Interface::setStronicowanie(Ogre::Stronicowanie* s)
{
    // showGroundLayers() returns at once without `str`, so it is set first. The detail choice
    // keeps a pointer to the page manager and is therefore built anew for each one.
    str = s;
    showGroundLayers();
    delete detail;
    detail = new GroundDetailChoice(mGUI, s);
}

void Interface::setPlayer(Ogre::Player* p) { player = p; }

void Interface::setWindowWidth(unsigned int w)
{
    // Both are anchored to the left in their layouts, so MyGUI's own resize never moves them and
    // the order of this call and MyGUI's does not matter.
    fps->setPosition(int(w) - FPS_FROM_RIGHT, fps->getTop());
    MyGUI::Widget* bar = mGUI->findWidget<MyGUI::Widget>("pop");
    bar->setSize(int(w), bar->getHeight());
}

void Interface::setFPS(std::string text) { fps->setCaption(text); }

void Interface::setCORD(Ogre::Vector3 v)
{
    loc->setCaption("X: " + Ogre::StringConverter::toString(v.x) + " \nY: " +
                    Ogre::StringConverter::toString(v.y) + "\nZ: " + Ogre::StringConverter::toString(v.z));
}

// Shows a line for STATUS_SECONDS; a new text replaces the old one and restarts the time, and an
// empty one hides the line at once.
void Interface::showStatus(const std::string& text)
{
    status->setCaption(text);
    statusLeft = text.empty() ? 0 : STATUS_SECONDS;
    status->setVisible(!text.empty());
    if (text.empty())
        return;
    // As wide as its text (the skin's margins around it), within the view.
    const int margins = status->getWidth() - status->getTextRegion().width;
    const int room = MyGUI::RenderManager::getInstance().getViewSize().width - status->getLeft() - 8;
    // The width is the text's plus the margins, cut so that 8 pixels stay free at the right of the
    // view. The outer max() keeps it from falling below the margins in a very narrow view.
    status->setSize(std::max(margins, std::min(room, status->getTextSize().width + margins)), status->getHeight());
}

// Runs once a frame. It first looks after a running save, whose end is noticed here and not in
// startSave(), then counts the status line down.
void Interface::frameStarted(float seconds)
{
    if (worldSave && worldSave->busy()) {
        WorldSave::Result result;
        if (worldSave->collect(result)) {
            saveDone(result, savingPoint);
        } else {
            // The status line follows the save's progress while it lasts.
            const int percent = int(worldSave->progress() * 100);
            // The text is set only when the whole percentage changes: 0.426 gives 42, and 0.429
            // leaves it alone. Each new number also restarts the status line's time.
            if (percent != savingPercent) {
                savingPercent = percent;
                showStatus("Saving... " + std::to_string(percent) + " %");
            }
        }
    }
    if (statusLeft <= 0)
        return;
    statusLeft -= seconds;
    if (statusLeft > 0)
        return;
    statusLeft = 0;
    status->setCaption("");
    status->setVisible(false);
}

// Switches the editing mode: colours the pressed button, sets freeMode for the rest of the editor
// and brings up the matching sheet. The sheets are numbered 0 for heights, 1 for textures, 2 for
// objects and 3 for scattering.
void Interface::clickMenu(MyGUI::Widget* sender)
{
    for (const char* name : MODE_BUTTONS)
        mGUI->findWidget<MyGUI::Widget>(name)->setColour(MyGUI::Colour::White);
    sender->setColour(MyGUI::Colour::Green);

    DataConnector* data = getDataConnector();
    MyGUI::TabControl* tabs = mGUI->findWidget<MyGUI::TabControl>("tabs");
    const std::string& name = sender->getName();
    if (name == "button1") {
        data->freeMode = 3;
        // Layer 0 turns layer painting off, so that the brush works on heights.
        str->setSelectedLayer(0);
        tabs->setIndexSelected(0);
        std::cout << "Edit map " << std::endl;
    } else if (name == "button2") {
        data->freeMode = 2;
        // The layer chosen last, the first one at the start.
        MyGUI::ComboBox* layers = mGUI->findWidget<MyGUI::ComboBox>("tb2/select");
        if (layers->getIndexSelected() == MyGUI::ITEM_NONE)
            layers->setIndexSelected(0);
        // The combo box counts from 0 and the page manager from 1, where 0 is taken by "no layer".
        str->setSelectedLayer(int(layers->getIndexSelected()) + 1);
        tabs->setIndexSelected(1);
        std::cout << "Edit texture " << std::endl;
    } else if (name == "button3") {
        data->freeMode = 4;
        // Scattering has its own sheet.
        tabs->setIndexSelected(scatter->isOn() ? 3 : 2);
        std::cout << "Edit objects " << std::endl;
    } else {
        data->freeMode = 1;
        tabs->setIndexSelected(0);
        if (player)
            player->moveCamera();
        std::cout << "Walk " << std::endl;
    }
    // The selection's box shows only while objects are edited; the selection itself stays.
    if (Ogre::MyMovableObject* selected = data->getMov()) {
        if (Ogre::MySceneNode* joint = selected->getJointNode())
            joint->showBoundingBox(name == "button3");
    }
}

// Saves in one go and returns when the save is over, unlike startSave(). Both end in saveDone(),
// so message, status line and history are treated alike.
void Interface::tb1SaveToFile(MyGUI::Widget*)
{
    Ogre::LogManager::getSingleton().logMessage(" == Button hit - SaveToFile ==");
    DataConnector* data = getDataConnector();
    // The point is taken before the save starts, as it must name the state that goes into the
    // files.
    const EditHistory::Point point = data->history ? data->history->point() : EditHistory::Point();
    WorldSave::Result result;
    if (worldSave && onSaveCopied)
        onSaveCopied();
    if (worldSave)
        result = worldSave->save();
    else
        result.failures.push_back("Media/: there is no world to save");
    saveDone(result, point);
}

void Interface::clickSave(MyGUI::Widget*) { startSave(); }

// Starts a save that goes on over the following frames while editing continues; frameStarted()
// shows its progress and hands over its result. A second request during that time is only answered
// in the status line.
void Interface::startSave()
{
    Ogre::LogManager::getSingleton().logMessage(" == Button hit - SaveToFile ==");
    if (!worldSave)
        return tb1SaveToFile(nullptr);
    if (worldSave->busy()) {
        showStatus("A save is in progress");
        return;
    }
    // No percentage equals -1, so the first frame shows its number even if that is 0.
    savingPercent = -1;
    // The files will hold the world as it is when the save copies it.
    worldSave->start([this] {
        DataConnector* data = getDataConnector();
        savingPoint = data->history ? data->history->point() : EditHistory::Point();
        if (onSaveCopied)
            onSaveCopied();
    });
    // Stands until the first percentage replaces it in frameStarted().
    showStatus("Saving...");
}

void Interface::saveDone(const WorldSave::Result& result, const EditHistory::Point& point)
{
    showMessage(result.saved ? "Saved" : "Save failed", saveMessage(result));
    showStatus(result.saved ? "Saved" : "Save failed");
    // After a failed save the history keeps its old saved point and onSaved is not called, so the
    // world still counts as changed.
    if (!result.saved)
        return;
    // The files hold the world as the save copied it: later edits stay unsaved.
    DataConnector* data = getDataConnector();
    if (data->history)
        data->history->markSaved(point);
    if (onSaved)
        onSaved();
}

// Builds the text for the message window. Longer sentences are wrapped here at 56 characters,
// because the window takes its size from the text and the label does not wrap.
std::string Interface::saveMessage(const WorldSave::Result& result)
{
    if (result.saved) {
        std::string text = "Map, layers and scene saved.";
        for (const std::string& aside : result.keptAside)
            text += "\n" + wrapText("The damaged file read at start-up was kept as " + aside +
                                    "; its backup is still the last good save.", 56);
        return text;
    }
    std::string message = "Not saved:";
    for (const std::string& failure : result.failures)
        message += "\n" + wrapText(failure, 56);
    // The two endings tell the user different things about the files on disk, so partlyReplaced
    // must be looked at before claiming that nothing was replaced.
    message += result.partlyReplaced
                   ? "\n" + wrapText("The save stopped between two files; the editor completes it at its next start.", 56)
                   : "\n" + wrapText("Nothing was replaced: the files in Media/ and their backups are as they were.", 56);
    message += "\nYour changes are kept: fix the cause and save again.";
    return message;
}

void Interface::showMessage(const std::string& caption, const std::string& text)
{
    MyGUI::Window* window = mGUI->findWidget<MyGUI::Window>("w2");
    MyGUI::TextBox* label = mGUI->findWidget<MyGUI::TextBox>("w2/text");
    MyGUI::Widget* ok = mGUI->findWidget<MyGUI::Widget>("w2/zamknij");
    window->setCaption(caption);
    label->setCaption(text);
    std::string line = text;
    // The log entry stays on one line; the label keeps its line breaks.
    std::replace(line.begin(), line.end(), '\n', ' ');
    Ogre::LogManager::getSingleton().logMessage("Message shown: " + caption + ": " + line);
    // The window grows with its text (the layout's size is the smallest), within the view.
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    const MyGUI::IntSize textSize = label->getTextSize();
    // Title bar and borders: the sizes below are for the client area, and this is added back for
    // the whole window.
    const MyGUI::IntSize frame = window->getSize() - window->getClientCoord().size();
    // The text gets 16 spare pixels and the label 30 less than the client area. A text 500 wide
    // gives 516 + 30 = 546; a short one gives the least width, 394 + 30 = 424. The view's width
    // less 20 is the upper limit.
    const int clientWidth = std::min(std::max(394, textSize.width + 16) + 30, view.width - frame.width - 20);
    // The 56 pixels below the label's height hold the button: a text 200 high gives 208 + 56 =
    // 264, with the label 208 high and the button at 224.
    const int clientHeight = std::min(std::max(124, textSize.height + 8) + 56, view.height - frame.height - 20);
    window->setSize(clientWidth + frame.width, clientHeight + frame.height);
    label->setCoord(12, 8, clientWidth - 30, clientHeight - 56);
    ok->setPosition((clientWidth - ok->getWidth()) / 2, clientHeight - 40);
    // It keeps the layout's place unless its new size would leave the view.
    window->setPosition(std::max(0, std::min(messageHome.left, view.width - window->getWidth())),
                        std::max(0, std::min(messageHome.top, view.height - window->getHeight())));
    window->setVisible(true);
    // A window that was already open may lie under others, and showing it again does not raise it.
    MyGUI::LayerManager::getInstance().upLayerItem(window);
}

void Interface::setWorldSave(WorldSave* save) { worldSave = save; }

void Interface::tb1OknoZamknij(MyGUI::Widget*) { mGUI->findWidget<MyGUI::Window>("w2")->setVisible(false); }

void Interface::tb1ShowBox(MyGUI::Widget* sender)
{
    MyGUI::Button* box = sender->castType<MyGUI::Button>();
    // A MyGUI button does not keep a pressed state by itself, so the click flips it here; the new
    // state is then what the boxes follow.
    box->setStateSelected(!box->getStateSelected());
    str->setAllBoundinBoxes(box->getStateSelected());
}

// Takes over the state the button has now, so clicks made before the follower was known are not
// lost. Null is accepted and leaves the button working alone.
void Interface::setGroundFollower(GroundFollower* f)
{
    follower = f;
    if (follower)
        follower->setEnabled(mGUI->findWidget<MyGUI::Button>("tb1/follow")->getStateSelected());
}

void Interface::tb1FollowGround(MyGUI::Widget* sender)
{
    MyGUI::Button* box = sender->castType<MyGUI::Button>();
    box->setStateSelected(!box->getStateSelected());
    if (follower)
        follower->setEnabled(box->getStateSelected());
}

// The sender is not used, so a move of any of the size bars, and useBrushSettings(), can come
// through here.
void Interface::tb1ScrollSize(MyGUI::ScrollBar*, size_t position)
{
    DataConnector* data = getDataConnector();
    data->painSize = std::uint32_t(position);
    showBrushBars("size", position, "Size (" + std::to_string(data->painSize) + ")");
}

void Interface::tb1ScrollHeight(MyGUI::ScrollBar* sender, size_t position)
{
    DataConnector* data = getDataConnector();
    // The middle of the bar is strength 0. With a range of 201 the half is 100: position 0 gives
    // -100, 100 gives 0 and 200 gives 100. Both parts are made signed before subtracting, or the
    // lower half would wrap to huge values.
    data->painHeight = std::int32_t(position) - std::int32_t(sender->getScrollRange() / 2);
    showBrushBars("height", position, "Height (" + std::to_string(data->painHeight) + ")");
}

void Interface::showBrushBars(const std::string& kind, size_t position, const std::string& caption)
{
    // Both sheets' bars feed the one brush: each bar and label shows what the next stroke uses.
    // The Scatter sheet has the size bar only.
    for (const char* sheet : {"1", "2", "4"}) {
        // With false a missing bar gives null and is passed over, which lets one loop serve both
        // kinds although not every sheet has both.
        MyGUI::ScrollBar* bar = mGUI->findWidget<MyGUI::ScrollBar>("tb" + std::string(sheet) + "/bar/" + kind, false);
        if (bar && bar->getScrollPosition() != position)
            bar->setScrollPosition(position);
    }
    // The labels have a numbering of their own, 0, 1 and 3, which is not that of the sheets above.
    for (const char* sheet : {"0", "1", "3"})
        if (MyGUI::TextBox* label = mGUI->findWidget<MyGUI::TextBox>("label/" + kind + sheet, false))
            label->setCaption(caption);
}

void Interface::tb2Select(MyGUI::ComboBox*, size_t index)
{
    str->setSelectedLayer(int(index) + 1);
    // The combo box holds fixed names until the world is known, so its row need not have a layer
    // in the world.
    if (str->getWorld() && index < str->getWorld()->groundLayers().size()) {
        const GroundLayers::Layer& layer = str->getWorld()->groundLayers().at(index);
        layerPanel->showLayer(layer.texture, layer.tiling);
    }
}

// The first two rows each stand for a resource group; any other row leaves the list empty.
void Interface::tb3Select(MyGUI::ComboBox*, size_t index)
{
    listbox->removeAllItems();
    const char* group = index == 0 ? "Objects" : index == 1 ? "OtherObjects" : nullptr;
    if (!group)
        return;
    Ogre::StringVectorPtr names = Ogre::ResourceGroupManager::getSingleton().listResourceNames(group, false);
    for (const std::string& name : *names) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // Only the test is done in lower case, so "Tree.OXML" is listed too. The row keeps the
        // name as it is, since tb3InsertObject() loads the file by that text.
        if (lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".oxml") == 0)
            listbox->addItem(name);
    }
}

void Interface::tb3InsertObject(MyGUI::Widget*)
{
    const size_t selected = listbox->getIndexSelected();
    if (selected == MyGUI::ITEM_NONE)
        return;
    DataConnector* data = getDataConnector();
    Ogre::SceneNode* pointer = data->ground ? data->ground->sphareNode : nullptr;
    if (!data->scLoader || !pointer)
        return;
    // The template's groups are the root's new children: each insert is one undoable step.
    Ogre::SceneNode* root = data->mSceneMgr->getRootSceneNode();
    // A copy, not a reference: parsing adds to the root's children, and the new ones are found by
    // comparing with this list. It has to be taken before parseDotNode().
    const std::vector<Ogre::Node*> before(root->getChildren().begin(), root->getChildren().end());
    const std::string file = listbox->getItemNameAt(selected).asUTF8();
    data->scLoader->parseDotNode(file, "General", data->mSceneMgr, pointer->getPosition(), nullptr, "");
    if (!data->history)
        return;
    std::unique_ptr<CompoundEdit> edit(new CompoundEdit("insert " + file));
    // Each child that was not there before becomes one part of the compound edit. A template with
    // three groups gives three parts under one history step, so a single undo removes all three.
    for (Ogre::Node* child : root->getChildren()) {
        if (std::find(before.begin(), before.end(), child) == before.end())
            edit->add(std::unique_ptr<EditAction>(GroupPresenceEdit::inserted("insert " + child->getName(),
                                                                              static_cast<Ogre::SceneNode*>(child))));
    }
    // A template that added nothing to the root leaves no step behind.
    if (!edit->empty())
        data->history->record(std::move(edit));
}

void Interface::clickShowPanelColor(MyGUI::Widget*)
{
    cp->show();
    cp->setAmbientColour(getDataConnector()->mSceneMgr);
}

// The window returned stays the interface's own and is deleted with it.
InfoWindow* Interface::selectWindow(Ogre::MyMovableObject* ob)
{
    // A group whose joint node holds a light gets the light window; every other group, and an
    // object outside any group, the object window.
    Ogre::MySceneNode* joint = ob->getJointNode();
    if (joint && joint->getTyp() != Ogre::Flags::UNKNOWN)
        return lin;
    return sob;
}

void Interface::closeWindow(MyGUI::Window* window, const std::string&)
{
    // The object and light windows are closed through hideWindow(), the same way as from the other
    // places here, and not by hiding the bare widget.
    if (window == sob->wi)
        sob->hideWindow();
    else if (window == lin->wi)
        lin->hideWindow();
    else
        window->setVisible(false);
}

// Needs the history to be set in the DataConnector already. Meant for one call, as each call adds
// the click delegates again.
void Interface::setHistory()
{
    mGUI->findWidget<MyGUI::MenuItem>("pop/undo")->eventMouseButtonClick += MyGUI::newDelegate(this, &Interface::clickUndo);
    mGUI->findWidget<MyGUI::MenuItem>("pop/redo")->eventMouseButtonClick += MyGUI::newDelegate(this, &Interface::clickRedo);
    getDataConnector()->history->onChange = [this] { historyChanged(); };
    // onChange reports only later changes, so the menu items are given their first state here.
    historyChanged();
}

void Interface::historyChanged()
{
    EditHistory* history = getDataConnector()->history;
    mGUI->findWidget<MyGUI::MenuItem>("pop/undo")->setEnabled(history && history->canUndo());
    mGUI->findWidget<MyGUI::MenuItem>("pop/redo")->setEnabled(history && history->canRedo());
}

// Undoes one step and brings everything that shows the world up to date. An undo with nothing left
// only says so in the status line.
void Interface::undo()
{
    EditHistory* history = getDataConnector()->history;
    // Values still being edited are finished first, so that they count before the next step is
    // chosen; the name is read after that.
    finishEdits();
    // Read before undo(), since afterwards the history would name the step before this one.
    const std::string name = history ? history->nextUndoName() : std::string();
    if (!history || !history->undo()) {
        showStatus("Nothing to undo");
        return;
    }
    std::cout << "Undo: " << name << std::endl;
    // Comes before the refresh, so that the windows are not filled from an object that has just
    // left the scene.
    dropSelectionOutOfScene();
    refreshWindows();
    showStatus("Undo: " + name);
}

void Interface::redo()
{
    EditHistory* history = getDataConnector()->history;
    // As in undo(): open edits are finished before the history is asked what comes next, and the
    // name is taken before the step is made.
    finishEdits();
    const std::string name = history ? history->nextRedoName() : std::string();
    if (!history || !history->redo()) {
        showStatus("Nothing to redo");
        return;
    }
    std::cout << "Redo: " << name << std::endl;
    dropSelectionOutOfScene();
    refreshWindows();
    showStatus("Redo: " + name);
}

void Interface::finishEdits()
{
    sob->finishEdits();
    lin->finishEdits();
}

void Interface::refreshObjectWindows()
{
    sob->refresh();
    lin->refresh();
}

// Besides the object windows this covers the colour panel and the ground layers, as an undone step
// can have changed a light, the ambient colour or the layers.
void Interface::refreshWindows()
{
    sob->refresh();
    lin->refresh();
    cp->refresh();
    showGroundLayers();
}

// Closes at most one thing per call and returns false when nothing was open, so the caller can use
// the key press otherwise. The order is the question, the colour panel, the object or light
// window, and the message last.
bool Interface::closeTopWindow()
{
    if (question->asking()) {
        question->cancel();
        return true;
    }
    if (cp->shown()) {
        cp->close();
        return true;
    }
    InfoWindow* top = nullptr;
    for (InfoWindow* window : {static_cast<InfoWindow*>(sob), static_cast<InfoWindow*>(lin)}) {
        // Of two open windows the one shown later wins: with orders 3 and 5 the second closes
        // first, and the next call takes the other.
        if (window->shown() && (!top || window->shownOrder() > top->shownOrder()))
            top = window;
    }
    if (top) {
        top->hideWindow();
        return true;
    }
    MyGUI::Window* message = mGUI->findWidget<MyGUI::Window>("w2");
    if (message->getVisible()) {
        message->setVisible(false);
        return true;
    }
    return false;
}

void Interface::clickUndo(MyGUI::Widget*) { undo(); }

void Interface::clickRedo(MyGUI::Widget*) { redo(); }

// Undoing an insertion, for example, can take the selected object out of the scene. The selection
// is cleared then and both windows that could be showing it are hidden; an object still in the
// scene stays selected.
void Interface::dropSelectionOutOfScene()
{
    DataConnector* data = getDataConnector();
    Ogre::MyMovableObject* selected = data->getMov();
    if (!selected || selected->isInScene())
        return;
    data->setMovNull();
    sob->hideWindow();
    lin->hideWindow();
}

void Interface::setBrushTool(Ogre::BrushTool* tool) { brush = tool; }

// Puts stored settings into the widgets and the brush, each limited to what its widget can show.
// The two scroll handlers are called directly, so the brush values, all the bars and their labels
// change together.
void Interface::useBrushSettings(const EditorSettings& settings)
{
    MyGUI::ScrollBar* size = mGUI->findWidget<MyGUI::ScrollBar>("tb1/bar/size");
    MyGUI::ScrollBar* height = mGUI->findWidget<MyGUI::ScrollBar>("tb1/bar/height");
    const long half = long(height->getScrollRange() / 2);
    tb1ScrollSize(size, size_t(std::min<long>(std::max(settings.brushSize, 0), long(size->getScrollRange()) - 1)));
    // The reverse of tb1ScrollHeight(): with a range of 201, strength -30 becomes position 70,
    // which reads back as -30, and strength 500 is cut to position 200, strength 100.
    tb1ScrollHeight(height, size_t(std::min(std::max<long>(settings.brushStrength + half, 0), 2 * half)));
    MyGUI::ListBox* tools = mGUI->findWidget<MyGUI::ListBox>("tb1/tool");
    tools->setIndexSelected(size_t(settings.heightTool));
    if (brush)
        brush->setTool(Ogre::BrushTool::Tool(settings.heightTool));
    MyGUI::ComboBox* layers = mGUI->findWidget<MyGUI::ComboBox>("tb2/select");
    // The stored layer counts from 1 and may come from a world with more layers: with three rows,
    // 9 selects row 2 and 0 selects row 0.
    layers->setIndexSelected(size_t(std::min(std::max(settings.paintLayer, 1), int(layers->getItemCount())) - 1));
    // Only in texture mode does the brush get the layer at once; otherwise clickMenu() passes it
    // on when that mode is chosen.
    if (getDataConnector()->freeMode == 2)
        str->setSelectedLayer(int(layers->getIndexSelected()) + 1);
}

// The counterpart of useBrushSettings(). Size and strength come from the values the brush uses,
// not from the bars, and the layer is stored counted from 1, with 1 when no row is chosen.
void Interface::keepBrushSettings(EditorSettings& settings) const
{
    const DataConnector* data = const_cast<Interface*>(this)->getDataConnector();
    settings.brushSize = int(data->painSize);
    settings.brushStrength = int(data->painHeight);
    settings.heightTool = brush ? EditorSettings::HeightTool(brush->getTool()) : EditorSettings::RAISE;
    const size_t layer = mGUI->findWidget<MyGUI::ComboBox>("tb2/select")->getIndexSelected();
    settings.paintLayer = layer == MyGUI::ITEM_NONE ? 1 : int(layer) + 1;
}

void Interface::tb1Tool(MyGUI::ListBox* sender, size_t index)
{
    // Clicking the chosen row again would leave no row chosen: the choice stays.
    if (index == MyGUI::ITEM_NONE) {
        // The brush knows the tool in use, so its row is selected again; without a brush that is
        // the first row.
        const size_t current = brush ? size_t(brush->getTool()) : 0;
        sender->setIndexSelected(current);
        return;
    }
    if (brush)
        brush->setTool(Ogre::BrushTool::Tool(index));
    std::cout << "Height tool: " << sender->getItemNameAt(index) << std::endl;
}

} // namespace Gui
