/*
 * Turns pointer input into strokes on the heightmap or the layer images and records them for undo.
 * A press sets PRESSED, travel of one stroke spacing makes it DRAGGING, and release returns to
 * IDLE; endDrag parks the state in HELD until the button comes up. A click lays nothing by itself:
 * release returns false and the stroke is left to a separate call of stroke. Clicks and drags both
 * write through apply, and each prepares its edits before the first write, since those have to
 * hold the old values.
 */
#include "BrushTool.h"

#include "BrushDragEdit.h"
#include "BrushFootprint.h"
#include "CompoundEdit.h"
#include "DataConnectSing.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "HeightTools.h"
#include "HeightsEdit.h"
#include "LayerPixelsEdit.h"
#include "Stronicowanie.h"
#include "World.h"
#include "LayersTextures.h"

#include <OgreImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Ogre {

BrushTool::BrushTool(Camera* camera, SceneManager* scene, SceneNode* kafle, Stronicowanie* ground)
    : ground(ground), footprint(new BrushFootprint(scene, kafle, ground)), tool(RAISE_LOWER), state(IDLE),
      anchor(Vector3::ZERO), last(Vector3::ZERO), flattenTarget(0)
{
    mCamera = camera;
    mSceneMgr = scene;
}

// Defined here because the unique_ptr members need the complete types of the footprint and the
// drag edits, which the header only declares.
BrushTool::~BrushTool() = default;

void BrushTool::setTool(Tool t) { tool = t; }

BrushTool::Tool BrushTool::getTool() const { return tool; }

bool BrushTool::brushMode() const
{
    const unsigned mode = DataConnectSing::getSingleton()->getDataConnector()->freeMode;
    return mode == 2 || mode == 3;
}

bool BrushTool::isDragging() const { return state == DRAGGING; }

Real BrushTool::strokeSpacing(long r) const
{
    const Real step = Real(ground->planeWeight / ground->planeElements);
    // Radius 20 gives strokes 5 samples apart; radius 2 would give half a sample and is raised to
    // 1. With a positive step the spacing therefore stays above 0, which the loop in dragTo needs
    // to end.
    return std::max(Real(1), Real(r) / 4) * step;
}

BrushTool::Sample BrushTool::centreSample(const Vector3& p) const
{
    // Whole numbers already (rounded down), so the conversion is exact.
    const Vector2 sample = ground->getPixeltoVertexCoords(p.x, p.z);
    return Sample{long(sample.x), long(sample.y)};
}

void BrushTool::apply(const Vector3& p, bool dragging)
{
    DataConnector* data = getDataConnector();
    const Sample centre = centreSample(p);
    const long cx = centre.column, cy = centre.row, r = long(data->painSize);
    // The drag's edits have to see the square before this stroke overwrites it.
    if (dragging)
        for (std::unique_ptr<BrushDragEdit>& edit : drags)
            edit->keep(cx - r, cy - r, cx + r, cy + r);
    // The disc's square is all a stroke writes; the world passes it on to the pages.
    const ::World::Data what = ground->getSelectedLayer() == 0 ? ::World::HEIGHTS : ::World::LAYERS;
    ground->getWorld()->changing({cx - r, cy - r, cx + r, cy + r}, what);
    // The tool matters only for layer 0; with another layer selected the stroke paints.
    if (ground->getSelectedLayer() != 0 || tool == RAISE_LOWER)
        ground->drawCircle(cx, cy, r, int(data->painHeight));
    else if (tool == SMOOTH)
        HeightTools::smooth(*ground->getTerrainPtr(), cx, cy, r, int(data->painHeight));
    else
        HeightTools::flatten(*ground->getTerrainPtr(), cx, cy, r, int(data->painHeight), flattenTarget);
    ground->getWorld()->changed({cx - r, cy - r, cx + r, cy + r}, what);
}

std::vector<Image*> BrushTool::paintedImages() const
{
    ::World* world = ground->getWorld();
    std::vector<Image*> images{&world->layers()->map};
    // Layers 5 to 8, which any stroke of a world of more than four layers may change.
    if (world->moreLayers() && world->groundLayers().size() > 4)
        images.push_back(&world->moreLayers()->map);
    return images;
}

void BrushTool::stroke(const Vector3& hit)
{
    DataConnector* data = getDataConnector();
    const Sample centre = centreSample(hit);
    const long cx = centre.column, cy = centre.row, r = long(data->painSize);
    // The stroke can only change the disc's square: keep that before, the changes after.
    const bool heights = ground->getSelectedLayer() == 0;
    std::unique_ptr<HeightsEdit> heightsEdit;
    std::vector<std::unique_ptr<LayerPixelsEdit>> pixelsEdits;
    if (heights) {
        const char* name = tool == SMOOTH ? "smooth stroke" : tool == FLATTEN ? "flatten stroke" : "height stroke";
        heightsEdit.reset(new HeightsEdit(name, ground->getTerrainPtr(), cx - r, cy - r, cx + r, cy + r, ground->getWorld()));
    } else {
        for (Image* image : paintedImages())
            pixelsEdits.emplace_back(new LayerPixelsEdit("paint stroke", image, cx - r, cy - r, cx + r, cy + r,
                                                         ground->getWorld()));
    }
    // A click flattens towards the height under itself.
    flattenTarget = ground->getTerrainPtr()->getPixel(cx, cy);
    apply(hit, false);

    // An edit whose finish returns false is dropped, so it leaves no history entry.
    if (heightsEdit && heightsEdit->finish())
        data->history->record(std::move(heightsEdit));
    std::vector<std::unique_ptr<EditAction>> parts;
    for (std::unique_ptr<LayerPixelsEdit>& edit : pixelsEdits)
        if (edit->finish())
            parts.push_back(std::move(edit));
    record("paint stroke", parts);
}

// Takes ownership of the parts and leaves the vector empty. A single part is recorded as it is,
// under the name it was made with; name serves only the compound of several.
void BrushTool::record(const std::string& name, std::vector<std::unique_ptr<EditAction>>& parts)
{
    if (parts.empty())
        return;
    if (parts.size() == 1) {
        getDataConnector()->history->record(std::move(parts.front()));
    } else {
        std::unique_ptr<CompoundEdit> both(new CompoundEdit(name));
        for (std::unique_ptr<EditAction>& part : parts)
            both->add(std::move(part));
        getDataConnector()->history->record(std::move(both));
    }
    parts.clear();
}

void BrushTool::press(const Vector3& from)
{
    drags.clear();
    state = PRESSED;
    anchor = from;
    last = from;
    const Sample centre = centreSample(from);
    // Read once per press, because the drag's own strokes change the heights: the whole drag
    // levels to one value.
    flattenTarget = ground->getTerrainPtr()->getPixel(centre.column, centre.row);
}

void BrushTool::dragTo(const Vector3& to)
{
    if (state != PRESSED && state != DRAGGING)
        return;
    const Real spacing = strokeSpacing(long(getDataConnector()->painSize));
    // Distance is measured in x and z alone, so steep ground does not change the spacing of
    // strokes.
    Vector3 path(to.x - last.x, 0, to.z - last.z);
    Real remaining = path.length();
    if (state == PRESSED) {
        // Small wobbles of a click are no drag: it begins one stroke spacing from the press.
        if (remaining < spacing)
            return;
        state = DRAGGING;
        if (ground->getSelectedLayer() == 0) {
            ::Terrain* t = ground->getTerrainPtr();
            drags.emplace_back(new BrushDragEdit("height drag", reinterpret_cast<std::uint8_t*>(t->terrain), t->w, t->h,
                                                 std::size_t(t->w) * sizeof(short), sizeof(short), ground->getWorld(),
                                                 ::World::HEIGHTS));
        } else {
            for (Image* map : paintedImages())
                drags.emplace_back(new BrushDragEdit("paint drag", map->getData(), long(map->getWidth()),
                                                     long(map->getHeight()), map->getRowSpan(),
                                                     PixelUtil::getNumElemBytes(map->getFormat()), ground->getWorld(),
                                                     ::World::LAYERS));
        }
        // The press laid no stroke, so the first one goes down at the press point once the edits
        // exist.
        apply(anchor, true);
    }
    if (remaining < spacing)
        return;
    const Vector3 direction = path / remaining;
    // last stops at the final stroke, not at the pointer, so the leftover carries to the next
    // move. With spacing 5 and a path of 12, strokes fall at 5 and 10, and the next move measures
    // from 10.
    while (remaining >= spacing) {
        last += direction * spacing;
        remaining -= spacing;
        apply(last, true);
    }
}

bool BrushTool::release()
{
    // HELD counts as a drag even when endDrag interrupted a mere press, so the caller does not
    // follow the release with a click stroke.
    const bool dragged = state == DRAGGING || state == HELD;
    if (state == DRAGGING) {
        std::vector<std::unique_ptr<EditAction>> parts;
        for (std::unique_ptr<BrushDragEdit>& edit : drags)
            if (edit->finish())
                parts.push_back(std::move(edit));
        record(ground->getSelectedLayer() == 0 ? "height drag" : "paint drag", parts);
    }
    drags.clear();
    state = IDLE;
    return dragged;
}

void BrushTool::endDrag()
{
    if (state != DRAGGING && state != PRESSED)
        return;
    release();
    // release sets IDLE, so HELD has to come after it. In HELD further moves paint nothing, but
    // mouseMoved still returns true.
    state = HELD;
}

void BrushTool::mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    Vector3 hit;
    if (id == OIS::MB_Left && brushMode() && getMouseHitPointGround(arg, hit))
        press(hit);
}

bool BrushTool::mouseMoved(const OIS::MouseEvent& arg)
{
    if (state == IDLE)
        return false;
    Vector3 hit;
    // While the pointer is off the ground no stroke is laid and the hold stays open; the next hit
    // continues in a straight line from the last stroke.
    if (state != HELD && arg.state.buttonDown(OIS::MB_Left) && getMouseHitPointGround(arg, hit))
        dragTo(hit);
    return true;
}

bool BrushTool::mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    // A press that missed the ground left the state IDLE, so its release is not claimed.
    if (id != OIS::MB_Left || state == IDLE)
        return false;
    return release();
}

ColourValue BrushTool::footprintColour() const
{
    const int strength = int(DataConnectSing::getSingleton()->getDataConnector()->painHeight);
    // Paint: a colour of the layer's own, dimmed when the stroke takes weight away.
    const Real level = strength < 0 ? 0.55f : 1.0f;
    static const ColourValue layerColours[] = {
        ColourValue(1, 0.25f, 0.2f), ColourValue(0.25f, 1, 0.3f),  ColourValue(0.3f, 0.5f, 1), ColourValue(1, 0.9f, 0.2f),
        ColourValue(1, 0.3f, 1),     ColourValue(0.2f, 1, 1),      ColourValue(1, 0.6f, 0.1f), ColourValue(0.8f, 0.8f, 0.8f)};
    const int layer = ground->getSelectedLayer();
    // The bound follows the table's size. Layer 0 and layers past the table fall through to the
    // tool colours. Layer 1 with a negative strength gives 0.55, 0.1375, 0.11.
    if (layer >= 1 && layer <= int(sizeof layerColours / sizeof layerColours[0])) {
        const ColourValue& c = layerColours[layer - 1];
        return ColourValue(c.r * level, c.g * level, c.b * level);
    }
    if (tool == SMOOTH)
        return ColourValue(0.3f, 0.9f, 1);
    if (tool == FLATTEN)
        return ColourValue(1, 0.85f, 0.2f);
    // Raise white-green, lower orange-red.
    return strength < 0 ? ColourValue(1, 0.35f, 0.1f) : ColourValue(0.6f, 1, 0.6f);
}

void BrushTool::updateFootprint(const OIS::MouseState& mouse, bool away)
{
    Vector3 hit;
    // The cheap tests come first, so the ground is searched only when a ring could be shown.
    if (!brushMode() || away || !getMouseHitPointGround(OIS::MouseEvent(nullptr, mouse), hit)) {
        footprint->hide();
        return;
    }
    const Sample centre = centreSample(hit);
    footprint->place(centre.column, centre.row, long(getDataConnector()->painSize), footprintColour());
}

bool BrushTool::groundPoint(Vector3& p) const
{
    // A hidden ring keeps its old centre, so visibility has to be checked before using it.
    if (!footprint->isVisible())
        return false;
    p = footprint->centre();
    return true;
}

} // namespace Ogre
