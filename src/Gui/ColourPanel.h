#pragma once

#include "DataConnect.h"

#include <MyGUI.h>
#include <OgreColourValue.h>

#include <vector>

namespace Ogre {
class Light;
class SceneManager;
}

namespace Gui {

// The colour picker: a hue strip, a saturation/brightness square with a marker, and red, green
// and blue values 0..255 (Tab and Shift+Tab go from one to the next; a value that gets the focus
// is selected whole, so typing replaces it). The targets are those the panel was opened for while
// it is shown (the scene's ambient light, a light's diffuse or specular colour). The picked colour
// reaches them only on OK, which applies it as one history step and closes the panel; Cancel
// closes it and leaves them as they were.
class ColourPanel : public DataConnect {
public:
    explicit ColourPanel(MyGUI::Gui* gui);
    virtual ~ColourPanel();

    ColourPanel(const ColourPanel&) = delete;
    ColourPanel& operator=(const ColourPanel&) = delete;

    void show();
    void hide();
    // Closes the panel at once and disarms its targets (Cancel, and after OK).
    void close();
    bool shown() const;
    // Shows the colour of the target opened last as the scene has it now (after an undo or
    // redo); a light that left the scene is forgotten, and the panel closes when no target is left.
    void refresh();

    // Arm a target and start from its present colour.
    void setAmbientColour(Ogre::SceneManager* scene);
    void setDiffuseColour(Ogre::Light* l);
    void setSpecularColour(Ogre::Light* l);
    // Disarms the light targets when they point at `l` (called before that light is destroyed).
    void forgetLight(Ogre::Light* l);

    // Shows `colour` (channels clamped to 0..1) in the edits, the square, the strip and the swatch.
    void setColour(const Ogre::ColourValue& colour);
    MyGUI::Colour getColour();
    // Writes `colour` to every armed target: the one edit OK makes.
    void applyColour(const Ogre::ColourValue& colour);

    MyGUI::Colour getSaturate(const MyGUI::Colour& colour);
    float& byIndex(MyGUI::Colour& colour, size_t i);

    void notifyMouseButtonPressed(MyGUI::Widget* sender, int left, int top, MyGUI::MouseButton id);
    void notifyMouseDrag(MyGUI::Widget* sender, int left, int top, MyGUI::MouseButton id);
    void notifyScrollChangePosition(MyGUI::ScrollBar* sender, size_t position);
    void notifyEditTextChange(MyGUI::EditBox* sender);
    void notifyEditKey(MyGUI::Widget* sender, MyGUI::KeyCode key, MyGUI::Char ch);
    void notifyEditFocus(MyGUI::Widget* sender, MyGUI::Widget* old);
    void notifyEditFocusLost(MyGUI::Widget* sender, MyGUI::Widget* next);
    void notifyEditReleased(MyGUI::Widget* sender, int left, int top, MyGUI::MouseButton id);
    void notifyMouseButtonClick(MyGUI::Widget* sender);
    void cancelMouseButtonClick(MyGUI::Widget* sender);

    // Called first on every OK.
    MyGUI::delegates::CDelegate1<ColourPanel*> eventColourAccept;

    MyGUI::Gui* mGUI;
    Ogre::ColourValue incolour;
    MyGUI::ImageBox* mColourRect;
    MyGUI::Widget* mColourView;
    MyGUI::ImageBox* mImageColourPicker;
    MyGUI::EditBox* mEditRed;
    MyGUI::EditBox* mEditGreen;
    MyGUI::EditBox* mEditBlue;
    MyGUI::ScrollBar* mScrollRange;
    MyGUI::Button* mOk;
    MyGUI::Button* mCancel;
    MyGUI::Colour mCurrentColour;
    MyGUI::Colour mBaseColour;
    std::vector<MyGUI::Colour> mColourRange;
    MyGUI::ITexture* mTexture;
    MyGUI::Window* wi;
    bool envAmbient;
    Ogre::Light* light;
    bool diffuse;
    bool specular;

private:
    enum Target { NONE, AMBIENT, DIFFUSE, SPECULAR };

    void createTexture();
    void destroyTexture();
    void updateTexture(const MyGUI::Colour& colour);
    void updateFirst();
    void updateFromPoint(const MyGUI::IntPoint& point);
    void updateFromColour(const MyGUI::Colour& colour);
    // The marker's centre in the square's coordinates.
    MyGUI::IntPoint markerCentre();
    void placeMarker(const MyGUI::IntPoint& centre);
    void showChannels(const MyGUI::Colour& colour);
    // The value field a widget belongs to (the field or its text area), or null.
    MyGUI::EditBox* fieldOf(MyGUI::Widget* widget);
    // Gives the field the key focus with its whole text selected.
    void focusField(MyGUI::EditBox* field);
    static void selectAll(MyGUI::EditBox* field);

    // The target whose colour the panel shows (the one opened last).
    Target shownTarget = NONE;
    // The field that got the key focus from a mouse press not released yet: its release selects
    // the whole text again (the press placed the caret).
    MyGUI::EditBox* focusedByPress = nullptr;
};

} // namespace Gui
