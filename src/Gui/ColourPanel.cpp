/*
 * Runs a colour picker window and applies the picked colour to the scene's ambient light or to a
 * light's diffuse and specular colours. Data flows two ways: the hue strip and the gradient's
 * marker lead through updateFromPoint() to the number fields, while typed numbers and setColour()
 * lead through updateFromColour() back to marker and strip. Both ways share mCurrentColour and
 * mBaseColour, the pure hue the gradient is drawn from. The calls that set a target's colour arm
 * that target without showing the window. OK applies the colour to the armed targets, closes and
 * records one history step; Cancel only closes.
 */
#include "ColourPanel.h"

#include "AmbientEdit.h"
#include "CompoundEdit.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "LightEdit.h"

#include <OgreLight.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <iterator>
#include <string>

namespace Gui {

namespace {

const int TEXTURE_SIZE = 32;
const char* const TEXTURE_NAME = "ColourGradient";

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Leading digits of the text as a whole number, at most 255; no digits (letters, a sign,
// nothing) reads 0.
unsigned parseChannel(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    unsigned value = 0;
    // The cap at 256 keeps a long run of digits from overflowing: "300" goes 3, 30, 256 and
    // returns 255, while "12a" stops at 12.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(256u, value * 10 + unsigned(text[i] - '0'));
    return std::min(255u, value);
}

// A value as the user may leave it while typing: digits only (or nothing) up to 255.
bool typedChannel(const std::string& text)
{
    const bool digits = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    // The length and empty tests come before std::stoul, which throws on empty text and on numbers
    // too big for it. "255" and "007" pass, "256" does not.
    return digits && text.size() <= 3 && (text.empty() || std::stoul(text) <= 255);
}

} // namespace

ColourPanel::ColourPanel(MyGUI::Gui* gui)
    : mGUI(gui), incolour(1, 1, 1, 1), mCurrentColour(0, 1, 0, 1), mBaseColour(0, 1, 0, 1),
      mTexture(nullptr), envAmbient(false), light(nullptr), diffuse(false), specular(false)
{
    MyGUI::LayoutManager::getInstance().loadLayout("colourpanel.layout");

    wi = mGUI->findWidget<MyGUI::Window>("WindowColorPanel");
    wi->setVisible(false);
    mColourRect = mGUI->findWidget<MyGUI::ImageBox>("widget_ColourRect");
    mColourRect->eventMouseButtonPressed += MyGUI::newDelegate(this, &ColourPanel::notifyMouseButtonPressed);
    mColourRect->eventMouseDrag += MyGUI::newDelegate(this, &ColourPanel::notifyMouseDrag);
    mColourView = mGUI->findWidget<MyGUI::Widget>("widget_ColourView");
    mImageColourPicker = mGUI->findWidget<MyGUI::ImageBox>("image_Picker");
    // A drag that begins on the marker is reported by the marker, not by the gradient under it, so
    // both need the handler.
    mImageColourPicker->eventMouseDrag += MyGUI::newDelegate(this, &ColourPanel::notifyMouseDrag);
    mScrollRange = mGUI->findWidget<MyGUI::ScrollBar>("scroll_Range");
    mScrollRange->eventScrollChangePosition += MyGUI::newDelegate(this, &ColourPanel::notifyScrollChangePosition);
    mEditRed = mGUI->findWidget<MyGUI::EditBox>("edit_Red");
    mEditGreen = mGUI->findWidget<MyGUI::EditBox>("edit_Green");
    mEditBlue = mGUI->findWidget<MyGUI::EditBox>("edit_Blue");
    for (MyGUI::EditBox* edit : {mEditRed, mEditGreen, mEditBlue}) {
        edit->eventEditTextChange += MyGUI::newDelegate(this, &ColourPanel::notifyEditTextChange);
        edit->eventKeyButtonPressed += MyGUI::newDelegate(this, &ColourPanel::notifyEditKey);
        edit->eventKeySetFocus += MyGUI::newDelegate(this, &ColourPanel::notifyEditFocus);
        edit->eventKeyLostFocus += MyGUI::newDelegate(this, &ColourPanel::notifyEditFocusLost);
        // A click lands on the text area (the field's client) or on its frame.
        edit->eventMouseButtonReleased += MyGUI::newDelegate(this, &ColourPanel::notifyEditReleased);
        if (MyGUI::Widget* text = edit->getClientWidget())
            text->eventMouseButtonReleased += MyGUI::newDelegate(this, &ColourPanel::notifyEditReleased);
    }
    mOk = mGUI->findWidget<MyGUI::Button>("button_OK");
    mOk->eventMouseButtonClick += MyGUI::newDelegate(this, &ColourPanel::notifyMouseButtonClick);
    mCancel = mGUI->findWidget<MyGUI::Button>("Button_Cancel");
    mCancel->eventMouseButtonClick += MyGUI::newDelegate(this, &ColourPanel::cancelMouseButtonClick);

    // The borders of the strip's six equal hue sectors.
    mColourRange = {MyGUI::Colour(1, 0, 0), MyGUI::Colour(1, 0, 1), MyGUI::Colour(0, 0, 1), MyGUI::Colour(0, 1, 1),
                    MyGUI::Colour(0, 1, 0), MyGUI::Colour(1, 1, 0), MyGUI::Colour(1, 0, 0)};

    // The order matters: updateFirst() goes through the strip's handler, which reads mColourRange
    // and writes into the texture.
    createTexture();
    updateFirst();
}

ColourPanel::~ColourPanel() { destroyTexture(); }

void ColourPanel::show() { wi->setVisibleSmooth(true); }

void ColourPanel::hide() { wi->setVisibleSmooth(false); }

// Unlike hide(), this takes the window away at once and disarms every target, so a caller that
// still needs a target afterwards has to copy it first.
void ColourPanel::close()
{
    wi->setVisible(false);
    // A hidden field must not go on receiving keys; each reset acts only if that field holds the
    // focus.
    if (MyGUI::InputManager* input = MyGUI::InputManager::getInstancePtr()) {
        for (MyGUI::EditBox* edit : {mEditRed, mEditGreen, mEditBlue})
            input->resetKeyFocusWidget(edit);
    }
    focusedByPress = nullptr;
    envAmbient = false;
    diffuse = false;
    specular = false;
    light = nullptr;
    shownTarget = NONE;
}

bool ColourPanel::shown() const { return wi->getVisible(); }

// Reads the armed target's present colour back into the window, which overwrites a colour picked
// but not yet confirmed. A light no longer in the scene is dropped first, and the window closes
// when no target is left.
void ColourPanel::refresh()
{
    if (!wi->getVisible())
        return;
    if (light && !light->isInScene())
        forgetLight(light);
    Ogre::SceneManager* scene = getDataConnector()->mSceneMgr;
    if (!scene)
        envAmbient = false;
    if (!envAmbient && !light) {
        close();
        return;
    }
    // The target shown last comes first if it is still armed, then the ambient light, then the
    // light's own colours. In the last branch `light` cannot be null: the check above has closed
    // the window if both targets were gone, and one of its two flags is set whenever `light` is.
    if (shownTarget == DIFFUSE && light && diffuse)
        setColour(light->getDiffuseColour());
    else if (shownTarget == SPECULAR && light && specular)
        setColour(light->getSpecularColour());
    else if (envAmbient)
        setColour(scene->getAmbientLight());
    else
        setColour(diffuse ? light->getDiffuseColour() : light->getSpecularColour());
}

// `scene` is only read for the colour to show; applyColour() writes to the data connector's scene
// manager.
void ColourPanel::setAmbientColour(Ogre::SceneManager* scene)
{
    envAmbient = true;
    shownTarget = AMBIENT;
    setColour(scene->getAmbientLight());
}

// Adds to what is armed: an ambient target or a specular flag set earlier stays, so OK applies the
// same colour there too. Both flags refer to the single `light`, which is now `l`.
void ColourPanel::setDiffuseColour(Ogre::Light* l)
{
    diffuse = true;
    light = l;
    shownTarget = DIFFUSE;
    setColour(l->getDiffuseColour());
}

void ColourPanel::setSpecularColour(Ogre::Light* l)
{
    specular = true;
    light = l;
    shownTarget = SPECULAR;
    setColour(l->getSpecularColour());
}

// Drops `l` as a target and leaves the ambient one armed; null or a different light changes
// nothing. The window stays open until refresh() finds nothing armed.
void ColourPanel::forgetLight(Ogre::Light* l)
{
    if (!l || light != l)
        return;
    light = nullptr;
    diffuse = false;
    specular = false;
    if (shownTarget != AMBIENT)
        shownTarget = NONE;
}

// Light colours may exceed 1, which the picker cannot show: (2, 0.5, 0) appears as (1, 0.5, 0),
// and OK then writes the clamped value. The fields are filled here because updateFromColour()
// leaves them alone.
void ColourPanel::setColour(const Ogre::ColourValue& colour)
{
    incolour = colour;
    const MyGUI::Colour c = getSaturate(MyGUI::Colour(colour.r, colour.g, colour.b, colour.a));
    showChannels(c);
    updateFromColour(c);
}

MyGUI::Colour ColourPanel::getColour() { return mCurrentColour; }

MyGUI::Colour ColourPanel::getSaturate(const MyGUI::Colour& colour)
{
    MyGUI::Colour c = colour;
    for (size_t i = 0; i < 3; ++i)
        byIndex(c, i) = clamp01(byIndex(c, i));
    return c;
}

// Returns a reference so that a channel can be written by its index. Any index above 2 means
// alpha, which the loops over three channels leave as it is.
float& ColourPanel::byIndex(MyGUI::Colour& colour, size_t i)
{
    switch (i) {
    case 0: return colour.red;
    case 1: return colour.green;
    case 2: return colour.blue;
    default: return colour.alpha;
    }
}

void ColourPanel::createTexture()
{
    mTexture = MyGUI::RenderManager::getInstance().createTexture(TEXTURE_NAME);
    mTexture->createManual(TEXTURE_SIZE, TEXTURE_SIZE, MyGUI::TextureUsage::Static | MyGUI::TextureUsage::Write,
                           MyGUI::PixelFormat::R8G8B8A8);
    mColourRect->setImageTexture(TEXTURE_NAME);
}

void ColourPanel::destroyTexture()
{
    if (!mTexture)
        return;
    MyGUI::RenderManager::getInstance().destroyTexture(mTexture);
    mTexture = nullptr;
}

// Uses the same formula as updateFromPoint(), so the gradient under the marker agrees with the
// colour picked. For pure red, row 0 and column 16 give y = 0 and x = 0.5, hence red 255, green
// 127, blue 127. Both x and y stop at 31/32, so the full hue and full black lie just past the last
// texel.
void ColourPanel::updateTexture(const MyGUI::Colour& colour)
{
    auto* texel = static_cast<MyGUI::uint8*>(mTexture->lock(MyGUI::TextureUsage::Write));
    for (int j = 0; j < TEXTURE_SIZE; ++j) {
        const float y = float(j) / TEXTURE_SIZE;
        for (int i = 0; i < TEXTURE_SIZE; ++i) {
            const float x = float(i) / TEXTURE_SIZE;
            // Memory order blue, green, red, alpha: white on the left, the hue on the right,
            // darkening to black downwards.
            *texel++ = MyGUI::uint8((1 - y) * (colour.blue * x + (1 - x)) * 255);
            *texel++ = MyGUI::uint8((1 - y) * (colour.green * x + (1 - x)) * 255);
            *texel++ = MyGUI::uint8((1 - y) * (colour.red * x + (1 - x)) * 255);
            *texel++ = 255;
        }
    }
    mTexture->unlock();
}

// Relative to the marker's parent. placeMarker() subtracts the same halves, so odd sizes round
// alike and a centre survives the round trip.
MyGUI::IntPoint ColourPanel::markerCentre()
{
    return MyGUI::IntPoint(mImageColourPicker->getLeft() + mImageColourPicker->getWidth() / 2,
                           mImageColourPicker->getTop() + mImageColourPicker->getHeight() / 2);
}

void ColourPanel::placeMarker(const MyGUI::IntPoint& centre)
{
    mImageColourPicker->setPosition(centre.left - mImageColourPicker->getWidth() / 2,
                                    centre.top - mImageColourPicker->getHeight() / 2);
}

// Fractions are cut, not rounded: 0.5 shows as 127.
void ColourPanel::showChannels(const MyGUI::Colour& colour)
{
    // Setting a caption in code does not raise the edits' text-change event.
    mEditRed->setCaption(std::to_string(int(colour.red * 255)));
    mEditGreen->setCaption(std::to_string(int(colour.green * 255)));
    mEditBlue->setCaption(std::to_string(int(colour.blue * 255)));
}

// Runs the event handlers by hand, so that the base colour, the gradient and the fields have
// matching values before any user input.
void ColourPanel::updateFirst()
{
    notifyScrollChangePosition(mScrollRange, mScrollRange->getScrollPosition());
    const MyGUI::IntPoint marker = mImageColourPicker->getAbsolutePosition();
    notifyMouseDrag(nullptr, marker.left + mColourRect->getWidth() / 2, marker.top + mColourRect->getHeight() / 2,
                    MyGUI::MouseButton::Left);
}

// Splits the position into a sector k and the fraction f within it. With a range of 600 a sector
// is 100 wide; position 150 gives s = 1.5, k = 1 and f = 0.5, halfway from magenta to blue: (0.5,
// 0, 1). The marker stays where it is and the colour under it is taken anew.
void ColourPanel::notifyScrollChangePosition(MyGUI::ScrollBar* sender, size_t position)
{
    const float sector = float(sender->getScrollRange()) / 6;
    const float s = float(position) / sector;
    const size_t k = size_t(s);
    const float f = s - float(k);
    // mColourRange has seven entries and k + 1 is read below, so k may be 5 at most.
    MYGUI_ASSERT(k < 6, "current < 6");

    const MyGUI::Colour& from = mColourRange[k];
    const MyGUI::Colour& to = mColourRange[k + 1];
    mBaseColour.red = from.red + f * (to.red - from.red);
    mBaseColour.green = from.green + f * (to.green - from.green);
    mBaseColour.blue = from.blue + f * (to.blue - from.blue);
    updateTexture(mBaseColour);
    updateFromPoint(markerCentre());
}

// Fades the hue towards white by 1 - x, then towards black by y. Base (1, 0, 0) at x = 0.75 and y
// = 0.2 gives (0.8, 0.2, 0.2).
void ColourPanel::updateFromPoint(const MyGUI::IntPoint& point)
{
    const float x = clamp01(float(point.left) / float(mColourRect->getWidth()));
    const float y = clamp01(float(point.top) / float(mColourRect->getHeight()));
    for (size_t i = 0; i < 3; ++i)
        byIndex(mCurrentColour, i) = (1 - y) * (byIndex(mBaseColour, i) * x + (1 - x));
    mColourView->setColour(mCurrentColour);
    showChannels(mCurrentColour);
}

void ColourPanel::notifyMouseDrag(MyGUI::Widget*, int left, int top, MyGUI::MouseButton id)
{
    if (id != MyGUI::MouseButton::Left)
        return;
    // The mouse position is absolute. Measuring from the marker's parent gives the same point
    // whether the gradient or the marker sent the event.
    const MyGUI::IntPoint origin = mImageColourPicker->getParent()->getAbsolutePosition();
    MyGUI::IntPoint point(left - origin.left, top - origin.top);
    // The far edges are allowed, so x and y can reach 1, the full hue and black. A drag that
    // leaves the gradient slides along its border.
    point.left = std::min(mColourRect->getWidth(), std::max(0, point.left));
    point.top = std::min(mColourRect->getHeight(), std::max(0, point.top));
    placeMarker(point);
    updateFromPoint(point);
}

// A press counts as a drag of no length, so a click without movement already picks a colour.
void ColourPanel::notifyMouseButtonPressed(MyGUI::Widget* sender, int left, int top, MyGUI::MouseButton id)
{
    if (id == MyGUI::MouseButton::Left)
        notifyMouseDrag(sender, left, top, id);
}

void ColourPanel::notifyEditTextChange(MyGUI::EditBox* sender)
{
    // What the user is typing stays as typed while it is a value (the field's text is not
    // rewritten under the caret); anything else becomes the value it reads.
    const std::string text = sender->getOnlyText();
    if (!typedChannel(text)) {
        const size_t cursor = sender->getTextCursor();
        const std::string number = std::to_string(parseChannel(text));
        sender->setCaption(number);
        // The caret goes back only where the new text is long enough: "300" becomes "255" and a
        // caret after the third digit stays there.
        if (cursor <= number.size())
            sender->setTextCursor(cursor);
    }

    // All three fields are read, not only the sender's, and an empty one counts as 0.
    // updateFromColour() does not write the fields, which keeps the text as typed.
    const MyGUI::Colour colour(float(parseChannel(mEditRed->getOnlyText())) / 255,
                               float(parseChannel(mEditGreen->getOnlyText())) / 255,
                               float(parseChannel(mEditBlue->getOnlyText())) / 255, 1);
    updateFromColour(colour);
}

// An event may come from the field's inner text area instead of the field itself. The null test is
// needed because getClientWidget() can be null as well and would then match a null widget.
MyGUI::EditBox* ColourPanel::fieldOf(MyGUI::Widget* widget)
{
    for (MyGUI::EditBox* edit : {mEditRed, mEditGreen, mEditBlue}) {
        if (widget == edit || (widget && widget == edit->getClientWidget()))
            return edit;
    }
    return nullptr;
}

void ColourPanel::selectAll(MyGUI::EditBox* field) { field->setTextSelection(0, field->getTextLength()); }

void ColourPanel::focusField(MyGUI::EditBox* field)
{
    MyGUI::InputManager::getInstance().setKeyFocusWidget(field);
    selectAll(field);
}

void ColourPanel::notifyEditKey(MyGUI::Widget* sender, MyGUI::KeyCode key, MyGUI::Char)
{
    if (key != MyGUI::KeyCode::Tab)
        return;
    MyGUI::EditBox* const order[] = {mEditRed, mEditGreen, mEditBlue};
    const size_t count = std::size(order);
    const size_t at = size_t(std::find(order, order + count, fieldOf(sender)) - order);
    if (at == count)
        return;
    const bool back = MyGUI::InputManager::getInstance().isShiftPressed();
    // Adding count - 1 steps back without going below zero: from red with Shift, (0 + 2) % 3 is 2,
    // blue. Without Shift, blue wraps to red by (2 + 1) % 3 = 0.
    focusField(order[(at + (back ? count - 1 : 1)) % count]);
}

void ColourPanel::notifyEditFocus(MyGUI::Widget* sender, MyGUI::Widget*)
{
    MyGUI::EditBox* field = fieldOf(sender);
    if (!field)
        return;
    selectAll(field);
    // A press that gave the focus places the caret where it went down: its release selects again.
    MyGUI::InputManager& input = MyGUI::InputManager::getInstance();
    // With no button held, as after Tab, there is no release to wait for.
    focusedByPress = input.isCaptureMouse() ? field : nullptr;
}

void ColourPanel::notifyEditFocusLost(MyGUI::Widget* sender, MyGUI::Widget*)
{
    MyGUI::EditBox* field = fieldOf(sender);
    if (!field)
        return;
    if (focusedByPress == field)
        focusedByPress = nullptr;
    // Leaving a field shows its value plainly ("040" as "40", nothing as "0").
    field->setCaption(std::to_string(parseChannel(field->getOnlyText())));
}

void ColourPanel::notifyEditReleased(MyGUI::Widget* sender, int, int, MyGUI::MouseButton)
{
    MyGUI::EditBox* field = fieldOf(sender);
    // Only the release of the press that gave the focus selects. The mark is cleared with it, so
    // later clicks in the field place the caret as usual.
    if (!field || field != focusedByPress)
        return;
    focusedByPress = nullptr;
    selectAll(field);
}

// The inverse of updateFromPoint(), for channels from 0 to 1. A pure hue has its strongest channel
// at 1 and its weakest at 0, so there high = 1 - y and low = (1 - y) * (1 - x). Solved, y = 1 -
// high and x = 1 - low / high: (0.8, 0.2, 0.2) gives x = 0.75 and y = 0.2.
void ColourPanel::updateFromColour(const MyGUI::Colour& colour)
{
    mCurrentColour = colour;
    MyGUI::Colour c = colour;
    float sorted[3] = {c.red, c.green, c.blue};
    std::sort(sorted, sorted + 3);
    const float low = sorted[0], mid = sorted[1], high = sorted[2];

    // Left is no saturation, right full; top full brightness, bottom black. Black has no
    // saturation to show: its marker goes to the left end of the bottom edge, like the greys.
    const float saturation = high > 0 ? 1 - low / high : 0;
    placeMarker(MyGUI::IntPoint(int(saturation * float(mColourRect->getWidth())),
                                int((1 - high) * float(mColourRect->getHeight()))));

    // Exact comparison works because high and low are copies of these channels. Ties go to the
    // lower index, and the third index follows from 0 + 1 + 2 = 3.
    size_t iMax = 0, iMin = 0;
    while (iMax < 2 && byIndex(c, iMax) != high)
        ++iMax;
    while (iMin < 2 && byIndex(c, iMin) != low)
        ++iMin;
    size_t iAvg = 3 - iMax - iMin;

    MyGUI::Colour base(0, 0, 0, 1);
    if (iMin == iMax) {
        // A grey (or black) has no hue: show red.
        iMax = 0;
        iMin = 1;
        iAvg = 2;
    } else {
        // Takes the white and black out of the middle channel: (0.8, 0.5, 0.2) gives 0.5. The
        // divisor is not zero, since equal channels would have made iMin and iMax the same.
        byIndex(base, iAvg) = (mid - low) / (high - low);
    }
    byIndex(base, iMax) = 1;

    // Within a sector one channel runs while the other two hold at 0 and 1. The one sought has the
    // weakest channel at 0 and the strongest at 1 on both borders; each pairing of two different
    // channels fits exactly one sector.
    size_t sector = 0;
    for (size_t i = 0; i < 6; ++i) {
        MyGUI::Colour from = mColourRange[i], to = mColourRange[i + 1];
        auto agrees = [&](size_t ch) {
            return std::abs(byIndex(from, ch) - byIndex(base, ch)) < 0.001f &&
                   std::abs(byIndex(to, ch) - byIndex(base, ch)) < 0.001f;
        };
        if (agrees(iMin) && agrees(iMax)) {
            sector = i;
            break;
        }
    }
    MyGUI::Colour from = mColourRange[sector], to = mColourRange[sector + 1];
    // The offset counts from the sector's left border, but the running channel falls in every
    // other sector. Base (1, 0.25, 0) lies in sector 5, yellow to red, where green falls, so the
    // offset is 0.75 and the strip stands at 5.75 sectors.
    float offset = byIndex(base, iAvg);
    if (byIndex(to, iAvg) < byIndex(from, iAvg))
        offset = 1 - offset;

    const float sectorSize = float(mScrollRange->getScrollRange()) / 6;
    mScrollRange->setScrollPosition(size_t((float(sector) + offset) * sectorSize));

    // Computed from the offset itself and not from the strip, whose position has been cut to a
    // whole number.
    for (size_t i = 0; i < 3; ++i)
        byIndex(mBaseColour, i) = byIndex(from, i) + offset * (byIndex(to, i) - byIndex(from, i));
    updateTexture(mBaseColour);
    mColourView->setColour(mCurrentColour);
}

// Every armed target gets the same colour, both colours of the light when both flags are set.
void ColourPanel::applyColour(const Ogre::ColourValue& colour)
{
    if (envAmbient)
        getDataConnector()->mSceneMgr->setAmbientLight(colour);
    if (light) {
        if (specular)
            light->setSpecularColour(colour);
        if (diffuse)
            light->setDiffuseColour(colour);
    }
}

void ColourPanel::notifyMouseButtonClick(MyGUI::Widget*)
{
    eventColourAccept(this);
    DataConnector* data = getDataConnector();
    // The old values have to be read before applyColour() overwrites them; the history step is
    // built from them.
    const Ogre::ColourValue ambient = data->mSceneMgr ? data->mSceneMgr->getAmbientLight() : Ogre::ColourValue();
    const bool lightArmed = light && (diffuse || specular);
    const LightEdit::State lightBefore = lightArmed ? LightEdit::State::of(light) : LightEdit::State();
    applyColour(Ogre::ColourValue(mCurrentColour.red, mCurrentColour.green, mCurrentColour.blue, 1));
    // OK ends the visit: the panel closes and its targets are disarmed.
    const bool ambientArmed = envAmbient;
    // Copied, like the ambient flag, because close() resets both and the history step below still
    // needs them.
    Ogre::Light* armedLight = lightArmed ? light : nullptr;
    close();
    // Without a history the colour is still applied, only not recorded.
    if (!data->history)
        return;
    // One OK is one step, whatever it applied to.
    std::unique_ptr<CompoundEdit> edit(new CompoundEdit(ambientArmed && lightArmed ? "colour"
                                                        : ambientArmed           ? "ambient colour"
                                                                                 : "light colour"));
    // A target that already had this colour adds nothing, and an empty step is not recorded, so OK
    // without a change leaves the history as it was.
    if (ambientArmed && data->mSceneMgr && data->mSceneMgr->getAmbientLight() != ambient)
        edit->add(std::unique_ptr<EditAction>(new AmbientEdit(data->mSceneMgr, ambient)));
    if (lightArmed) {
        std::unique_ptr<LightEdit> lightEdit(new LightEdit("light colour", armedLight, lightBefore));
        if (!lightEdit->unchanged())
            edit->add(std::move(lightEdit));
    }
    if (!edit->empty())
        data->history->record(std::move(edit));
}

void ColourPanel::cancelMouseButtonClick(MyGUI::Widget*) { close(); }

} // namespace Gui
