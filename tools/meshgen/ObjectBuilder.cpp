/*
 * Builds the world's static meshes in code, each as a MeshRecipe of named parts that pair a
 * Geometry with a material name. A builder fills one Geometry per material: it sets uvScale,
 * colour and transform, which then apply to the shapes added after them, so the order of
 * statements matters. Organic shapes are ellipsoids pushed in and out by a fixed sine pattern,
 * while buildings and furniture are boxes, cylinders and polygons placed by hand. The light tree,
 * pine and rock repeat the dimensions and bump seeds of the full ones, so that the versions
 * resemble each other. No state is kept between builders, and buildAll() gathers all the results.
 */
#include "ObjectBuilder.h"

#include <OgreMath.h>

#include <cmath>
#include <cstdint>

using Ogre::ColourValue;
using Ogre::Degree;
using Ogre::Matrix4;
using Ogre::Quaternion;
using Ogre::Vector3;

namespace {

// Smooth, repeatable bumpiness over directions: a sum of a few fixed waves.
float lumps(const Vector3& d, float seed)
{
    // The amplitudes add up to 1.27, so the result stays within -1.27 to 1.27. Callers multiply it
    // by a length and can bound their displacement from that.
    return 0.55f * std::sin(3.1f * d.x + 1.7f * d.y + seed) + 0.35f * std::sin(4.3f * d.z - 2.3f * d.x + 2.0f * seed) +
           0.25f * std::sin(7.9f * d.y + 5.1f * d.z + 3.0f * seed) + 0.12f * std::sin(13.0f * d.x - 11.0f * d.z + seed);
}

// Scale is applied first, then rotation, then translation. The parameters here put orientation
// before scale, while makeTransform takes scale before orientation.
Matrix4 placed(const Vector3& position, const Quaternion& orientation = Quaternion::IDENTITY,
               const Vector3& scale = Vector3::UNIT_SCALE)
{
    Matrix4 m;
    m.makeTransform(position, scale, orientation);
    return m;
}

// A sloping roof slab between a ridge line and an eave line (both along x), `thickness` thick.
void addRoofSlab(Geometry& g, float halfLength, const Vector3& ridge, const Vector3& eave, float thickness)
{
    // Thickness is measured straight down, not at right angles to the slope, so the given ridge
    // and eave lines are the slab's top surface. Only their y and z are used; the x extent comes
    // from halfLength.
    const Vector3 down(0.0f, -thickness, 0.0f);
    // The far face must have the smaller z whichever way the slab slopes, or the box would turn
    // inside out. With the ridge at z = 0 and the eave at z = -72, the eave becomes the far edge.
    const bool front = eave.z > ridge.z;
    // Corners in box order: far face (smaller z) first.
    const Vector3 farTop = front ? ridge : eave, nearTop = front ? eave : ridge;
    // Each face runs bottom left, bottom right, top right, top left as seen from +z, far face
    // first. The fence pickets use the same order.
    const Vector3 c[8] = {
        {-halfLength, farTop.y + down.y, farTop.z}, {halfLength, farTop.y + down.y, farTop.z},
        {halfLength, farTop.y, farTop.z},           {-halfLength, farTop.y, farTop.z},
        {-halfLength, nearTop.y + down.y, nearTop.z}, {halfLength, nearTop.y + down.y, nearTop.z},
        {halfLength, nearTop.y, nearTop.z},           {-halfLength, nearTop.y, nearTop.z},
    };
    g.addHexahedron(c);
}

MeshRecipe::Part part(const char* name, const char* material, const Geometry& geometry)
{
    return MeshRecipe::Part{name, material, geometry};
}

} // namespace

// A new mesh has to be listed here to be part of the result. The order has no influence on the
// shapes, since each builder starts from empty geometry.
std::vector<MeshRecipe> ObjectBuilder::buildAll() const
{
    return {sphere(),     tree(),      pine(),     rock(),      treeScatter(), pineScatter(), rockScatter(),
            treeFar(),    pineFar(),   rockFar(),  house(),     crate(),       fence(),       lamppost(),
            well()};
}

MeshRecipe ObjectBuilder::sphere() const
{
    // Unit radius: the editor scales the pointer's node by 15, giving a marker 30 units across.
    Geometry g;
    g.addEllipsoid(Vector3::ZERO, Vector3(1.0f, 1.0f, 1.0f), 32, 16);
    MeshRecipe r;
    r.name = "sphere.mesh";
    r.wideIndices = true;
    r.parts.push_back(part("Sphere", "World/Sphere", g));
    return r;
}

MeshRecipe ObjectBuilder::tree() const
{
    Geometry trunk;
    trunk.uvScale = 1.0f / 120.0f;
    trunk.colour = ColourValue(0.85f, 0.8f, 0.75f);
    // The trunk starts 10 units below ground, so its foot stays buried where the land slopes
    // slightly. Its top, at 280, ends inside the largest crown clump, which reaches down to about
    // 262 before the bumps.
    trunk.addCylinder({0, -10, 0}, 290, 24.0f, 12.0f, 14, false, true);
    // Root flare and three boughs reaching into the crown.
    trunk.addCylinder({0, -10, 0}, 40, 34.0f, 22.0f, 14, false, false);
    // Each row holds the turn about the trunk, the tilt away from vertical (both in degrees) and
    // the height at which the bough leaves the trunk.
    const float boughs[3][3] = {{0.0f, 40.0f, 170.0f}, {125.0f, 35.0f, 200.0f}, {245.0f, 45.0f, 185.0f}};
    for (const auto& b : boughs) {
        // The right-hand rotation acts first: the bough is tilted about Z, then swung round the
        // trunk. The other way round, the turn would do nothing to a vertical bough and all three
        // would lean towards -X.
        const Quaternion q = Quaternion(Degree(b[0]), Vector3::UNIT_Y) * Quaternion(Degree(b[1]), Vector3::UNIT_Z);
        trunk.transform = placed({0, b[2], 0}, q);
        trunk.addCylinder(Vector3::ZERO, 120, 10.0f, 4.0f, 8, false, true);
    }
    trunk.transform = Matrix4::IDENTITY;

    Geometry crown;
    crown.uvScale = 1.0f / 90.0f;
    const float clumps[6][5] = {
        // x, y, z, radius, tint
        {0, 370, 0, 135, 1.0f},   {-85, 310, 40, 95, 0.9f}, {90, 320, -30, 100, 0.95f},
        {20, 300, 95, 90, 0.85f}, {-30, 320, -95, 92, 0.92f}, {10, 445, 10, 85, 1.05f},
    };
    float seed = 0.0f;
    for (const auto& c : clumps) {
        crown.colour = ColourValue(0.85f * c[4], 0.95f * c[4], 0.8f * c[4]);
        // Remember where this clump starts, so that displace() below leaves the earlier clumps
        // alone. They would otherwise be moved again, about the wrong centre.
        const std::size_t v0 = crown.vertices.size(), i0 = crown.indices.size();
        const Vector3 centre(c[0], c[1], c[2]);
        crown.addEllipsoid(centre, Vector3(c[3], c[3] * 0.8f, c[3]), 20, 12);
        // A new seed per clump gives each its own bumps. lightTree() steps the seed in the same
        // way, so its clumps match the first three here.
        seed += 1.3f;
        // Bumps scale with the clump's radius: at most 0.12 * 1.27, about 15 percent of it, or
        // some 20 units for the largest clump.
        crown.displace(v0, i0, centre, [&](const Vector3& d) { return c[3] * 0.12f * lumps(d, seed); });
    }

    MeshRecipe r;
    r.name = "tree.mesh";
    r.sharedVertices = true;
    r.parts.push_back(part("Trunk", "World/Tree/Bark", trunk));
    r.parts.push_back(part("Crown", "World/Tree/Leaves", crown));
    return r;
}

MeshRecipe ObjectBuilder::pine() const
{
    Geometry trunk;
    trunk.uvScale = 1.0f / 100.0f;
    trunk.colour = ColourValue(0.8f, 0.72f, 0.68f);
    trunk.addCylinder({0, -10, 0}, 400, 16.0f, 5.0f, 12, false, true);

    Geometry needles;
    needles.uvScale = 1.0f / 80.0f;
    // Stacked skirts of needles, each a cone with a shallow underside.
    const float tiers[4][3] = {{80, 135, 190}, {175, 108, 165}, {265, 80, 145}, {350, 52, 160}};
    int index = 0;
    // Columns are base height, base radius and cone height. Each tip lies above the next skirt's
    // base and so is hidden in it: the first cone ends at 80 + 190 = 270, the second starts at
    // 175.
    for (const auto& t : tiers) {
        // Shade rises from 0.82 at the lowest skirt to 1.0 at the fourth, so the tree lightens
        // towards the top.
        const float shade = 0.82f + 0.06f * index++;
        needles.colour = ColourValue(0.8f * shade, 0.95f * shade, 0.85f * shade);
        needles.addCylinder({0, t[0], 0}, t[2], t[1], 0.0f, 24, false, false);
        // Underside: a shallow cone seen from below, so the skirt has thickness.
        const std::size_t v0 = needles.vertices.size(), i0 = needles.indices.size();
        needles.addCylinder({0, t[0], 0}, 25, t[1], 0.0f, 24, false, false);
        // The shallow cone is built facing outwards like the one above it. Turning its faces makes
        // it visible from below; the marks were taken after the outer cone, which therefore keeps
        // its facing.
        needles.flipSince(v0, i0);
    }

    MeshRecipe r;
    r.name = "pine.mesh";
    r.parts.push_back(part("Trunk", "World/Pine/Bark", trunk));
    r.parts.push_back(part("Needles", "World/Pine/Needles", needles));
    return r;
}

MeshRecipe ObjectBuilder::rock() const
{
    Geometry g;
    g.uvScale = 1.0f / 70.0f;
    // With a vertical radius of 50 the rock reaches from -25 to 75 before displacement, so its
    // lower part is underground.
    const Vector3 centre(0, 25, 0);
    g.addEllipsoid(centre, Vector3(75, 50, 58), 40, 24);
    g.displace(0, 0, centre, [](const Vector3& d) {
        // Flattened facets: bumps plus a few sharp ridges; the underside sinks into the ground.
        const float ridge = std::abs(std::sin(5.0f * d.x + 3.0f * d.z)) * 6.0f;
        // The offset can reach about -12.7 - 6 - 8 = -26.7, well short of the smallest radius of
        // 50, so the surface cannot be pushed through the centre.
        return 10.0f * lumps(d, 0.7f) - ridge + (d.y < -0.3f ? -8.0f : 0.0f);
    });
    MeshRecipe r;
    r.name = "rock.mesh";
    r.wideIndices = true;
    r.parts.push_back(part("Rock", "World/Rock", g));
    return r;
}

// The scattered copies: the same shapes in a few hundred triangles (near the viewer) and a few
// dozen (farther out), with the same materials and tints, so that thousands can be batched.
MeshRecipe ObjectBuilder::treeScatter() const { return lightTree("tree_scatter.mesh", 6, 3, 7, 4); }
MeshRecipe ObjectBuilder::treeFar() const { return lightTree("tree_far.mesh", 3, 1, 5, 3); }
MeshRecipe ObjectBuilder::pineScatter() const { return lightPine("pine_scatter.mesh", 6, 4, 8, true); }
MeshRecipe ObjectBuilder::pineFar() const { return lightPine("pine_far.mesh", 3, 2, 5, false); }
MeshRecipe ObjectBuilder::rockScatter() const { return lightRock("rock_scatter.mesh", 9, 6); }
MeshRecipe ObjectBuilder::rockFar() const { return lightRock("rock_far.mesh", 5, 3); }

MeshRecipe ObjectBuilder::lightTree(const char* name, int trunkSegments, int clumpCount, int segments, int rings) const
{
    Geometry trunk;
    trunk.uvScale = 1.0f / 120.0f;
    trunk.colour = ColourValue(0.85f, 0.8f, 0.75f);
    // No caps are needed: the foot is underground and the top, at 320, is inside the crown.
    trunk.addCylinder({0, -10, 0}, 330, 26.0f, 11.0f, trunkSegments, false, false);

    Geometry crown;
    crown.uvScale = 1.0f / 90.0f;
    // The largest clumps of the full tree; one clump alone grows to cover the others' room.
    const float clumps[3][5] = {{0, 370, 0, 135, 1.0f}, {-85, 310, 40, 95, 0.9f}, {90, 320, -30, 100, 0.95f}};
    float seed = 0.0f;
    // clumpCount must not exceed 3, the number of rows in the table.
    for (int k = 0; k < clumpCount; ++k) {
        const float* c = clumps[k];
        // A lone clump is enlarged and lowered by 14 units. It then spans about 210 to 502 in
        // height, close to the full crown's top of 513.
        const float grow = clumpCount == 1 ? 1.35f : 1.0f;
        crown.colour = ColourValue(0.85f * c[4], 0.95f * c[4], 0.8f * c[4]);
        const std::size_t v0 = crown.vertices.size(), i0 = crown.indices.size();
        const Vector3 centre(c[0], c[1] - (grow - 1.0f) * 40.0f, c[2]);
        crown.addEllipsoid(centre, Vector3(c[3], c[3] * 0.8f, c[3]) * grow, segments, rings);
        seed += 1.3f;
        crown.displace(v0, i0, centre, [&](const Vector3& d) { return c[3] * 0.1f * lumps(d, seed); });
    }

    MeshRecipe r;
    r.name = name;
    r.parts.push_back(part("Trunk", "World/Tree/Bark", trunk));
    r.parts.push_back(part("Crown", "World/Tree/Leaves", crown));
    return r;
}

MeshRecipe ObjectBuilder::lightPine(const char* name, int trunkSegments, int tierCount, int segments, bool undersides) const
{
    Geometry trunk;
    trunk.uvScale = 1.0f / 100.0f;
    trunk.colour = ColourValue(0.8f, 0.72f, 0.68f);
    trunk.addCylinder({0, -10, 0}, 400, 16.0f, 5.0f, trunkSegments, false, false);

    Geometry needles;
    needles.uvScale = 1.0f / 80.0f;
    // Four skirts as the full pine has, or two that span the same height.
    const float four[4][3] = {{80, 135, 190}, {175, 108, 165}, {265, 80, 145}, {350, 52, 160}};
    const float two[2][3] = {{80, 135, 270}, {250, 95, 260}};
    for (int k = 0; k < tierCount; ++k) {
        // Any count other than 4 reads the two-row table, so tierCount must be 4 or at most 2.
        // Both tables end at the same height: 350 + 160 and 250 + 260 are both 510.
        const float* t = tierCount == 4 ? four[k] : two[k];
        // The integer division spreads fewer tiers over the full pine's shades: two tiers get
        // steps 0 and 2, giving 0.82 and 0.94.
        const float shade = 0.82f + 0.06f * float(k * 4 / tierCount);
        needles.colour = ColourValue(0.8f * shade, 0.95f * shade, 0.85f * shade);
        needles.addCylinder({0, t[0], 0}, t[2], t[1], 0.0f, segments, false, false);
        if (!undersides)
            continue;
        const std::size_t v0 = needles.vertices.size(), i0 = needles.indices.size();
        needles.addCylinder({0, t[0], 0}, 25, t[1], 0.0f, segments, false, false);
        needles.flipSince(v0, i0);
    }

    MeshRecipe r;
    r.name = name;
    r.parts.push_back(part("Trunk", "World/Pine/Bark", trunk));
    r.parts.push_back(part("Needles", "World/Pine/Needles", needles));
    return r;
}

MeshRecipe ObjectBuilder::lightRock(const char* name, int segments, int rings) const
{
    Geometry g;
    g.uvScale = 1.0f / 70.0f;
    const Vector3 centre(0, 25, 0);
    g.addEllipsoid(centre, Vector3(75, 50, 58), segments, rings);
    // The same centre, radii and seed as in rock() keep the outline alike when one version
    // replaces the other.
    g.displace(0, 0, centre, [](const Vector3& d) {
        // The full rock's bumps without its fine ridges, which so few facets cannot show.
        return 10.0f * lumps(d, 0.7f) + (d.y < -0.3f ? -8.0f : 0.0f);
    });
    MeshRecipe r;
    r.name = name;
    r.parts.push_back(part("Rock", "World/Rock", g));
    return r;
}

MeshRecipe ObjectBuilder::house() const
{
    const float hx = 200, hz = 150, wallTop = 230, ridgeTop = 350;
    const ColourValue plaster(1.0f, 0.97f, 0.9f), timber(0.42f, 0.3f, 0.2f), stone(0.62f, 0.6f, 0.57f);
    const ColourValue glass(0.25f, 0.35f, 0.45f), door(0.5f, 0.33f, 0.2f), brick(0.75f, 0.45f, 0.38f);

    Geometry walls;
    walls.uvScale = 1.0f / 200.0f;
    walls.colour = plaster;
    walls.addBox({-hx, 0, -hz}, {hx, wallTop, hz});
    // Gable ends under the roof (the ridge runs along x).
    walls.addFlatPolygon({{hx, wallTop, hz}, {hx, wallTop, -hz}, {hx, ridgeTop, 0}});
    // The z order is mirrored against the other gable, so that both triangles run
    // counter-clockwise seen from outside and face outwards.
    walls.addFlatPolygon({{-hx, wallTop, -hz}, {-hx, wallTop, hz}, {-hx, ridgeTop, 0}});
    // Stone plinth, corner posts and a beam under the eaves.
    walls.colour = stone;
    // The plinth stands 4 units proud of the walls, which keeps its faces from coinciding with
    // theirs and flickering.
    walls.addBox({-hx - 4, -10, -hz - 4}, {hx + 4, 22, hz + 4});
    walls.colour = timber;
    for (float x : {-hx, hx})
        for (float z : {-hz, hz})
            walls.addBox({x - 8, 22, z - 8}, {x + 8, wallTop, z + 8});
    walls.addBox({-hx - 6, wallTop - 14, hz}, {hx + 6, wallTop, hz + 6});
    walls.addBox({-hx - 6, wallTop - 14, -hz - 6}, {hx + 6, wallTop, -hz});
    // Front (+z): door with frame and two windows; back and gable ends get windows too.
    walls.addBox({-44, 22, hz}, {44, 172, hz + 4});
    walls.colour = door;
    // The door begins where its frame ends, 2 units further out, and is 8 units smaller at the
    // sides and top, so the frame shows as a border.
    walls.addBox({-36, 22, hz + 4}, {36, 164, hz + 6});
    // A framed window on the wall surface at `centre`; `across` runs along the wall, `out` is the
    // wall's outward normal.
    auto window = [&](const Vector3& centre, const Vector3& across, const Vector3& out) {
        const Vector3 up(0, 1, 0);
        auto slab = [&](float halfWidth, float halfHeight, float depth) {
            const Vector3 a = centre - across * halfWidth - up * halfHeight;
            const Vector3 b = centre + across * halfWidth + up * halfHeight + out * depth;
            // addBox() is given the lower corner first, but `out` may point along a negative axis.
            // For a back window a.z is -150 and b.z is -154, so the corners are sorted per axis.
            walls.addBox(Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
                         Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)));
        };
        walls.colour = timber;
        slab(34, 36, 4);
        walls.colour = glass;
        // The glass reaches one unit further out than the timber, so it shows in front of it and
        // leaves an 8-unit frame around it.
        slab(26, 28, 5);
    };
    window({-125, 125, hz}, Vector3::UNIT_X, Vector3::UNIT_Z);
    window({125, 125, hz}, Vector3::UNIT_X, Vector3::UNIT_Z);
    window({-90, 125, -hz}, Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_Z);
    window({90, 125, -hz}, Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_Z);
    window({hx, 125, 0}, Vector3::UNIT_Z, Vector3::UNIT_X);
    window({-hx, 125, 0}, Vector3::UNIT_Z, Vector3::NEGATIVE_UNIT_X);
    // Brick chimney rising through the back slope.
    walls.colour = brick;
    walls.addBox({90, 250, -80}, {130, 395, -40});

    Geometry roof;
    roof.uvScale = 1.0f / 100.0f;
    roof.colour = ColourValue(1.0f, 1.0f, 1.0f);
    // The rise is 120 / 150 = 0.8 per unit. The 12 added to ridge and eave equals the slab
    // thickness, so the underside meets the gable edges exactly: at z = 150 it is 362 - 120 - 12 =
    // 230, the wall top.
    const float overhang = 28, slopeRise = (ridgeTop - wallTop) / hz;
    const Vector3 ridge(0, ridgeTop + 12, 0);
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 eave(0, ridgeTop - slopeRise * (hz + overhang) + 12, side * (hz + overhang));
        addRoofSlab(roof, hx + 22, ridge, eave, 12);
    }
    roof.colour = ColourValue(0.7f, 0.55f, 0.5f);
    roof.transform = placed({0, ridge.y - 2, 0}, Quaternion(Degree(90), Vector3::UNIT_Z));
    // Built upright and laid along x by the rotation, this cap covers the joint between the slabs
    // and extends 2 units past them at each end.
    roof.addCylinder({0, -hx - 24, 0}, 2 * hx + 48, 9, 9, 10, true, true);
    roof.transform = Matrix4::IDENTITY;

    MeshRecipe r;
    r.name = "house.mesh";
    r.parts.push_back(part("Walls", "World/House/Walls", walls));
    r.parts.push_back(part("Roof", "World/House/Roof", roof));
    return r;
}

MeshRecipe ObjectBuilder::crate() const
{
    // One texture repeat per face: the box is built on [0, 60]^3 and then centred.
    Geometry g;
    g.uvScale = 1.0f / 60.0f;
    // Texture coordinates follow the positions before this transform, 0 to 60 giving 0 to 1. A box
    // given directly as -30 to 30 would have the texture's edge in the middle of its faces.
    g.transform = placed({-30, 0, -30});
    g.addBox({0, 0, 0}, {60, 60, 60});
    MeshRecipe r;
    r.name = "crate.mesh";
    r.parts.push_back(part("Crate", "World/Crate", g));
    return r;
}

MeshRecipe ObjectBuilder::fence() const
{
    // A 200-unit section along x: three posts, two rails and pointed pickets in front of them.
    Geometry g;
    g.uvScale = 1.0f / 100.0f;
    const ColourValue post(0.75f, 0.68f, 0.6f), rail(0.85f, 0.8f, 0.72f), picket(1.0f, 0.97f, 0.9f);
    g.colour = post;
    for (float x : {-100.0f, 0.0f, 100.0f}) {
        g.addBox({x - 6, -10, -6}, {x + 6, 100, 6});
        g.transform = placed({x, 100, 0}, Quaternion(Degree(45), Vector3::UNIT_Y));
        // A four-sided cone is a pyramid, and the 45 degree turn lines its corners up with the
        // post's. The radius is the post's half diagonal, 6 * 1.414 = 8.49, rounded up.
        g.addCylinder(Vector3::ZERO, 8, 8.5f, 0.0f, 4, false, false);
        g.transform = Matrix4::IDENTITY;
    }
    g.colour = rail;
    // Layers stack towards -z without overlapping: posts end at -6, rails fill -6 to -11 and
    // pickets -11 to -16.
    for (float y : {28.0f, 68.0f})
        g.addBox({-106, y, -11}, {106, y + 10, -6});
    g.colour = picket;
    for (int i = 0; i < 10; ++i) {
        // Pickets sit at -90 to 90 in steps of 20, so sections set 200 apart continue the same
        // spacing.
        const float x = -90.0f + 20.0f * i;
        const float lo = x - 5, hi = x + 5, zFar = -16, zNear = -11;
        const Vector3 c[8] = {
            {lo, 0, zFar}, {hi, 0, zFar}, {hi, 82, zFar}, {lo, 82, zFar},
            {lo, 0, zNear}, {hi, 0, zNear}, {hi, 82, zNear}, {lo, 82, zNear},
        };
        g.addHexahedron(c);
        // Pointed top: two sloping faces and the two triangular ends.
        const Vector3 tipFar(x, 92, zFar), tipNear(x, 92, zNear);
        // Corners run counter-clockwise seen from outside on all four faces of the tip; swapping
        // two would turn a face inwards.
        g.addFlatPolygon({c[7], c[6], tipNear});
        g.addFlatPolygon({c[2], c[3], tipFar});
        g.addFlatPolygon({c[6], c[2], tipFar, tipNear});
        g.addFlatPolygon({c[3], c[7], tipNear, tipFar});
    }
    MeshRecipe r;
    r.name = "fence.mesh";
    r.parts.push_back(part("Fence", "World/Fence", g));
    return r;
}

MeshRecipe ObjectBuilder::lamppost() const
{
    Geometry metal;
    metal.uvScale = 1.0f / 60.0f;
    // The sections are stacked by hand: this one ends at 20, the next at 36, and the pole at 300,
    // inside the collar that starts at 296. Changing one height means moving those above it.
    metal.addCylinder({0, -10, 0}, 30, 20, 16, 16, false, true);
    metal.addCylinder({0, 20, 0}, 16, 12, 7, 16, false, false);
    metal.addCylinder({0, 36, 0}, 264, 6, 4.5f, 12, false, false);
    metal.addCylinder({0, 296, 0}, 8, 10, 10, 12, true, true);
    // Lantern: four corner bars, a base plate, a roof cone and a finial.
    for (float x : {-15.0f, 13.0f})
        for (float z : {-15.0f, 13.0f})
            metal.addBox({x, 304, z}, {x + 2, 350, z + 2});
    metal.addBox({-17, 302, -17}, {17, 306, 17});
    metal.transform = placed({0, 350, 0}, Quaternion(Degree(45), Vector3::UNIT_Y));
    // The base is capped because the roof overhangs the lantern and is seen from below. Radius 26
    // gives a square of half width 18.4, just beyond the base plate's 17.
    metal.addCylinder(Vector3::ZERO, 22, 26, 4, 4, true, false);
    metal.transform = Matrix4::IDENTITY;
    metal.addEllipsoid({0, 375, 0}, {4, 4, 4}, 10, 6);

    Geometry glass;
    glass.uvScale = 1.0f / 40.0f;
    // The glass fits between the plate's top at 306 and the roof at 350, and its sides run through
    // the middle of the corner bars.
    glass.addBox({-14, 306, -14}, {14, 350, 14});

    MeshRecipe r;
    r.name = "lamppost.mesh";
    r.parts.push_back(part("Post", "World/Lamppost/Metal", metal));
    r.parts.push_back(part("Glass", "World/Lamppost/Glass", glass));
    return r;
}

MeshRecipe ObjectBuilder::well() const
{
    Geometry stone;
    stone.uvScale = 1.0f / 60.0f;
    stone.addTube({0, -10, 0}, 85, 72, 56, 28);

    Geometry water;
    water.uvScale = 1.0f / 60.0f;
    // Slightly wider than the well's inner radius of 56, so the water's edge is buried in the
    // stone and no gap shows. Both use 28 segments, which keeps their corners aligned.
    water.addCylinder({0, 30, 0}, 5, 56.5f, 56.5f, 28, false, true);

    Geometry wood;
    wood.uvScale = 1.0f / 80.0f;
    wood.colour = ColourValue(0.8f, 0.7f, 0.6f);
    // The posts span 58 to 70 from the axis, within the stone ring's 56 to 72, and start at 60,
    // below its rim at 75, so they look set into it.
    for (float x : {-64.0f, 64.0f})
        wood.addBox({x - 6, 60, -6}, {x + 6, 242, 6});
    // Winch beam with a crank, and a bucket hanging on its rope.
    wood.transform = placed({0, 170, 0}, Quaternion(Degree(90), Vector3::UNIT_Z));
    // After the turn the beam runs from x = -76 to 76; the crank box starts at that end.
    wood.addCylinder({0, -76, 0}, 152, 5, 5, 10, true, true);
    wood.transform = Matrix4::IDENTITY;
    wood.addBox({76, 150, -2}, {80, 172, 2});
    wood.colour = ColourValue(0.85f, 0.8f, 0.7f);
    // The rope runs from the bucket's rim at 115 up to the beam's axis at 170, so its open ends
    // are hidden.
    wood.addCylinder({0, 115, 0}, 55, 1.2f, 1.2f, 6, false, false);
    wood.colour = ColourValue(0.6f, 0.5f, 0.4f);
    wood.addCylinder({0, 90, 0}, 25, 11, 13, 14, true, true);
    // Small gabled roof over the posts (ridge along x).
    wood.colour = ColourValue(0.72f, 0.55f, 0.45f);
    // At the ridge the slabs' underside is at 244, just above the post tops at 242; moving the
    // roof means adjusting the posts too.
    for (float side : {-1.0f, 1.0f})
        addRoofSlab(wood, 88, {0, 250, 0}, {0, 195, side * 72}, 6);

    MeshRecipe r;
    r.name = "well.mesh";
    r.parts.push_back(part("Stone", "World/Well/Stone", stone));
    r.parts.push_back(part("Water", "World/Well/Water", water));
    r.parts.push_back(part("Wood", "World/Well/Wood", wood));
    return r;
}
