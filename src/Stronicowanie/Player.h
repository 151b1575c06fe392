#pragma once

#include "DataConnect.h"
#include "WalkProbe.h"

#include <OgreMovableObject.h>
#include <OgreRay.h>
#include <OgreVector.h>

namespace Ogre {

class Entity;
class SceneNode;
class Timer;

// The figure the user steers in walk mode: it turns towards a clicked ground point and walks
// there in a straight line, feet on the ground, stopping when it arrives, when a moving object
// stands in its way or when the ground ahead is too steep; the camera follows at a fixed
// offset. The walk advances whenever the engine renders the figure's entity, by the time
// elapsed since the previous render. Positions are within the parent node given at
// construction (the map node, which sits untransformed at the world origin).
class Player : public DataConnect, public MovableObject::Listener {
public:
    explicit Player(SceneNode* parent);
    virtual ~Player();

    // Makes the node "ninia1" under the parent and the entity "robot2" of "ninja.mesh" on it.
    void preparePlayerNode();
    // Puts the figure at p without a walk and the camera behind it.
    void setStartPosition(Vector3 p);
    // Puts the standing figure on the ground under it (and the camera behind it), as a world of
    // any relief needs at start; without ground there it stays.
    void standOnGround();

    void moveToPoint(Vector3 target);
    void movePlayer(Real seconds);
    // Whether a walk is in progress.
    bool movePlayer();
    void stopPlayer();
    // Stops, and the walk's target becomes `at` (the step that was refused).
    void stopPlayer(Vector3 at);
    // The camera of the shared state goes to the figure's position + CAMERA_OFFSET, looking at it.
    void moveCamera();

    Entity* getPlayerEnt();
    SceneNode* getPlayerNode();
    Vector3 getPlayerPosition();
    void getGroundPosition(Vector3& p);
    bool colision(Vector3 p);
    bool angel(Vector3 p, Vector3 dir);
    void setGear(int g);
    int getGear();

    // Advances the walk; always true (the entity is drawn).
    bool objectRendering(const MovableObject* object, const Camera* camera) override;
    void objectDestroyed(MovableObject* object) override;

    Timer* mTimer;
    unsigned long oTimer;
    unsigned long time;
    bool move;
    SceneNode* obj;
    SceneNode* ninia;
    Entity* ninEnt;
    Real oldval;
    Vector3 kierunek;
    Vector3 cel;
    Vector3 krok;
    Vector3 krok2;
    int gear;
    Real point;
    Real speed;
    Ray ray;

    static const Vector3 CAMERA_OFFSET;
    // Distance per second per gear.
    static const Real UNITS_PER_SECOND;
    // Refinement limit of the ground and probe casts.
    static const unsigned int MAX_HITS;

private:
    void setWalkAnimation(bool enabled);
    // Stops where the figure stands and says why in the engine log.
    void halt(const char* why);
    // Stops a step that was refused (its target becomes `refused`); the figure first moves on
    // to the farthest clear sample of the stretch, if there is one.
    void refuse(const WalkProbe::Stretch& stretch, const char* why, const Vector3& refused);

    // Distance along the walk of the last step that was checked and placed.
    Real checked;
};

} // namespace Ogre
