#include "Npc.h"

#include "WalkProbe.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>

namespace Ogre {

const Real Npc::UNITS_PER_SECOND = 133;
const unsigned int Npc::MAX_HITS = 4;

Npc::Npc(Entity* entity)
    : move(false), oldval(0), gear(5), kierunek(Vector3::ZERO), cel(Vector3::ZERO), krok(Vector3::ZERO),
      krok2(Vector3::ZERO), point(0), speed(0), ent(entity), checked(0)
{
}

Entity* Npc::getEntity() { return ent; }

SceneNode* Npc::getNode() { return ent->getParentSceneNode(); }

void Npc::setWalkAnimation(bool enabled)
{
    // A figure whose mesh has no "Walk" animation glides instead of failing inside a render.
    if (ent->hasAnimationState("Walk"))
        ent->getAnimationState("Walk")->setEnabled(enabled);
}

void Npc::moveToPoint(Vector3 target)
{
    SceneNode* node = getNode();
    if (!node)
        return;
    krok2 = node->getPosition();
    point = 0;
    checked = 0;
    cel = target;
    kierunek = (cel - krok2).normalisedCopy();
    ray.setOrigin(krok2);
    ray.setDirection(kierunek);
    Vector3 facing = cel - krok2;
    // Without the height difference the figure turns only sideways and stays upright on a slope.
    facing.y = 0;
    node->setDirection(facing, Node::TS_WORLD, Vector3::NEGATIVE_UNIT_Z);
    setWalkAnimation(true);
    move = true;
    oldval = 0;
}

void Npc::movePlayer(Real seconds)
{
    if (kierunek == Vector3::ZERO)
        return;
    speed = gear * (seconds * UNITS_PER_SECOND);
    // A second render within the same millisecond brings no step: taking it would read as
    // "no nearer than before" and end the walk.
    if (!move || seconds <= 0)
        return;
    SceneNode* node = getNode();
    if (!node)
        return;

    const Vector3 q = ray.getPoint(point);
    if (q == cel || point < 0) {
        stopPlayer();
        return;
    }
    krok = q;
    if (ent->hasAnimationState("Walk"))
        ent->getAnimationState("Walk")->addTime(seconds * gear);

    const Real d = cel.distance(krok);
    if (d < oldval || oldval == 0) {
        oldval = d;
        // The stretch since the last placed step (see the player's walk).
        const WalkProbe::Stretch stretch = WalkProbe(ent, MAX_HITS).checkStretch(ray, checked, point);
        if (stretch.why) {
            refuse(stretch, stretch.refused);
            return;
        }
        checked = point;
        point += speed;
        // A wanderer stops at the map's edge, where there is no ground under its step.
        if (!WalkProbe(ent, MAX_HITS).putOnGround(krok) || colision(krok) || angel(krok, kierunek)) {
            refuse(stretch, krok);
            return;
        }
        node->setPosition(krok);
    } else {
        stopPlayer();
    }
}

void Npc::refuse(const WalkProbe::Stretch& stretch, const Vector3& refused)
{
    if (stretch.advanced)
        getNode()->setPosition(stretch.lastClear);
    // The refused point replaces the target, so cel no longer holds the one given to
    // moveToPoint().
    stopPlayer(refused);
}

bool Npc::movePlayer() { return move; }

void Npc::stopPlayer()
{
    move = false;
    setWalkAnimation(false);
}

void Npc::stopPlayer(Vector3 at)
{
    stopPlayer();
    cel = at;
}

void Npc::getGroundPosition(Vector3& p) { WalkProbe(ent, MAX_HITS).putOnGround(p); }

bool Npc::colision(Vector3 p) { return WalkProbe(ent, MAX_HITS).obstacle(ray, p); }

bool Npc::angel(Vector3 p, Vector3 dir) { return WalkProbe(ent, MAX_HITS).tooSteep(p, dir); }

void Npc::setGear(int g) { gear = static_cast<unsigned int>(g); }

int Npc::getGear() { return static_cast<int>(gear); }

} // namespace Ogre
