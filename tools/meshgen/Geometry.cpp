/*
 * Builds triangle lists from simple solids. Each shape method works in local coordinates and sends
 * its corners through addVertex, which applies the current transform, colour and bone, then joins
 * the returned indices with addTriangle. Triangles run counter-clockwise seen from outside, and
 * shapes only append, so a caller can note the sizes of vertices and indices beforehand and later
 * hand that tail to flipSince or smoothNormals. Positions are stored already transformed, so
 * bounds and radius read them as they are.
 */
#include "Geometry.h"

#include <OgreAxisAlignedBox.h>
#include <OgreMath.h>

#include <cmath>
#include <map>
#include <tuple>

using Ogre::Vector2;
using Ogre::Vector3;

// Transform, colour and bone are read at the moment of the call, so changing them later affects
// only vertices still to come. The uv is stored untouched. The returned index is what addTriangle
// expects.
std::uint32_t Geometry::addVertex(const Vector3& position, const Vector3& normal, const Vector2& uv)
{
    GeneratedVertex v;
    v.position = transform * position;
    v.normal = transformNormal(normal);
    v.uv = uv;
    v.colour = colour;
    v.bone = bone;
    vertices.push_back(v);
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void Geometry::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// Normals need the inverse transpose, or a non-uniform scale would tilt them off the surface: with
// z scaled by 0.5, (0, 0.6, 0.8) becomes (0, 0.6, 1.6) before normalising. The linear part of the
// transform must be invertible.
Vector3 Geometry::transformNormal(const Vector3& normal) const
{
    Ogre::Matrix3 linear = transform.linear();
    Vector3 n = linear.Inverse().Transpose() * normal;
    return n.normalisedCopy();
}

void Geometry::addFlatPolygon(const std::vector<Vector3>& corners)
{
    // Newell's normal, then texture axes: ground-like faces use x/z, upright faces run u along
    // the horizontal and v downwards so that textures stand upright.
    Vector3 normal = Vector3::ZERO;
    // Each edge adds its share and the modulo closes the loop back to the first corner. A unit
    // square in x/y, counter-clockwise from +z, sums to (0, 0, 2): the front direction, with twice
    // the area as length.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vector3& a = corners[i];
        const Vector3& b = corners[(i + 1) % corners.size()];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    normal.normalise();
    Vector3 uAxis, vAxis;
    // The corners are still local here, so the choice of axes and the uvs ignore the transform.
    // 0.7 puts the switch at a slope of about 45 degrees.
    if (std::abs(normal.y) > 0.7f) {
        uAxis = Vector3::UNIT_X;
        // Reversing v for faces that look down keeps the texture from being mirrored when seen
        // from the front.
        vAxis = normal.y > 0 ? Vector3::UNIT_Z : Vector3::NEGATIVE_UNIT_Z;
    } else {
        // The cross product cannot vanish here because steep normals took the other branch. For a
        // +z face u becomes +x and v becomes -y.
        uAxis = Vector3::UNIT_Y.crossProduct(normal).normalisedCopy();
        vAxis = normal.crossProduct(uAxis).normalisedCopy() * -1.0f;
    }
    std::uint32_t first = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        std::uint32_t index = addVertex(corners[i], normal,
                                        Vector2(corners[i].dotProduct(uAxis), corners[i].dotProduct(vAxis)) * uvScale);
        if (i == 0)
            first = index;
    }
    // Fans out from the first corner, so a quad gives (0,1,2) and (0,2,3); this covers the outline
    // only if it is convex. Writing i + 1 < size avoids an unsigned wrap for an empty list.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        addTriangle(first, first + static_cast<std::uint32_t>(i), first + static_cast<std::uint32_t>(i + 1));
}

void Geometry::addBox(const Vector3& lo, const Vector3& hi)
{
    // lo must lie below hi on each axis; swapping a single axis would mirror the box and turn its
    // faces inwards.
    const Vector3 c[8] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
    };
    addHexahedron(c);
}

// Each face lists its corners counter-clockwise from outside, which gives addFlatPolygon an
// outward normal. Corners are not shared between faces, so a solid has 24 vertices and 36 indices
// and keeps hard edges.
void Geometry::addHexahedron(const Vector3 (&c)[8])
{
    addFlatPolygon({c[4], c[5], c[6], c[7]}); // +z
    addFlatPolygon({c[1], c[0], c[3], c[2]}); // -z
    addFlatPolygon({c[5], c[1], c[2], c[6]}); // +x
    addFlatPolygon({c[0], c[4], c[7], c[3]}); // -x
    addFlatPolygon({c[7], c[6], c[2], c[3]}); // +y
    addFlatPolygon({c[0], c[1], c[5], c[4]}); // -y
}

void Geometry::addCylinder(const Vector3& base, float height, float r0, float r1, int segments, bool capBottom,
                           bool capTop)
{
    // Height must not be zero. A cone narrowing from 10 to 5 over a height of 10 has slope 0.5, so
    // its normals lean upwards.
    const float slope = (r0 - r1) / height; // radial normal component per unit of height
    // A whole number of repeats makes the texture meet itself at the seam: radius 17.5 with
    // uvScale 1/40 gives 2.75, rounded to 3.
    const float uRepeats = std::max(1.0f, std::round(Ogre::Math::TWO_PI * std::max(r0, r1) * uvScale));
    // One extra vertex per ring: the first and last share a position but need u = 0 and u =
    // uRepeats.
    const std::uint32_t ring = static_cast<std::uint32_t>(segments + 1);
    const std::uint32_t first = static_cast<std::uint32_t>(vertices.size());
    for (int level = 0; level < 2; ++level) {
        const float r = level == 0 ? r0 : r1;
        const float y = level == 0 ? 0.0f : height;
        for (int s = 0; s <= segments; ++s) {
            const float a = Ogre::Math::TWO_PI * s / segments;
            // The negative sine makes the angle run counter-clockwise seen from above, which the
            // winding below depends on.
            const Vector3 radial(std::cos(a), 0.0f, -std::sin(a));
            Vector3 normal = radial + Vector3(0.0f, slope, 0.0f);
            normal.normalise();
            addVertex(base + radial * r + Vector3(0.0f, y, 0.0f), normal,
                      Vector2(uRepeats * s / segments, (height - y) * uvScale));
        }
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        // t sits directly above b, one whole ring further on: with 12 segments, b = 0 pairs with t
        // = 13.
        const std::uint32_t b = first + s, t = first + ring + s;
        // A zero radius collapses one ring to a point: keep only the triangle that is not flat.
        if (r1 <= 0.0f)
            addTriangle(b, b + 1, t);
        else if (r0 <= 0.0f)
            addTriangle(b, t + 1, t);
        else {
            addTriangle(b, b + 1, t + 1);
            addTriangle(b, t + 1, t);
        }
    }
    // Caps get their own vertices because their normals differ from the wall's. The centre comes
    // first, then the rim from centre + 1 on.
    auto cap = [&](float y, float r, bool up) {
        const Vector3 normal = up ? Vector3::UNIT_Y : Vector3::NEGATIVE_UNIT_Y;
        const std::uint32_t centre = addVertex(base + Vector3(0.0f, y, 0.0f), normal, Vector2(0.5f, 0.5f));
        for (int s = 0; s <= segments; ++s) {
            const float a = Ogre::Math::TWO_PI * s / segments;
            const Vector3 offset(std::cos(a) * r, 0.0f, -std::sin(a) * r);
            addVertex(base + Vector3(0.0f, y, 0.0f) + offset, normal,
                      Vector2(0.5f + offset.x * uvScale, 0.5f + offset.z * uvScale));
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // The rim runs counter-clockwise from above, so the bottom cap swaps two indices to
            // face down.
            if (up)
                addTriangle(centre, centre + 1 + s, centre + 2 + s);
            else
                addTriangle(centre, centre + 2 + s, centre + 1 + s);
        }
    };
    if (capBottom && r0 > 0.0f)
        cap(0.0f, r0, false);
    if (capTop && r1 > 0.0f)
        cap(height, r1, true);
}

void Geometry::addTube(const Vector3& base, float height, float outer, float inner, int segments)
{
    addCylinder(base, height, outer, outer, segments, false, false);
    // The inner wall is the same band seen from inside: reversed winding, normals pointing in.
    const std::size_t firstVertex = vertices.size(), firstIndex = indices.size();
    addCylinder(base, height, inner, inner, segments, false, false);
    flipSince(firstVertex, firstIndex);
    // The rim needs fresh vertices with upward normals. Each step adds an outer and then an inner
    // one, so outer points sit at even offsets from first and inner ones at odd offsets.
    const std::uint32_t first = static_cast<std::uint32_t>(vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = Ogre::Math::TWO_PI * s / segments;
        const Vector3 radial(std::cos(a), 0.0f, -std::sin(a));
        for (float r : {outer, inner}) {
            const Vector3 p = base + radial * r + Vector3(0.0f, height, 0.0f);
            addVertex(p, Vector3::UNIT_Y, Vector2(p.x, p.z) * uvScale);
        }
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        const std::uint32_t o = first + 2 * s, i = o + 1;
        addTriangle(o, o + 2, i);
        addTriangle(i, o + 2, i + 2);
    }
}

void Geometry::addEllipsoid(const Vector3& centre, const Vector3& radii, int segments, int rings)
{
    const float uRepeats =
        std::max(1.0f, std::round(Ogre::Math::TWO_PI * std::max(radii.x, radii.z) * uvScale));
    // Half the circumference in y, again rounded to whole repeats.
    const float vRepeats = std::max(1.0f, std::round(Ogre::Math::PI * radii.y * uvScale));
    const std::uint32_t first = static_cast<std::uint32_t>(vertices.size());
    const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r <= rings; ++r) {
        // Row 0 is the top pole and the last row the bottom one. Each pole is a full row of
        // vertices in one place, differing only in u.
        const float polar = Ogre::Math::PI * r / rings;
        const float y = std::cos(polar), ringRadius = std::sin(polar);
        for (int s = 0; s <= segments; ++s) {
            const float a = Ogre::Math::TWO_PI * s / segments;
            const Vector3 unit(std::cos(a) * ringRadius, y, -std::sin(a) * ringRadius);
            // Dividing by the radii gives the direction of the ellipsoid's surface normal, which
            // differs from the direction to the centre unless all radii are equal. No radius may
            // be zero.
            const Vector3 normal(unit.x / radii.x, unit.y / radii.y, unit.z / radii.z);
            addVertex(centre + unit * radii, normal.normalisedCopy(),
                      Vector2(uRepeats * s / segments, vRepeats * r / rings));
        }
    }
    // Each grid cell is split in two, but cells touching a pole have one edge of no length, so the
    // flat triangle there is skipped. With 12 segments and 8 rings that leaves 168 triangles.
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = first + r * row + s, b = a + row;
            if (r != 0)
                addTriangle(a, b, a + 1);
            if (r + 1 != static_cast<std::uint32_t>(rings))
                addTriangle(a + 1, b, b + 1);
        }
    }
}

// firstIndex must be the start of a triangle, and the triangles after it should use only vertices
// from firstVertex on, or winding and normals would disagree.
void Geometry::flipSince(std::size_t firstVertex, std::size_t firstIndex)
{
    for (std::size_t i = firstVertex; i < vertices.size(); ++i)
        vertices[i].normal = -vertices[i].normal;
    for (std::size_t i = firstIndex; i + 2 < indices.size(); i += 3)
        std::swap(indices[i + 1], indices[i + 2]);
}

void Geometry::smoothNormals(std::size_t firstVertex, std::size_t firstIndex)
{
    using Key = std::tuple<long, long, long>;
    // Positions are matched after rounding to a thousandth, since seam vertices computed at angle
    // 0 and at a full turn can differ in their last bits.
    auto keyOf = [](const Vector3& p) {
        return Key(std::lround(p.x * 1000.0f), std::lround(p.y * 1000.0f), std::lround(p.z * 1000.0f));
    };
    std::map<Key, Vector3> sums;
    // First pass: each triangle adds its unnormalised normal to its three corner positions, so
    // large faces weigh more than small ones.
    for (std::size_t i = firstIndex; i + 2 < indices.size(); i += 3) {
        const Vector3& a = vertices[indices[i]].position;
        const Vector3& b = vertices[indices[i + 1]].position;
        const Vector3& c = vertices[indices[i + 2]].position;
        const Vector3 faceNormal = (b - a).crossProduct(c - a); // length = twice the area
        for (int k = 0; k < 3; ++k) {
            // Vector3's default constructor leaves it uninitialised: insert an explicit zero.
            auto slot = sums.emplace(keyOf(vertices[indices[i + k]].position), Vector3::ZERO).first;
            slot->second += faceNormal;
        }
    }
    // Second pass: vertices at the same position get the same normal. Those that no triangle in
    // the range touches, or whose sum cancels to zero, keep the normal they had.
    for (std::size_t i = firstVertex; i < vertices.size(); ++i) {
        auto found = sums.find(keyOf(vertices[i].position));
        if (found != sums.end() && found->second.squaredLength() > 0.0f)
            vertices[i].normal = found->second.normalisedCopy();
    }
}

Ogre::AxisAlignedBox Geometry::bounds() const
{
    // The box starts out null, and stays so when there are no vertices.
    Ogre::AxisAlignedBox box;
    for (const GeneratedVertex& v : vertices)
        box.merge(v.position);
    return box;
}

// Measured from the origin, not from the centre of the box, so a small shape far away has a large
// radius. Comparing squared lengths leaves a single square root at the end.
float Geometry::radius() const
{
    float largest = 0.0f;
    for (const GeneratedVertex& v : vertices)
        largest = std::max(largest, v.position.squaredLength());
    return std::sqrt(largest);
}
