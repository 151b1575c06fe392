#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

/** The world's scattered instances: many copies of a few templates (trees, rocks), each kept in
    20 bytes as its base point, a turn, a size and a tilt, in buckets of one page cell (1000 x
    1000 world units), so a brush, a ground change or a batch finds those of an area at once.

    Whatever changes instances tells the listeners which cells changed, after the change. */
class Instances {
public:
    struct Instance {
        // The base (where it meets the ground), in world units.
        float x = 0, y = 0, z = 0;
        // Turn about the vertical: 65536 is a full turn.
        std::uint16_t yaw = 0;
        // Size: SCALE_ONE is the template's own.
        std::uint16_t scale = SCALE_ONE;
        // Leaning with the ground: the x and z of the up direction, times 127 (0, 0: upright).
        std::int8_t tiltX = 0, tiltZ = 0;
        // The template: an index into names().
        std::uint8_t kind = 0;
        std::uint8_t spare = 0;

        float size() const { return float(scale) / float(SCALE_ONE); }
        // Turn and lean together: the lean first turns the vertical onto the up direction.
        Ogre::Quaternion orientation() const;
        Ogre::Vector3 position() const { return Ogre::Vector3(x, y, z); }
        bool operator==(const Instance& o) const;
        bool operator!=(const Instance& o) const { return !(*this == o); }
    };
    static constexpr std::uint16_t SCALE_ONE = 4096;
    static constexpr float CELL = 1000.0f;
    static constexpr std::size_t MAX_KINDS = 255;

    // A page cell: floor(x / CELL), floor(z / CELL).
    struct Cell {
        int x, z;
        bool operator==(const Cell& o) const { return x == o.x && z == o.z; }
    };
    static Cell cellOf(float x, float z);

    class Listener {
    public:
        virtual ~Listener() = default;
        // The instances of `cells` changed (added, removed, moved, or all of them replaced).
        virtual void instancesChanged(const std::vector<Cell>& cells) = 0;
    };

    Instances() = default;
    Instances(const Instances&) = delete;
    Instances& operator=(const Instances&) = delete;

    // The template names the instances' kinds index. kindOf adds a new name (false: 255 names
    // already, or an empty name).
    const std::vector<std::string>& names() const { return kindNames; }
    bool kindOf(const std::string& name, std::uint8_t& kind);

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // The instances of one cell (null: none).
    const std::vector<Instance>* cell(Cell c) const;
    // Every cell that holds instances.
    std::vector<Cell> cells() const;
    // Every instance, cell by cell.
    std::vector<Instance> all() const;
    // Calls `f` with each instance whose base lies in the rectangle x0..x1, z0..z1 (inclusive).
    void forEachIn(float x0, float z0, float x1, float z1, const std::function<void(const Instance&)>& f) const;

    // Changes; each tells the listeners once.
    void add(const std::vector<Instance>& added);
    // Removes the instances equal to those of `removed` but for their height, the nearest in
    // height (one for each); how many were found. The ground moves instances up and down only.
    std::size_t remove(const std::vector<Instance>& removed);
    // Removes and returns those within `radius` of (x, z) for which `which` holds.
    std::vector<Instance> removeWithin(float x, float z, float radius, const std::function<bool(const Instance&)>& which);
    // Lets `f` change the instances in the rectangle x0..x1, z0..z1; `f` returns whether it did.
    // An instance must stay in its cell (only its height and look may change).
    void adjustIn(float x0, float z0, float x1, float z1, const std::function<bool(Instance&)>& f);
    // Replaces everything (a load, a recovery).
    void assign(std::vector<std::string> names, const std::vector<Instance>& all);
    void clear() { assign({}, {}); }

    // Grows with every change: a save or an autosave compares it with the one it last wrote.
    unsigned long revision() const { return changes; }

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

private:
    static std::uint64_t key(Cell c);
    static Cell cellOfKey(std::uint64_t k);
    void tell(std::vector<Cell> changed);

    std::unordered_map<std::uint64_t, std::vector<Instance>> buckets;
    std::vector<std::string> kindNames;
    std::size_t count = 0;
    unsigned long changes = 0;
    std::vector<Listener*> listeners;
};
