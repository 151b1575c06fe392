#pragma once

#include "InstanceTemplates.h"
#include "Instances.h"
#include "MouseActions.h"
#include "ScatterSettings.h"

#include <OIS.h>
#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

class EditHistory;
class GroundSurface;

namespace Ogre {

class BrushFootprint;
class Stronicowanie;

/** The scatter brush of "Edit objects": a dab plants instances of the chosen templates on the
    ground (as GroundSurface gives it) within a disc, or with Left Shift held removes the chosen
    templates' instances within it. A click is one dab, a drag lays dabs along the pointer's path,
    a quarter of the radius apart; each click or drag is one history entry ("scatter" / "scatter
    removal").

    Spacing: the plane is cut into a world-fixed grid of square cells of side 100 / sqrt(density),
    each with one fixed point jittered within its middle 80 % (so two points are at least a fifth
    of a side apart). A dab plants at the points inside its disc whose cell holds no instance yet
    (of any template), none where the ground is steeper than the limit or off the map. So the
    density holds over a painted area, and a drag crossing itself or a click repeated adds nothing
    where it planted already. The template, turn and size of each are drawn at random. */
class ScatterBrush : public MouseActions {
public:
    ScatterBrush(::Instances* instances, const GroundSurface* surface, InstanceTemplates templates,
                 EditHistory* history);
    ~ScatterBrush();

    void setSettings(const ScatterSettings& settings);
    const ScatterSettings& getSettings() const { return settings; }
    const InstanceTemplates& getTemplates() const { return templates; }

    // The side of the grid's cells for a density (instances per 100 x 100 units).
    static float cellSide(float density);
    // One dab at world (x, z) of `radius` units, not recorded: what it planted or removed is
    // added to `changed`; the number of instances.
    std::size_t plant(float x, float z, float radius, std::vector<::Instances::Instance>& changed);
    std::size_t erase(float x, float z, float radius, std::vector<::Instances::Instance>& changed);

    // A click: one dab, one history entry (none when nothing changed).
    void click(float x, float z, float radius, bool removing);
    // A drag from a press at (x, z) to the pointer's points; release records it.
    void press(float x, float z, float radius, bool removing);
    void dragTo(float x, float z);
    // Ends the button hold; true when it was a drag (its dabs recorded, no click then).
    bool release();
    // Records a drag in progress now (before an undo or a save); the rest of the hold does nothing.
    void endDrag();
    bool isDragging() const { return state == DRAGGING; }

    // The mouse and the ring in the 3D view: the editor's camera and scene, the map node the
    // ring hangs under and the page manager it lies on, and the keyboard for Left Shift.
    void setView(Camera* camera, SceneManager* scene, SceneNode* kafle, Stronicowanie* ground, OIS::Keyboard* keyboard);
    // Input while scattering (the caller sends it only then). Move: true while the left button
    // holds the brush (the camera stays still). Release: true when it ended a drag.
    void mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id);
    bool mouseMoved(const OIS::MouseEvent& arg);
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id);
    // A click released over the 3D view.
    void mouseClicked(const OIS::MouseEvent& arg, OIS::MouseButtonID id);
    // Per frame: the ring under the pointer while `shown` (scattering, the pointer over the view).
    void updateFootprint(const OIS::MouseState& mouse, bool shown);
    BrushFootprint* getFootprint() const { return footprint.get(); }
    // The ring's centre, where the next dab goes; false while it is hidden.
    bool groundPoint(Vector3& p) const;

private:
    enum State { IDLE, PRESSED, DRAGGING, HELD };
    // The kinds of the chosen templates; `adding` gives new names a kind.
    std::vector<std::uint8_t> chosenKinds(bool adding);
    void dab(float x, float z);
    void record(bool removing, std::vector<::Instances::Instance>& changed);
    // The dab centre and radius the pointer's ground point gives (the ring's sample).
    bool pointerDab(const OIS::MouseEvent& arg, float& x, float& z, float& radius);
    float pointerRadius();
    bool removingKey() const;

    ::Instances* instances;
    const GroundSurface* surface;
    InstanceTemplates templates;
    EditHistory* history;
    ScatterSettings settings;
    std::mt19937 random;

    State state = IDLE;
    bool removing = false;
    float radius = 0;
    float lastX = 0, lastZ = 0;
    std::vector<::Instances::Instance> dragChanges;

    Stronicowanie* ground = nullptr;
    OIS::Keyboard* keyboard = nullptr;
    std::unique_ptr<BrushFootprint> footprint;
};

} // namespace Ogre
