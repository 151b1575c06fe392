#include "InstanceObstacles.h"

#include "Instances.h"

#include <algorithm>
#include <limits>

namespace {

// The largest size an instance can have: its 16-bit scale over SCALE_ONE.
const float LARGEST_SIZE = float(std::numeric_limits<std::uint16_t>::max()) / float(Instances::SCALE_ONE);

} // namespace

InstanceObstacles::InstanceObstacles(const Instances& instances, InstanceTemplates list)
    : instances(instances), templates(std::move(list))
{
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
    // No instance reaches farther than the largest radius at the largest size.
    const float reach = largest * LARGEST_SIZE + clearance;
    bool blocked = false;
    instances.forEachIn(toX - reach, toZ - reach, toX + reach, toZ + reach, [&](const Instances::Instance& i) {
        if (blocked)
            return;
        const float radius = walkRadius(i.kind) * i.size();
        if (radius <= 0)
            return;
        const float tx = i.x - toX, tz = i.z - toZ, fx = i.x - fromX, fz = i.z - fromZ;
        const float near = radius + clearance, toDistance2 = tx * tx + tz * tz;
        blocked = toDistance2 <= near * near && toDistance2 < fx * fx + fz * fz;
    });
    return blocked;
}
