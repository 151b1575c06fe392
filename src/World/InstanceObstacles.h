#pragma once

#include "InstanceTemplates.h"

class Instances;

/** The scattered instances as obstacles to the walking figures: each instance whose template has a
    walk radius above 0 blocks a disc of that radius times its size around its base. Instances of
    templates the list does not know, or of radius 0, block nothing. */
class InstanceObstacles {
public:
    InstanceObstacles(const Instances& instances, InstanceTemplates templates);

    // Whether a step from `from` to `to` (world x, z) comes within `clearance` of an obstacle's
    // disc while getting nearer to its base: a figure standing inside a disc may walk out of it.
    bool blocks(float fromX, float fromZ, float toX, float toZ, float clearance) const;
    // The walk radius (at size 1) of the instances' kind `kind`; 0 for kinds of no known template.
    float walkRadius(unsigned kind) const;

private:
    // The farthest any instance's disc reaches from its base, worked out again after a change.
    float reach() const;

    const Instances& instances;
    InstanceTemplates templates;
    float largest = 0;
    mutable unsigned long reachRevision = ~0ul;
    mutable float reachNow = 0;
};
