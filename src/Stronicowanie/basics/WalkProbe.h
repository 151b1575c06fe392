#pragma once

#include <OgreRay.h>
#include <OgreVector.h>

namespace Ogre {

class Entity;

// The ground, obstacle and slope questions a walking figure asks about a step. The player and
// the wandering figures ask the same questions; they differ only in the refinement limit of
// their casts and in their own entity (whose box sets the probe's size and which is never its
// own obstacle). Every question casts afresh.
class WalkProbe {
public:
    WalkProbe(Entity* self, unsigned int maxHits);

    // Half the depth (z extent) of the figure's own mesh box, in mesh units.
    Real halfDepth() const;
    // Moves p onto the ground straight below (or above) it; without ground there (beyond the
    // map's edge), p stays and the answer is false.
    bool putOnGround(Vector3& p) const;
    // A moving object stands about 10 units ahead of step position p on the walk `walk`, or a
    // scattered instance with a walk radius (DataConnector::obstacles) is that near.
    // The probe runs along the ground's slope at the walk's start, 2 h above p; a probe cast
    // the engine refuses counts as no obstacle.
    bool obstacle(const Ray& walk, const Vector3& p) const;
    // The ground from p up to h ahead along dir spreads over more than 40 height units.
    bool tooSteep(const Vector3& p, const Vector3& dir) const;
    // What the checks found on the stretch of a walk between two distances.
    struct Stretch {
        // Null when the stretch is clear, else OBSTACLE, TOO_STEEP or NO_GROUND.
        const char* why = nullptr;
        // The grounded sample that was refused.
        Vector3 refused = Vector3::ZERO;
        // Whether a sample passed, and the farthest one that did.
        bool advanced = false;
        Vector3 lastClear = Vector3::ZERO;
    };
    // Checks the stretch of a walk between two distances (both excluded) at slope-sample
    // spacing, so that no stride, however long a frame took, carries a figure through an
    // obstacle or up a cliff, and a refused figure can stand within one spacing of the refusal.
    Stretch checkStretch(const Ray& walk, Real from, Real to) const;

    // Why a walk was refused, as the figures report it.
    static const char* const OBSTACLE;
    static const char* const TOO_STEEP;
    static const char* const NO_GROUND;

    // Spacing of the slope samples; also the spacing of the stretch checks.
    static const Real SAMPLE_SPACING;
    // Largest spread of sampled ground heights a figure walks over.
    static const Real SLOPE_LIMIT;
    // Height above a point from which its ground is searched.
    static const Real GROUND_SEARCH_HEIGHT;

private:
    Entity* self;
    unsigned int maxHits;
};

} // namespace Ogre
