#pragma once

#include <MyGUI.h>

#include <functional>
#include <string>
#include <vector>

namespace Gui {

// The ground layers' part of the Texture sheet: the image and the tiling of the ground layer
// chosen in "tb2/select", and the layers' number. It lists image files ("tb2/layer/images"), shows
// the layer it is given and hands the user's choice to `onApply` on "Use for layer"
// ("tb2/layer/apply"), and the "Add layer" ("tb2/layer/add") and "Remove layer"
// ("tb2/layer/remove") clicks to `onAdd` and `onRemove`; what they do to the world is the
// owner's business.
class GroundLayersPanel {
public:
    explicit GroundLayersPanel(MyGUI::Gui* gui);
    ~GroundLayersPanel();
    GroundLayersPanel(const GroundLayersPanel&) = delete;
    GroundLayersPanel& operator=(const GroundLayersPanel&) = delete;

    // The image list, in the given order; the selected name stays selected when it is still there.
    void setImages(const std::vector<std::string>& names);
    // The image files directly in `mediaFolder` and in its "textures/" folder (as "textures/<name>"),
    // sorted: regular files only (no symlinks, folders or hidden files) with an image extension
    // (png, jpg, jpeg, bmp, tga, dds, ppm, in any case) and a name a layer can hold
    // (GroundLayers::validName). A missing folder gives none.
    static std::vector<std::string> findImages(const std::string& mediaFolder);
    // Selects `texture` in the list (put at the top when it is not there, as the editor's own
    // textures are not) and shows `tiling` in its shortest form (5, 2.5).
    void showLayer(const std::string& texture, double tiling);

    // Called by "Use for layer" with the selected image and the typed tiling, only when an image is
    // selected and the tiling is a number GroundLayers accepts; a tiling it does not accept is
    // marked red instead (until it is edited or a layer is shown).
    std::function<void(const std::string& texture, double tiling)> onApply;
    // "Add layer", with the selected image (the first layer's when none is) and the typed tiling
    // (the default when it is not usable); "Remove layer".
    std::function<void(const std::string& texture, double tiling)> onAdd;
    std::function<void()> onRemove;
    // Enables the two buttons for a world of `layers` ground layers: adding up to eight, removing
    // down to one. `firstTexture` is what "Add layer" takes with no image selected.
    void showCount(std::size_t layers, const std::string& firstTexture);

    // The text showLayer puts in the tiling field; the number a typed tiling means (false when it is
    // not one GroundLayers accepts).
    static std::string tilingText(double tiling);
    static bool readTiling(const std::string& text, double& tiling);
    // Whether the tiling field is marked as not usable.
    bool tilingMarked() const { return marked; }

private:
    void applyClicked(MyGUI::Widget* sender);
    void addClicked(MyGUI::Widget* sender);
    void removeClicked(MyGUI::Widget* sender);
    void tilingEdited(MyGUI::EditBox* sender);
    void markTiling(bool bad);

    MyGUI::Gui* gui;
    MyGUI::ListBox* images;
    MyGUI::EditBox* tiling;
    MyGUI::Button* apply;
    MyGUI::Button* add;
    MyGUI::Button* remove;
    std::string fallbackTexture;
    // The field's own text colour, given back when the mark goes.
    MyGUI::Colour plainColour;
    bool marked = false;
};

} // namespace Gui
