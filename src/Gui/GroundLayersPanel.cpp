/*
 * Lists the images a ground layer can use, and turns button clicks and the typed tiling into
 * checked values for the owner's callbacks. The owner fills the panel with findImages(),
 * setImages(), showLayer() and showCount(); the click handlers read the widgets at that moment, so
 * no separate copy of the choice is kept. The tiling passes through tilingText() on its way into
 * the field and readTiling() on its way out. A refused tiling is marked in the field, and the mark
 * goes with the next edit or shown layer.
 */
#include "GroundLayersPanel.h"

#include "GroundLayers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Gui {

namespace {

const MyGUI::Colour BAD_TILING = MyGUI::Colour::Red;

// Judges by the text from the last dot on, in lower case: "rock.old.PNG" gives ".png" and passes,
// while "rock" and ".png" are refused, the first for having no dot, the second for being nothing
// but an extension.
bool isImageName(const std::string& name)
{
    static const char* const extensions[] = {".png", ".jpg", ".jpeg", ".bmp", ".tga", ".dds", ".ppm"};
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string extension = name.substr(dot);
    // The character goes in as unsigned because tolower() is undefined for negative values, which
    // bytes of UTF-8 names can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(std::begin(extensions), std::end(extensions), extension) != std::end(extensions);
}

// Appends the image files directly in `folder` to `out`, each behind `prefix`.
void addImagesIn(const fs::path& folder, const std::string& prefix, std::vector<std::string>& out)
{
    // A folder that cannot be opened sets the error and the loop never starts; an error while
    // advancing ends it with the names found so far.
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        // The link's own status: a symlink is skipped whatever it points at.
        std::error_code statusError;
        if (!fs::is_regular_file(entry->symlink_status(statusError)) || statusError)
            continue;
        const std::string name = entry->path().filename().string();
        // The name is checked with its prefix, since "textures/rock.png" is the text a layer would
        // store.
        if (name.front() == '.' || !isImageName(name) || !GroundLayers::validName(prefix + name))
            continue;
        out.push_back(prefix + name);
    }
}

} // namespace

GroundLayersPanel::GroundLayersPanel(MyGUI::Gui* gui)
    : gui(gui),
      images(gui->findWidget<MyGUI::ListBox>("tb2/layer/images")),
      tiling(gui->findWidget<MyGUI::EditBox>("tb2/layer/tiling")),
      apply(gui->findWidget<MyGUI::Button>("tb2/layer/apply")),
      add(gui->findWidget<MyGUI::Button>("tb2/layer/add")),
      remove(gui->findWidget<MyGUI::Button>("tb2/layer/remove")),
      plainColour(MyGUI::Colour::Black)
{
    // An edit box draws its text in its client; its own getTextColour() does not tell that colour.
    if (MyGUI::ISubWidgetText* text = tiling->getClientWidget()->getSubWidgetText())
        plainColour = text->getTextColour();
    // These delegates hold a plain pointer to the panel, which is why the destructor takes them
    // off again.
    apply->eventMouseButtonClick += MyGUI::newDelegate(this, &GroundLayersPanel::applyClicked);
    add->eventMouseButtonClick += MyGUI::newDelegate(this, &GroundLayersPanel::addClicked);
    remove->eventMouseButtonClick += MyGUI::newDelegate(this, &GroundLayersPanel::removeClicked);
    tiling->eventEditTextChange += MyGUI::newDelegate(this, &GroundLayersPanel::tilingEdited);
}

void GroundLayersPanel::showCount(std::size_t layers, const std::string& firstTexture)
{
    // With one layer only adding is possible, and at MAX_LAYERS only removing.
    add->setEnabled(layers < GroundLayers::MAX_LAYERS);
    remove->setEnabled(layers > 1);
    fallbackTexture = firstTexture;
}

void GroundLayersPanel::addClicked(MyGUI::Widget*)
{
    if (!onAdd)
        return;
    const size_t index = images->getIndexSelected();
    // The first layer's texture stands in when no row is selected; if that is empty too, nothing
    // is added.
    const std::string texture = index == MyGUI::ITEM_NONE ? fallbackTexture : images->getItemNameAt(index).asUTF8();
    double times = GroundLayers::DEFAULT_TILING;
    if (!readTiling(tiling->getOnlyText().asUTF8(), times))
        times = GroundLayers::DEFAULT_TILING;
    if (!texture.empty())
        onAdd(texture, times);
}

void GroundLayersPanel::removeClicked(MyGUI::Widget*)
{
    if (onRemove)
        onRemove();
}

GroundLayersPanel::~GroundLayersPanel()
{
    // The widgets belong to the layout and may outlive the panel, or be gone with the GUI already.
    if (MyGUI::Gui::getInstancePtr() != gui || gui->findWidget<MyGUI::Widget>("tb2/layer/apply", false) != apply ||
        gui->findWidget<MyGUI::Widget>("tb2/layer/tiling", false) != tiling)
        return;
    apply->eventMouseButtonClick -= MyGUI::newDelegate(this, &GroundLayersPanel::applyClicked);
    add->eventMouseButtonClick -= MyGUI::newDelegate(this, &GroundLayersPanel::addClicked);
    remove->eventMouseButtonClick -= MyGUI::newDelegate(this, &GroundLayersPanel::removeClicked);
    tiling->eventEditTextChange -= MyGUI::newDelegate(this, &GroundLayersPanel::tilingEdited);
}

void GroundLayersPanel::setImages(const std::vector<std::string>& names)
{
    // The selection is remembered by name, as the same image can have another row in the new list.
    // The name must be read before the rows are removed.
    const size_t index = images->getIndexSelected();
    const std::string selected = index == MyGUI::ITEM_NONE ? std::string() : images->getItemNameAt(index).asUTF8();
    images->removeAllItems();
    for (const std::string& name : names)
        images->addItem(name);
    const auto kept = std::find(names.begin(), names.end(), selected);
    if (!selected.empty() && kept != names.end())
        images->setIndexSelected(size_t(kept - names.begin()));
}

std::vector<std::string> GroundLayersPanel::findImages(const std::string& mediaFolder)
{
    std::vector<std::string> found;
    const fs::path folder(mediaFolder);
    addImagesIn(folder, "", found);
    // Only a real folder: a link named "textures" could lead anywhere.
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(folder / "textures", error)) && !error)
        addImagesIn(folder / "textures", "textures/", found);
    // Sorting comes after both folders are read, so their names form one list. The order is by
    // bytes: "Zinc.png" comes before "ash.png".
    std::sort(found.begin(), found.end());
    return found;
}

void GroundLayersPanel::showLayer(const std::string& texture, double tilingValue)
{
    if (texture.empty()) {
        images->clearIndexSelected();
    } else {
        size_t index = images->findItemIndexWith(texture);
        // Rows put in here last until the next setImages(), which rebuilds the list from its own
        // names.
        if (index == MyGUI::ITEM_NONE) {
            images->insertItemAt(0, texture);
            index = 0;
        }
        images->setIndexSelected(index);
        images->beginToItemSelected();
    }
    tiling->setOnlyText(tilingText(tilingValue));
    markTiling(false);
}

std::string GroundLayersPanel::tilingText(double value)
{
    // The shortest text that reads back as the same double needs far fewer than 64 characters, so
    // the buffer always suffices. to_chars() writes no terminating zero; the length comes from
    // result.ptr.
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Trims spaces, then demands that the whole rest is one number. " 2.5 " has first 1 and last 3, so
// "2.5" is read; "5x" stops at the 'x' and "2,5" at the comma, and both are refused. The point is
// the decimal sign in every locale. `value` is written only on success.
bool GroundLayersPanel::readTiling(const std::string& text, double& value)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const size_t last = text.find_last_not_of(' ');
    const char* const begin = text.data() + first;
    const char* const end = text.data() + last + 1;
    double read = 0;
    const std::from_chars_result result = std::from_chars(begin, end, read);
    if (result.ec != std::errc() || result.ptr != end || !GroundLayers::validTiling(read))
        return false;
    value = read;
    return true;
}

void GroundLayersPanel::applyClicked(MyGUI::Widget*)
{
    double value = 0;
    // The tiling is checked before the selection, so an unusable number is marked even when no
    // image is selected.
    if (!readTiling(tiling->getOnlyText().asUTF8(), value)) {
        markTiling(true);
        return;
    }
    const size_t index = images->getIndexSelected();
    if (index == MyGUI::ITEM_NONE)
        return;
    const std::string texture = images->getItemNameAt(index).asUTF8();
    if (onApply && GroundLayers::validName(texture))
        onApply(texture, value);
}

void GroundLayersPanel::tilingEdited(MyGUI::EditBox*)
{
    markTiling(false);
}

void GroundLayersPanel::markTiling(bool bad)
{
    marked = bad;
    tiling->setTextColour(bad ? BAD_TILING : plainColour);
}

} // namespace Gui
