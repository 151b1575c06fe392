/*
 * Keeps the scattered instances in a hash table of square cells and lets callers search, add,
 * remove and adjust them by area. A cell's two coordinates are packed into one key, and area
 * searches walk the cells that the rectangle touches before testing single instances. Each change
 * to the instances collects the cells it touched and ends in `tell`, which raises the revision and
 * calls the listeners. Adding a template name through `kindOf` does neither. Buckets left empty by
 * a removal are dropped, and `count` is kept in step with what the buckets hold.
 */
#include "Instances.h"

#include <algorithm>
#include <cmath>

Ogre::Quaternion Instances::Instance::orientation() const
{
    // A yaw of 16384 is a quarter turn; 65535 stops just short of the full one, so no angle has
    // two values.
    const Ogre::Quaternion turn(Ogre::Radian(float(yaw) * Ogre::Math::TWO_PI / 65536.0f), Ogre::Vector3::UNIT_Y);
    if (tiltX == 0 && tiltZ == 0)
        return turn;
    const float ux = float(tiltX) / 127.0f, uz = float(tiltZ) / 127.0f;
    // The upward part follows from the direction having length 1. Leans of 127 both ways would put
    // -1 under the root, so it is held at 0, and normalising then brings the direction back to
    // length 1.
    const Ogre::Vector3 up(ux, std::sqrt(std::max(0.0f, 1.0f - ux * ux - uz * uz)), uz);
    // The right-hand rotation acts first: the instance turns about its own vertical, then leans,
    // so its yaw doesn't change which way it leans.
    return Ogre::Vector3::UNIT_Y.getRotationTo(up.normalisedCopy()) * turn;
}

bool Instances::Instance::operator==(const Instance& o) const
{
    return x == o.x && y == o.y && z == o.z && yaw == o.yaw && scale == o.scale && tiltX == o.tiltX &&
           tiltZ == o.tiltZ && kind == o.kind && spare == o.spare;
}

Instances::Cell Instances::cellOf(float x, float z)
{
    // Rounding down, not toward zero, keeps the cells equal in size across the origin: x = -1
    // falls in cell -1, whereas a plain cast would put it in cell 0 with x = 1.
    return Cell{int(std::floor(x / CELL)), int(std::floor(z / CELL))};
}

std::uint64_t Instances::key(Cell c)
{
    // Going through 32 unsigned bits keeps a negative z from spilling ones into the half that
    // holds x: cell (-1, 2) becomes 0xffffffff00000002.
    return (std::uint64_t(std::uint32_t(c.x)) << 32) | std::uint64_t(std::uint32_t(c.z));
}

Instances::Cell Instances::cellOfKey(std::uint64_t k)
{
    return Cell{int(std::int32_t(std::uint32_t(k >> 32))), int(std::int32_t(std::uint32_t(k & 0xffffffffu)))};
}

bool Instances::kindOf(const std::string& name, std::uint8_t& kind)
{
    const auto found = std::find(kindNames.begin(), kindNames.end(), name);
    if (found != kindNames.end()) {
        // A name already known keeps its index even when the list is full.
        kind = std::uint8_t(found - kindNames.begin());
        return true;
    }
    if (name.empty() || kindNames.size() >= MAX_KINDS)
        return false;
    // Names are only appended, as existing instances refer to them by position. With at most 255
    // names the highest index added is 254, which fits the byte.
    kindNames.push_back(name);
    kind = std::uint8_t(kindNames.size() - 1);
    return true;
}

const std::vector<Instances::Instance>* Instances::cell(Cell c) const
{
    const auto found = buckets.find(key(c));
    // The pointer leads into the bucket itself, so it must not be kept across a change of the
    // instances.
    return found == buckets.end() || found->second.empty() ? nullptr : &found->second;
}

std::vector<Instances::Cell> Instances::cells() const
{
    std::vector<Cell> list;
    for (const auto& bucket : buckets)
        if (!bucket.second.empty())
            list.push_back(cellOfKey(bucket.first));
    // In a fixed order, whatever the hash table's.
    std::sort(list.begin(), list.end(), [](Cell a, Cell b) { return a.z != b.z ? a.z < b.z : a.x < b.x; });
    return list;
}

std::vector<Instances::Instance> Instances::all() const
{
    std::vector<Instance> list;
    list.reserve(count);
    for (const Cell c : cells()) {
        // The key is sure to exist, since `cells` lists only buckets that are present.
        const std::vector<Instance>& bucket = buckets.at(key(c));
        list.insert(list.end(), bucket.begin(), bucket.end());
    }
    return list;
}

// `f` is called while the buckets are being walked, so it must not add or remove instances.
void Instances::forEachIn(float x0, float z0, float x1, float z1, const std::function<void(const Instance&)>& f) const
{
    const Cell low = cellOf(x0, z0), high = cellOf(x1, z1);
    for (int cz = low.z; cz <= high.z; ++cz)
        for (int cx = low.x; cx <= high.x; ++cx) {
            const auto found = buckets.find(key(Cell{cx, cz}));
            if (found == buckets.end())
                continue;
            // The cells cover more ground than the rectangle, so each base is tested again. For x
            // from 900 to 1100, cells 0 and 1 are visited whole.
            for (const Instance& i : found->second)
                if (i.x >= x0 && i.x <= x1 && i.z >= z0 && i.z <= z1)
                    f(i);
        }
}

void Instances::add(const std::vector<Instance>& added)
{
    if (added.empty())
        return;
    std::vector<Cell> changed;
    for (const Instance& i : added) {
        const Cell c = cellOf(i.x, i.z);
        buckets[key(c)].push_back(i);
        // A cell may be noted many times over; `tell` drops the repeats.
        changed.push_back(c);
    }
    count += added.size();
    tell(std::move(changed));
}

std::size_t Instances::remove(const std::vector<Instance>& removed)
{
    std::vector<Cell> changed;
    std::size_t found = 0;
    for (const Instance& i : removed) {
        const Cell c = cellOf(i.x, i.z);
        auto bucket = buckets.find(key(c));
        if (bucket == buckets.end())
            continue;
        std::vector<Instance>& list = bucket->second;
        // The one alike but for its height (the ground may have moved it since, and an undo of
        // that brings it back only to within a rounding) and nearest in height goes; of equals,
        // the last: an undo removes what its edit added last.
        auto at = list.end();
        for (auto k = list.begin(); k != list.end(); ++k) {
            // Levelling the height on a copy lets the ordinary comparison judge all the other
            // fields. With two alike at heights 10 and 12 and 11.9 asked for, the one at 12 goes;
            // the `<=` makes a later equal replace an earlier one.
            Instance level = *k;
            level.y = i.y;
            if (level == i && (at == list.end() || std::fabs(k->y - i.y) <= std::fabs(at->y - i.y)))
                at = k;
        }
        if (at == list.end())
            continue;
        list.erase(at);
        // The emptied bucket goes at once; `list` refers into it and must not be used after this.
        if (list.empty())
            buckets.erase(bucket);
        ++found;
        changed.push_back(c);
    }
    // Only those really found are subtracted, so asking for instances that aren't there leaves the
    // count right.
    count -= found;
    tell(std::move(changed));
    return found;
}

std::vector<Instances::Instance> Instances::removeWithin(float x, float z, float radius,
                                                         const std::function<bool(const Instance&)>& which)
{
    std::vector<Instance> taken;
    std::vector<Cell> changed;
    const Cell low = cellOf(x - radius, z - radius), high = cellOf(x + radius, z + radius);
    const float r2 = radius * radius;
    for (int cz = low.z; cz <= high.z; ++cz)
        for (int cx = low.x; cx <= high.x; ++cx) {
            const auto bucket = buckets.find(key(Cell{cx, cz}));
            if (bucket == buckets.end())
                continue;
            std::vector<Instance>& list = bucket->second;
            const std::size_t before = taken.size();
            // Those that stay are moved to the front and those to be taken to the back, both in
            // their old order. An empty `which` takes everything in the circle.
            const auto kept = std::stable_partition(list.begin(), list.end(), [&](const Instance& i) {
                const float dx = i.x - x, dz = i.z - z;
                return !(dx * dx + dz * dz <= r2 && (!which || which(i)));
            });
            // Copied out before the erase on the next line destroys them.
            taken.insert(taken.end(), kept, list.end());
            list.erase(kept, list.end());
            if (taken.size() != before)
                changed.push_back(Cell{cx, cz});
            if (list.empty())
                buckets.erase(bucket);
        }
    count -= taken.size();
    tell(std::move(changed));
    return taken;
}

void Instances::adjustIn(float x0, float z0, float x1, float z1, const std::function<bool(Instance&)>& f)
{
    std::vector<Cell> changed;
    const Cell low = cellOf(x0, z0), high = cellOf(x1, z1);
    for (int cz = low.z; cz <= high.z; ++cz)
        for (int cx = low.x; cx <= high.x; ++cx) {
            const auto bucket = buckets.find(key(Cell{cx, cz}));
            if (bucket == buckets.end())
                continue;
            bool any = false;
            // `f` stands first in the "or" on purpose: the other way round, it would no longer be
            // called once one instance had changed.
            for (Instance& i : bucket->second)
                if (i.x >= x0 && i.x <= x1 && i.z >= z0 && i.z <= z1)
                    any = f(i) || any;
            if (any)
                changed.push_back(Cell{cx, cz});
        }
    tell(std::move(changed));
}

void Instances::assign(std::vector<std::string> names, const std::vector<Instance>& list)
{
    // The old cells are noted before the buckets are cleared, so listeners also hear of cells that
    // end up with nothing in them.
    std::vector<Cell> changed = cells();
    buckets.clear();
    kindNames = std::move(names);
    for (const Instance& i : list) {
        const Cell c = cellOf(i.x, i.z);
        buckets[key(c)].push_back(i);
        changed.push_back(c);
    }
    count = list.size();
    // Raised here as well as in `tell`, because replacing an empty set with another empty one
    // touches no cell and `tell` would return early, though the names may differ.
    ++changes;
    tell(std::move(changed));
}

void Instances::tell(std::vector<Cell> changed)
{
    if (changed.empty())
        return;
    ++changes;
    // Sorting puts equal cells side by side, which `std::unique` needs to remove them all.
    std::sort(changed.begin(), changed.end(), [](Cell a, Cell b) { return a.z != b.z ? a.z < b.z : a.x < b.x; });
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // The loop runs over a copy of the list, so a listener may add or remove listeners from within
    // its call without upsetting the loop.
    for (Listener* l : std::vector<Listener*>(listeners))
        l->instancesChanged(changed);
}

void Instances::addListener(Listener* listener)
{
    // Adding the same listener twice has no effect, so it is called once per change. The pointers
    // aren't owned: a listener must be removed before it is destroyed.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void Instances::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}
