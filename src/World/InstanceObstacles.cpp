/*
 * Decides whether a walking step is stopped by a scattered instance. `blocks` searches a square
 * around the step's end, wide enough for the farthest reaching disc, and tests each instance found
 * there. That widest reach is cached and worked out again when the instances' revision has moved
 * on. The instances are referred to, not copied, and must outlive this object.
 */
#include "InstanceObstacles.h"

#include "Instances.h"

#include <algorithm>

InstanceObstacles::InstanceObstacles(const Instances& instances, InstanceTemplates list)
    : instances(instances), templates(std::move(list))
{
    // Stays 0 when no template blocks, which lets `blocks` return before any search.
    for (const InstanceTemplates::Template& t : templates.list())
        largest = std::max(largest, t.walkRadius);
}

float InstanceObstacles::walkRadius(unsigned kind) const
{
    const std::vector<std::string>& names = instances.names();
    if (kind >= names.size())
        return 0;
    const InstanceTemplates::Template* t = templates.find(names[kind]);
    return t ? t->walkRadius : 0;
}

bool InstanceObstacles::blocks(float fromX, float fromZ, float toX, float toZ, float clearance) const
{
    if (largest <= 0 || instances.empty())
        return false;
    // The search goes by base points, so it must stretch by the widest disc, or a large instance
    // whose base lies farther off would be missed.
    const float around = reach() + clearance;
    bool blocked = false;
    instances.forEachIn(toX - around, toZ - around, toX + around, toZ + around, [&](const Instances::Instance& i) {
        // `forEachIn` can't be stopped early; once a hit is found the remaining calls do nothing.
        if (blocked)
            return;
        const float radius = walkRadius(i.kind) * i.size();
        if (radius <= 0)
            return;
        const float tx = i.x - toX, tz = i.z - toZ, fx = i.x - fromX, fz = i.z - fromZ;
        const float near = radius + clearance, toDistance2 = tx * tx + tz * tz;
        // Squared distances spare the roots. With radius 2 and clearance 1, a step from distance 1
        // to 2 ends within 3 of the base (4 <= 9) but isn't nearer (4 < 1 fails), so it is
        // allowed.
        blocked = toDistance2 <= near * near && toDistance2 < fx * fx + fz * fz;
    });
    return blocked;
}

float InstanceObstacles::reach() const
{
    // Once per change of the instances (walking and editing rarely go together): a pass over all.
    if (reachRevision != instances.revision()) {
        // One name lookup per kind, not one per instance.
        std::vector<float> radii(instances.names().size());
        for (std::size_t kind = 0; kind < radii.size(); ++kind)
            radii[kind] = walkRadius(unsigned(kind));
        reachNow = 0;
        for (const Instances::Cell c : instances.cells())
            for (const Instances::Instance& i : *instances.cell(c))
                if (i.kind < radii.size())
                    reachNow = std::max(reachNow, radii[i.kind] * i.size());
        reachRevision = instances.revision();
    }
    return reachNow;
}
