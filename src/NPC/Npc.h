#pragma once

#include "WalkProbe.h"

#include <OgreRay.h>
#include <OgreVector.h>

namespace Ogre {

class Entity;
class SceneNode;

// Walking state of one wandering figure and its walk: the figure's entity moves and turns its
// parent scene node towards a target, step by step with the elapsed time, its feet on the
// ground, and stops at moving objects, at steep ground and when the target is reached.
// Positions are those of that node within its parent.
//
// The state is a record kept beside its entity (by the ListenerEntity installed on it), not an
// entity type of its own.
class Npc {
public:
    explicit Npc(Entity* entity);

    // Starts a walk from where the node stands towards target.
    void moveToPoint(Vector3 target);
    // Advances the walk by the elapsed time.
    void movePlayer(Real seconds);
    // Whether a walk is in progress.
    bool movePlayer();
    void stopPlayer();
    // Stops, and the walk's target becomes `at` (the step that was refused).
    void stopPlayer(Vector3 at);

    void getGroundPosition(Vector3& p);
    bool colision(Vector3 p);
    bool angel(Vector3 p, Vector3 dir);

    void setGear(int g);
    int getGear();

    Entity* getEntity();
    // The node the figure walks with: its entity's parent scene node (null while detached).
    SceneNode* getNode();

    Ray ray;
    bool move;
    Real oldval;
    unsigned int gear;
    Vector3 kierunek;
    Vector3 cel;
    Vector3 krok;
    Vector3 krok2;
    Real point;
    Real speed;

    // Distance per second per gear.
    static const Real UNITS_PER_SECOND;
    // Refinement limit of the ground and probe casts.
    static const unsigned int MAX_HITS;

private:
    void setWalkAnimation(bool enabled);
    // Stops a step that was refused; the figure first moves on to the farthest clear sample of
    // the stretch, if there is one.
    void refuse(const WalkProbe::Stretch& stretch, const Vector3& refused);

    Entity* ent;
    // Distance along the walk of the last step that was checked and placed.
    Real checked;
};

} // namespace Ogre
