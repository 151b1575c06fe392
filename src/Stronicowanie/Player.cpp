/*
 * Walks a figure along a straight ray towards a target, one step per render of its entity.
 * moveToPoint sets up the ray and resets the progress; objectRendering then turns elapsed time
 * into seconds for movePlayer, which tests the stretch ahead, drops the step onto the ground and
 * places the node. A walk ends through halt, or through refuse when a step is not allowed, and the
 * camera is moved along with the node. preparePlayerNode must run before anything that positions
 * the figure, since the node is null until then.
 */
#include "Player.h"

#include "DataConnector.h"
#include "Flags.h"
#include "WalkProbe.h"

#include <OgreAnimationState.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreTimer.h>

namespace Ogre {

const Vector3 Player::CAMERA_OFFSET(1200, 700, 0);
const Real Player::UNITS_PER_SECOND = 135;
const unsigned int Player::MAX_HITS = 5;

Player::Player(SceneNode* parent)
    : mTimer(Root::getSingleton().getTimer()), oTimer(mTimer->getMilliseconds()), time(0), move(false),
      obj(parent), ninia(nullptr), ninEnt(nullptr), oldval(0), kierunek(Vector3::ZERO), cel(Vector3::ZERO),
      krok(Vector3::ZERO), krok2(Vector3::ZERO), gear(5), point(0), speed(0), checked(0)
{
}

// The entity may outlive the player, and would go on calling a dead listener if it were not
// detached.
Player::~Player()
{
    if (ninEnt && ninEnt->getListener() == this)
        ninEnt->setListener(nullptr);
}

void Player::preparePlayerNode()
{
    ninia = obj->createChildSceneNode("ninia1", Vector3::ZERO, Quaternion::IDENTITY);
    ninEnt = getDataConnector()->mSceneMgr->createEntity("robot2", "ninja.mesh", RGN_AUTODETECT);
    ninEnt->setCastShadows(true);
    ninEnt->setQueryFlags(Flags::MOVING_OBJ);
    ninEnt->setListener(this);
    ninia->attachObject(ninEnt);
    ninia->setScale(0.6f, 0.6f, 0.6f);
}

void Player::setStartPosition(Vector3 p)
{
    ninia->setPosition(p);
    cel = krok2 = krok = p;
    moveCamera();
}

void Player::standOnGround()
{
    Vector3 p = ninia->getPosition();
    // The start position is set only when the probe finds ground.
    if (WalkProbe(ninEnt, MAX_HITS).putOnGround(p))
        setStartPosition(p);
}

void Player::setWalkAnimation(bool enabled)
{
    if (ninEnt && ninEnt->hasAnimationState("Walk"))
        ninEnt->getAnimationState("Walk")->setEnabled(enabled);
}

void Player::moveToPoint(Vector3 target)
{
    krok2 = ninia->getPosition();
    point = 0;
    checked = 0;
    cel = target;
    kierunek = (cel - krok2).normalisedCopy();
    ray.setOrigin(krok2);
    ray.setDirection(kierunek);
    Vector3 facing = cel - krok2;
    // The figure turns only about the vertical and stays upright, while kierunek keeps the slope
    // towards the target.
    facing.y = 0;
    ninia->setDirection(facing, Node::TS_WORLD, Vector3::NEGATIVE_UNIT_Z);
    setWalkAnimation(true);
    move = true;
    // 0 means that no distance has been measured yet, which lets the first step through.
    oldval = 0;
    LogManager::getSingleton().logMessage("Player walks from " + StringConverter::toString(krok2) + " to " +
                                          StringConverter::toString(cel));
}

void Player::movePlayer(Real seconds)
{
    if (kierunek == Vector3::ZERO)
        return;
    // At gear 5 a frame of 0.016 s gives 5 * 0.016 * 135 = 10.8 units. The result is added to
    // point below, so it moves the figure on the next render.
    speed = gear * (seconds * UNITS_PER_SECOND);
    // A second render within the same millisecond brings no step: taking it would read as
    // "no nearer than before" and end the walk.
    if (!move || seconds <= 0 || !ninEnt)
        return;

    const Vector3 q = ray.getPoint(point);
    if (q == cel || point < 0) {
        halt("arrived");
        moveCamera();
        return;
    }
    krok = q;
    if (ninEnt->hasAnimationState("Walk"))
        ninEnt->getAnimationState("Walk")->addTime(seconds * gear);

    // Measured from the point on the ray, before the step is dropped to the ground. The walk ends
    // when this stops shrinking: for a target 100 away in steps of 30 the distances are 100, 70,
    // 40, 10, 20, and the figure stops at 90.
    const Real d = cel.distance(krok);
    if (d < oldval || oldval == 0) {
        oldval = d;
        // The stretch since the last placed step, so that a long frame never carries the
        // figure through an obstacle or up a cliff; refused, it stands at the last clear sample.
        const WalkProbe::Stretch stretch = WalkProbe(ninEnt, MAX_HITS).checkStretch(ray, checked, point);
        if (stretch.why) {
            refuse(stretch, stretch.why, stretch.refused);
            return;
        }
        // Taken before point moves on, so the next stretch begins where this one ended.
        checked = point;
        point += speed;
        // No ground under the step: the walk has reached the map's edge.
        const bool grounded = WalkProbe(ninEnt, MAX_HITS).putOnGround(krok);
        // Order matters: putOnGround has already given krok its ground height, and without ground
        // the other two tests are not run.
        const char* why = !grounded            ? WalkProbe::NO_GROUND
                          : colision(krok)       ? WalkProbe::OBSTACLE
                          : angel(krok, kierunek) ? WalkProbe::TOO_STEEP
                                                 : nullptr;
        if (why) {
            refuse(stretch, why, krok);
            return;
        }
        // Reached only by a step that passed all the tests.
        ninia->setPosition(krok);
    } else {
        halt("arrived");
    }
    moveCamera();
}

void Player::halt(const char* why)
{
    stopPlayer();
    LogManager::getSingleton().logMessage("Player stops at " + StringConverter::toString(ninia->getPosition()) +
                                          ": " + why);
}

// The figure is moved before halt, so the log shows its final place.
void Player::refuse(const WalkProbe::Stretch& stretch, const char* why, const Vector3& refused)
{
    if (stretch.advanced) {
        ninia->setPosition(stretch.lastClear);
        moveCamera();
    }
    halt(why);
    cel = refused;
}

bool Player::movePlayer() { return move; }

void Player::stopPlayer()
{
    move = false;
    setWalkAnimation(false);
}

void Player::stopPlayer(Vector3 at)
{
    stopPlayer();
    cel = at;
}

void Player::moveCamera()
{
    Camera* camera = getDataConnector()->mCamera;
    if (!camera || !ninia)
        return;
    const Vector3 at = ninia->getPosition();
    camera->setPosition(at + CAMERA_OFFSET);
    camera->lookAt(at);
}

Entity* Player::getPlayerEnt() { return ninEnt; }

SceneNode* Player::getPlayerNode() { return ninia; }

Vector3 Player::getPlayerPosition() { return ninia->getPosition(); }

void Player::getGroundPosition(Vector3& p) { WalkProbe(ninEnt, MAX_HITS).putOnGround(p); }

// Tests along the ray of the latest moveToPoint, whichever p is given.
bool Player::colision(Vector3 p) { return WalkProbe(ninEnt, MAX_HITS).obstacle(ray, p); }

bool Player::angel(Vector3 p, Vector3 dir) { return WalkProbe(ninEnt, MAX_HITS).tooSteep(p, dir); }

void Player::setGear(int g) { gear = g; }

int Player::getGear() { return gear; }

bool Player::objectRendering(const MovableObject*, const Camera*)
{
    time = mTimer->getMilliseconds();
    movePlayer((time - oTimer) * Real(0.001));
    // Updated on every render, walking or not, so time spent standing in view is not added to the
    // next walk's first step.
    oTimer = time;
    return true;
}

// With the pointer cleared, movePlayer and the destructor leave the dead entity alone.
void Player::objectDestroyed(MovableObject* object)
{
    if (object == ninEnt)
        ninEnt = nullptr;
}

} // namespace Ogre
