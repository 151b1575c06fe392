/*
 * Plants and removes scattered instances in dabs around a ground position, driven by mouse events
 * or by direct calls. A press stores the centre and radius, moves lay dabs along the path through
 * plant or erase, and the release hands the gathered changes to the history as one entry; a click
 * does one dab and records it at once. The state tells a press that stayed put from a drag, and
 * from a drag already ended while the button is still down. setView has to run before the pointer
 * and ring code can do anything, since it supplies the ground and the footprint.
 */
#include "ScatterBrush.h"

#include "BrushFootprint.h"
#include "DataConnector.h"
#include "EditHistory.h"
#include "GroundSurface.h"
#include "ScatterEdit.h"
#include "Stronicowanie.h"

#include <algorithm>
#include <cmath>

namespace Ogre {

namespace {

// A grid cell's fixed point lies within this share of the cell, centred.
const float JITTER = 0.8f;
// Drags lay dabs a quarter of the radius apart, never closer than this (world units).
const float MIN_DAB_SPACING = 10;

// The bits of a grid cell's fixed point: the same for the cell wherever and whenever it is asked.
std::uint64_t cellBits(long i, long j)
{
    // Indices may be negative: the cast to 32 bits wraps them, so cell (1, -1) packs as
    // 0x00000001ffffffff and i and j keep to separate halves of the word.
    std::uint64_t h = (std::uint64_t(std::uint32_t(i)) << 32) ^ std::uint64_t(std::uint32_t(j));
    // splitmix64's finaliser: neighbouring cells get unrelated bits.
    h += 0x9e3779b97f4a7c15ull;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    return h ^ (h >> 31);
}

// Uses the low 24 bits, which a float holds exactly, so the result starts at 0 and stays below 1:
// 0xffffff gives 0.99999994.
float unit(std::uint64_t bits) { return float(bits & 0xffffff) / float(0x1000000); }

} // namespace

ScatterBrush::ScatterBrush(::Instances* instances, const GroundSurface* surface, InstanceTemplates list,
                           EditHistory* history)
    : instances(instances), surface(surface), templates(std::move(list)), history(history), random(20270103u)
{
    mCamera = nullptr;
    mSceneMgr = nullptr;
}

ScatterBrush::~ScatterBrush() = default;

void ScatterBrush::setSettings(const ScatterSettings& s)
{
    settings = s;
    // The copy is put right, not refused: a density of 0 becomes 0.1, which keeps cellSide from
    // dividing by zero, and a size range given backwards is swapped.
    settings.density = std::min(std::max(settings.density, ScatterSettings::MIN_DENSITY), ScatterSettings::MAX_DENSITY);
    if (settings.maxScale < settings.minScale)
        std::swap(settings.minScale, settings.maxScale);
}

float ScatterBrush::cellSide(float density) { return 100.0f / std::sqrt(density); }

std::vector<std::uint8_t> ScatterBrush::chosenKinds(bool adding)
{
    std::vector<std::uint8_t> kinds;
    const std::vector<std::string>& names = instances->names();
    for (const std::string& name : settings.templates) {
        if (!templates.find(name))
            continue;
        std::uint8_t kind = 0;
        if (adding) {
            if (!instances->kindOf(name, kind))
                continue;
        } else {
            // A removal searches the name list itself instead of calling kindOf, so it registers
            // no new names; a kind is the name's position in that list.
            const auto found = std::find(names.begin(), names.end(), name);
            if (found == names.end())
                continue;
            kind = std::uint8_t(found - names.begin());
        }
        // A template chosen twice counts once; otherwise plant would draw its kind twice as often.
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    return kinds;
}

std::size_t ScatterBrush::plant(float cx, float cz, float r, std::vector<::Instances::Instance>& changed)
{
    const std::vector<std::uint8_t> kinds = chosenKinds(true);
    if (kinds.empty() || r <= 0)
        return 0;
    const float side = cellSide(settings.density);
    // The square of cells around the disc. At density 1 the side is 100, so cx = 120 and r = 50
    // give cells floor(0.7) = 0 to floor(1.7) = 1. A plain cast would put -0.3 in cell 0 instead
    // of -1.
    const long i0 = long(std::floor((cx - r) / side)), i1 = long(std::floor((cx + r) / side));
    const long j0 = long(std::floor((cz - r) / side)), j1 = long(std::floor((cz + r) / side));
    const long columns = i1 - i0 + 1;
    // The grid cells of the dab's square that hold an instance already.
    std::vector<bool> taken(std::size_t(columns * (j1 - j0 + 1)), false);
    auto slot = [&](long i, long j) { return std::size_t((j - j0) * columns + (i - i0)); };
    // The query covers whole cells, not just the disc: an instance outside the disc still fills
    // its cell, and a second one beside it would break the spacing.
    instances->forEachIn(float(i0) * side, float(j0) * side, float(i1 + 1) * side, float(j1 + 1) * side,
                         [&](const ::Instances::Instance& in) {
                             const long i = long(std::floor(in.x / side)), j = long(std::floor(in.z / side));
                             // An instance on the far edge, or rounding, can give an index outside
                             // the square; without this test slot would point past the vector or
                             // into another row.
                             if (i >= i0 && i <= i1 && j >= j0 && j <= j1)
                                 taken[slot(i, j)] = true;
                         });

    // For a unit normal, y is the cosine of the slope, so the default limit of 30 degrees asks for
    // a y of at least 0.866.
    const float cosLimit = std::cos(settings.maxSlope * Math::PI / 180.0f);
    const float margin = (1 - JITTER) / 2;
    std::uniform_real_distribution<float> even(0, 1);
    std::vector<::Instances::Instance> planted;
    for (long j = j0; j <= j1; ++j)
        for (long i = i0; i <= i1; ++i) {
            if (taken[slot(i, j)])
                continue;
            const std::uint64_t bits = cellBits(i, j);
            // With JITTER at 0.8 the margin is 0.1, so cell 2 of side 100 has its x between 210
            // and 290. z takes the next 24 bits of the same hash and so does not follow x.
            const float x = (float(i) + margin + JITTER * unit(bits)) * side;
            const float z = (float(j) + margin + JITTER * unit(bits >> 24)) * side;
            const float dx = x - cx, dz = z - cz;
            if (dx * dx + dz * dz > r * r)
                continue;
            ::Instances::Instance in;
            Vector3 normal;
            if (!surface->heightAt(x, z, in.y) || !surface->normalAt(x, z, normal) || normal.y < cosLimit)
                continue;
            in.x = x;
            in.z = z;
            in.kind = kinds[kinds.size() == 1 ? 0 : std::size_t(random() % kinds.size())];
            in.yaw = settings.randomTurn ? std::uint16_t(random() & 0xffff) : 0;
            const float size = settings.minScale + (settings.maxScale - settings.minScale) * even(random);
            // Held within 1..65535 to fit the 16-bit field and to keep a tiny size from rounding
            // to 0.
            in.scale = std::uint16_t(std::min(65535.0f, std::max(1.0f, std::round(size * ::Instances::SCALE_ONE))));
            if (settings.alignToSlope) {
                in.tiltX = std::int8_t(std::lround(normal.x * 127));
                in.tiltZ = std::int8_t(std::lround(normal.z * 127));
            }
            planted.push_back(in);
        }
    // Adding after the loop is enough: the loop visits a cell once per dab, and the next dab finds
    // these instances through forEachIn.
    instances->add(planted);
    changed.insert(changed.end(), planted.begin(), planted.end());
    return planted.size();
}

std::size_t ScatterBrush::erase(float x, float z, float r, std::vector<::Instances::Instance>& changed)
{
    const std::vector<std::uint8_t> kinds = chosenKinds(false);
    // No chosen kinds means nothing is removed, not everything in the disc.
    if (kinds.empty())
        return 0;
    const std::vector<::Instances::Instance> removed = instances->removeWithin(
        x, z, r, [&](const ::Instances::Instance& in) { return std::find(kinds.begin(), kinds.end(), in.kind) != kinds.end(); });
    changed.insert(changed.end(), removed.begin(), removed.end());
    return removed.size();
}

void ScatterBrush::record(bool removal, std::vector<::Instances::Instance>& changed)
{
    if (changed.empty() || !history)
        return;
    std::vector<::Instances::Instance> none;
    if (removal)
        history->record(std::unique_ptr<EditAction>(new ScatterEdit("scatter removal", instances, none, std::move(changed))));
    else
        history->record(std::unique_ptr<EditAction>(new ScatterEdit("scatter", instances, std::move(changed), none)));
    // The vector was moved from, so its content is unspecified until it is cleared; the drag list
    // is used again.
    changed.clear();
}

void ScatterBrush::click(float x, float z, float r, bool removal)
{
    std::vector<::Instances::Instance> changed;
    if (removal)
        erase(x, z, r, changed);
    else
        plant(x, z, r, changed);
    record(removal, changed);
}

void ScatterBrush::press(float x, float z, float r, bool removal)
{
    dragChanges.clear();
    state = PRESSED;
    removing = removal;
    radius = r;
    lastX = x;
    lastZ = z;
}

void ScatterBrush::dab(float x, float z)
{
    if (removing)
        erase(x, z, radius, dragChanges);
    else
        plant(x, z, radius, dragChanges);
}

void ScatterBrush::dragTo(float x, float z)
{
    if (state != PRESSED && state != DRAGGING)
        return;
    // A radius of 100 puts dabs 25 apart; a radius of 20 would give 5 and is raised to 10.
    const float spacing = std::max(MIN_DAB_SPACING, radius / 4);
    float dx = x - lastX, dz = z - lastZ;
    float remaining = std::sqrt(dx * dx + dz * dz);
    if (remaining < spacing)
        return;
    if (state == PRESSED) {
        // Small wobbles of a click are no drag: it begins one spacing from the press.
        state = DRAGGING;
        dab(lastX, lastZ);
    }
    dx /= remaining;
    dz /= remaining;
    // The last point advances by whole steps and not to the pointer, so the remainder carries
    // over. With spacing 25, a first move of 60 lays dabs at 0, 25 and 50, and the last 10 count
    // towards the next move.
    while (remaining >= spacing) {
        lastX += dx * spacing;
        lastZ += dz * spacing;
        remaining -= spacing;
        dab(lastX, lastZ);
    }
}

bool ScatterBrush::release()
{
    // HELD counts as a drag, so letting go after endDrag is not taken for a click; its dabs were
    // recorded by endDrag already.
    const bool dragged = state == DRAGGING || state == HELD;
    if (state == DRAGGING)
        record(removing, dragChanges);
    dragChanges.clear();
    state = IDLE;
    return dragged;
}

void ScatterBrush::endDrag()
{
    if (state != DRAGGING && state != PRESSED)
        return;
    release();
    // Set after release, which leaves IDLE. A press that had not become a drag is dropped the same
    // way.
    state = HELD;
}

void ScatterBrush::setView(Camera* camera, SceneManager* scene, SceneNode* kafle, Stronicowanie* pages,
                           OIS::Keyboard* keys)
{
    mCamera = camera;
    mSceneMgr = scene;
    ground = pages;
    keyboard = keys;
    footprint.reset(new BrushFootprint(scene, kafle, pages, "ScatterFootprint"));
}

bool ScatterBrush::removingKey() const { return keyboard && keyboard->isKeyDown(OIS::KC_LSHIFT); }

float ScatterBrush::pointerRadius() { return float(footprint->ringRadius(long(getDataConnector()->painSize))); }

bool ScatterBrush::pointerDab(const OIS::MouseEvent& arg, float& x, float& z, float& r)
{
    Vector3 hit;
    // The ground test also protects footprint, which setView makes in the same call. On false, x,
    // z and r are left unset.
    if (!ground || !getMouseHitPointGround(arg, hit))
        return false;
    // The centre of the ring's sample, as the height brush centres its strokes.
    const Vector2 sample = ground->getPixeltoVertexCoords(hit.x, hit.z);
    const Vector3 centre = footprint->sampleCentre(long(sample.x), long(sample.y));
    x = float(centre.x);
    z = float(centre.z);
    r = pointerRadius();
    return true;
}

void ScatterBrush::mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    float x, z, r;
    if (id == OIS::MB_Left && pointerDab(arg, x, z, r))
        press(x, z, r, removingKey());
}

bool ScatterBrush::mouseMoved(const OIS::MouseEvent& arg)
{
    if (state == IDLE)
        return false;
    float x, z, r;
    // The radius read here is not passed on: a drag keeps the one from its press, even if the size
    // setting changes meanwhile.
    if (state != HELD && arg.state.buttonDown(OIS::MB_Left) && pointerDab(arg, x, z, r))
        dragTo(x, z);
    return true;
}

bool ScatterBrush::mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    if (id != OIS::MB_Left || state == IDLE)
        return false;
    // False for a press that never moved a full spacing, which tells the caller it was no drag.
    return release();
}

void ScatterBrush::mouseClicked(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    float x, z, r;
    if (id == OIS::MB_Left && pointerDab(arg, x, z, r))
        click(x, z, r, removingKey());
}

void ScatterBrush::updateFootprint(const OIS::MouseState& mouse, bool shown)
{
    if (!footprint)
        return;
    Vector3 hit;
    if (!shown || !getMouseHitPointGround(OIS::MouseEvent(nullptr, mouse), hit)) {
        footprint->hide();
        return;
    }
    const Vector2 sample = ground->getPixeltoVertexCoords(hit.x, hit.z);
    // Green while planting, red while Left Shift removes.
    const ColourValue colour = removingKey() ? ColourValue(1, 0.3f, 0.25f) : ColourValue(0.35f, 0.9f, 0.35f);
    footprint->place(long(sample.x), long(sample.y), long(getDataConnector()->painSize), colour);
}

bool ScatterBrush::groundPoint(Vector3& p) const
{
    if (!footprint || !footprint->isVisible())
        return false;
    p = footprint->centre();
    return true;
}

} // namespace Ogre
