#pragma once

#include "MouseActions.h"

#include <OIS.h>
#include <OgreColourValue.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

class BrushDragEdit;
class EditAction;

namespace Ogre {

class BrushFootprint;
class Stronicowanie;

// The brush as the user works it in "Edit heights" and "Paint texture": a click is one stroke
// (one history entry); holding the left button over the ground and moving lays strokes along
// the pointer's path, a quarter of the radius apart (at least one sample), and the whole drag is
// one history entry ("height drag" / "paint drag"). Heights are changed by the chosen tool
// (raise / lower, smooth, flatten); paint strokes move the ground towards the chosen layer (or
// away from it for a negative strength). It also keeps the footprint ring under the pointer.
class BrushTool : public MouseActions {
public:
    enum Tool { RAISE_LOWER = 0, SMOOTH = 1, FLATTEN = 2 };
    // A heightmap sample, column and row.
    struct Sample {
        long column, row;
    };

    BrushTool(Camera* camera, SceneManager* scene, SceneNode* kafle, Stronicowanie* ground);
    ~BrushTool();

    void setTool(Tool tool);
    Tool getTool() const;

    // Input of the brush modes (the others are ignored). A left press over the ground starts a
    // possible drag. Move: lays the drag's strokes; true while the left button holds the brush,
    // when the camera must not turn. Release: true when it ended a drag (no click stroke then).
    void mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id);
    bool mouseMoved(const OIS::MouseEvent& arg);
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id);
    // Records a drag in progress now (before an undo); the rest of that button hold paints nothing.
    void endDrag();
    bool isDragging() const;

    // One stroke at a ground point, recorded as one history entry.
    void stroke(const Vector3& hit);
    // The path of a drag from a press at `from` to the pointer at `to`: the strokes it lays.
    void press(const Vector3& from);
    void dragTo(const Vector3& to);
    // Ends the button hold; true when strokes were laid (the drag is then recorded).
    bool release();

    // Per frame: the ring under the pointer in the brush modes, hidden when `away` (the pointer
    // over the GUI or outside the window), off the ground and in the other modes.
    void updateFootprint(const OIS::MouseState& mouse, bool away);
    BrushFootprint* getFootprint() const { return footprint.get(); }
    // The ring's colour for the current layer, strength and tool.
    ColourValue footprintColour() const;
    // Distance between a drag's strokes in world units for a brush of r samples.
    Real strokeSpacing(long r) const;
    // The sample a stroke at ground point p centres on: the one whose cell holds p (the sample at
    // or below p in x and z). Strokes, drags, the flatten target and the ring all take it here.
    Sample centreSample(const Vector3& p) const;
    // The ground point of the ring's centre, where the next stroke centres: its sample's world
    // position at the height of the drawn ground. False while the ring is hidden.
    bool groundPoint(Vector3& p) const;

private:
    enum State { IDLE, PRESSED, DRAGGING, HELD };
    bool brushMode() const;
    // One stroke of the current tool at world point p, without history; kept by the drag's
    // edits first when `dragging`.
    void apply(const Vector3& p, bool dragging);
    // The layer images a paint stroke may change.
    std::vector<Image*> paintedImages() const;
    // Records the parts of one stroke or drag as one history entry.
    void record(const std::string& name, std::vector<std::unique_ptr<EditAction>>& parts);

    Stronicowanie* ground;
    std::unique_ptr<BrushFootprint> footprint;
    Tool tool;
    State state;
    // Where the press was and where the last drag stroke went (world x, z).
    Vector3 anchor;
    Vector3 last;
    // The height flatten levels to: the sample under the press.
    short flattenTarget;
    // The drag's edits: the heights, or each layer image it paints.
    std::vector<std::unique_ptr<BrushDragEdit>> drags;
};

} // namespace Ogre
