#include "WalkProbe.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "InstanceObstacles.h"
#include "MyRaycast.h"

#include <OgreEntity.h>
#include <OgreException.h>

#include <cmath>

namespace Ogre {

const Real WalkProbe::SAMPLE_SPACING = 12;
const Real WalkProbe::SLOPE_LIMIT = 40;
const Real WalkProbe::GROUND_SEARCH_HEIGHT = 1000;
const char* const WalkProbe::OBSTACLE = "obstacle ahead";
const char* const WalkProbe::TOO_STEEP = "ground too steep";
const char* const WalkProbe::NO_GROUND = "no ground ahead (the map's edge)";

namespace {

// Where the probe's distance to a hit is measured, and how near the hit must be to count.
const Real PROBE_TEST_DISTANCE = 10;

} // namespace

WalkProbe::WalkProbe(Entity* self, unsigned int maxHits) : self(self), maxHits(maxHits) {}

Real WalkProbe::halfDepth() const { return self->getBoundingBox().getSize().z / 2; }

bool WalkProbe::putOnGround(Vector3& p) const
{
    MyRaycast caster(static_cast<int>(maxHits));
    caster.setRayMask(Flags::GROUND_OBJ);
    Vector3 hit;
    if (!caster.raycastFromPoint(p + Vector3(0, GROUND_SEARCH_HEIGHT, 0), Vector3::NEGATIVE_UNIT_Y, hit))
        return false;
    p = hit;
    return true;
}

bool WalkProbe::obstacle(const Ray& walk, const Vector3& p) const
{
    const Real h = halfDepth();
    Vector3 a = walk.getPoint(0);
    Vector3 b = walk.getPoint(h);
    putOnGround(a);
    putOnGround(b);
    const Vector3 direction = (b - a).normalisedCopy();
    // A flat box or a walk without a direction gives no probe.
    if (direction == Vector3::ZERO)
        return false;

    const Ray probe(p + Vector3(0, 2 * h, 0), direction);
    // The scattered instances that stand in the way (trees, rocks) are no entities: they are
    // asked where the probe point lies, with the same closeness as the cast's hit.
    const Vector3 ahead = probe.getPoint(PROBE_TEST_DISTANCE);
    const InstanceObstacles* instances = DataConnectSing::getSingleton()->getDataConnector()->obstacles;
    if (instances && instances->blocks(float(p.x), float(p.z), float(ahead.x), float(ahead.z), float(h / 2)))
        return true;
    MyRaycast caster(static_cast<int>(maxHits));
    caster.setRayMask(Flags::MOVING_OBJ);
    Vector3 hit;
    Entity* hitEntity = nullptr;
    try {
        if (!caster.raycastFromPoint(probe, hit, hitEntity))
            return false;
    } catch (const Exception&) {
        return false;
    }
    return hitEntity != self && ahead.distance(hit) <= h / 2;
}

bool WalkProbe::tooSteep(const Vector3& p, const Vector3& dir) const
{
    const Ray ahead(p, dir);
    const Real h = halfDepth();
    bool sampled = false;
    Real lowest = 0, highest = 0;
    for (Real s = 0; s < h; s += SAMPLE_SPACING) {
        Vector3 ground = ahead.getPoint(s);
        putOnGround(ground);
        // Every sample carries the same offset p.y, so the spread is that of the ground heights.
        const Real v = std::floor(p.y + ground.y);
        if (!sampled) {
            lowest = highest = v;
            sampled = true;
        } else {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    // Heights are floored first: with p.y = 0, ground at 10.9 and 50.1 gives 10 and 50, a spread
    // of 40, which still passes.
    return sampled && highest - lowest > SLOPE_LIMIT;
}

WalkProbe::Stretch WalkProbe::checkStretch(const Ray& walk, Real from, Real to) const
{
    Stretch stretch;
    for (Real s = from + SAMPLE_SPACING; s < to; s += SAMPLE_SPACING) {
        Vector3 between = walk.getPoint(s);
        stretch.why = !putOnGround(between)             ? NO_GROUND
                      : obstacle(walk, between)           ? OBSTACLE
                      : tooSteep(between, walk.getDirection()) ? TOO_STEEP
                                                          : nullptr;
        if (stretch.why) {
            stretch.refused = between;
            return stretch;
        }
        stretch.advanced = true;
        stretch.lastClear = between;
    }
    return stretch;
}

} // namespace Ogre
