/*
 * Draws a circle of line segments that follows the drawn terrain. Each placement turns a heightmap
 * sample and radius into world units, gathers the page triangles near the circle into a square
 * grid, looks up heights for the centre and for points along the circle, and rewrites one line
 * object from the points that hit ground. The lookup reads what the last gathering left, so
 * gathering has to come first. Hiding switches the object off but keeps the last centre and
 * points.
 */
#include "BrushFootprint.h"

#include "Stronicowanie.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>

namespace Ogre {

namespace {

const char* const MATERIAL = "BrushFootprint";
// Longest ring segment in world units, so the ring follows the ground between its points.
const Real SEGMENT = 10;
// Below a radius of about 38 units the 24 points stand closer than SEGMENT, which keeps a small
// ring round; above about 573 units the 360 points stand farther apart than SEGMENT.
const int MIN_POINTS = 24;
const int MAX_POINTS = 360;
const int BINS = 24;

// Unlit vertex colours. A line lying on the ground loses about half its pixels to the ground's own
// depth (depth bias acts on polygons only), so the ring is drawn after the world without a depth
// test: always whole, also where a hill stands in front of it.
void makeMaterial()
{
    if (MaterialManager::getSingleton().resourceExists(MATERIAL, ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME))
        return;
    MaterialPtr material =
        MaterialManager::getSingleton().create(MATERIAL, ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
    Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setVertexColourTracking(TVC_DIFFUSE);
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    // Overrides the scene's fog, which would otherwise fade the ring's colour with distance.
    pass->setFog(true, FOG_NONE);
}

} // namespace

BrushFootprint::BrushFootprint(SceneManager* scene, SceneNode* kafle, Stronicowanie* ground, const String& name)
    : scene(scene), ground(ground), ringNode(nullptr), ring(nullptr), centrePoint(Vector3::ZERO), binX0(0), binZ0(0),
      binSize(1), binCount(BINS)
{
    makeMaterial();
    ring = scene->createManualObject(name);
    ring->setQueryFlags(0);
    ring->setCastShadows(false);
    ring->setDynamic(true);
    ring->setVisible(false);
    ring->setRenderQueueGroup(RENDER_QUEUE_8);
    ringNode = kafle->createChildSceneNode(name + "Node");
    ringNode->attachObject(ring);
}

BrushFootprint::~BrushFootprint()
{
    // The ring leaves its node before either is destroyed. The parent node and the scene manager
    // are both used here, so they must outlive this object.
    ringNode->detachAllObjects();
    ringNode->getParentSceneNode()->removeAndDestroyChild(ringNode);
    scene->destroyManualObject(ring);
}

Vector3 BrushFootprint::sampleCentre(long column, long row) const
{
    const Real step = Real(ground->planeWeight / ground->planeElements);
    return Vector3(Real(column - ground->getTerrainPtr()->getWidth() / 2) * step, 0,
                   Real(row - ground->getTerrainPtr()->getHeight() / 2) * step);
}

Real BrushFootprint::ringRadius(long r) const
{
    const Real step = Real(ground->planeWeight / ground->planeElements);
    // One sample alone would give radius 0 and no visible ring; 0.4 of a step stays short of the
    // neighbouring samples.
    return r > 0 ? Real(r) * step : step * 0.4f;
}

// Replaces the triangles and bins with those for one ring. A triangle is stored once and its index
// goes into each grid cell its bounding rectangle touches, so heightAt searches a single cell.
void BrushFootprint::collectTriangles(Real cx, Real cz, Real radius)
{
    triangles.clear();
    // The extra unit on each side keeps ring points inside the grid. For cx = 0 and radius 20 it
    // starts at -21 with cells of 42 / 24 = 1.75, and x = 20 falls in cell 23, the last.
    binX0 = cx - radius - 1;
    binZ0 = cz - radius - 1;
    binSize = (2 * radius + 2) / Real(binCount);
    bins.resize(std::size_t(binCount * binCount));
    for (auto& bin : bins)
        bin.clear();
    const Real inner = std::max(Real(0), radius - 1), outer = radius + 1;

    for (Strona* page : ground->lista) {
        if (!page->p0 || !page->p0->getParentSceneNode())
            continue;
        const AxisAlignedBox& box = page->p0->getWorldBoundingBox(true);
        if (box.isNull() || box.getMaximum().x < binX0 || box.getMinimum().x > cx + outer ||
            box.getMaximum().z < binZ0 || box.getMinimum().z > cz + outer)
            continue;
        const SceneNode* node = page->p0->getParentSceneNode();
        size_t vertexCount = 0, indexCount = 0;
        Vector3* vertices = nullptr;
        uint32* indices = nullptr;
        // The node's derived transform brings the vertices into world space, where the ring is
        // computed. Both arrays are freed below, once the page's triangles are copied.
        getMeshInformation(page->p0->getMesh(), vertexCount, vertices, indexCount, indices, node->_getDerivedPosition(),
                           node->_getDerivedOrientation(), node->_getDerivedScale());
        for (size_t i = 0; i + 2 < indexCount; i += 3) {
            const Vector3& a = vertices[indices[i]];
            const Vector3& b = vertices[indices[i + 1]];
            const Vector3& c = vertices[indices[i + 2]];
            const Real x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
            const Real z0 = std::min({a.z, b.z, c.z}), z1 = std::max({a.z, b.z, c.z});
            // Only triangles the ring can cross: not wholly outside its outer circle, nor wholly
            // inside its inner one unless they hold the centre.
            const Real nx = std::max(x0, std::min(cx, x1)) - cx, nz = std::max(z0, std::min(cz, z1)) - cz;
            // nx and nz lead to the nearest point of the triangle's bounding rectangle. For outer
            // = 21, a rectangle whose nearest corner is 15 away in both x and z is dropped: 225 +
            // 225 exceeds 441.
            if (nx * nx + nz * nz > outer * outer)
                continue;
            const Real fx = std::max(std::abs(x0 - cx), std::abs(x1 - cx)), fz = std::max(std::abs(z0 - cz), std::abs(z1 - cz));
            const bool holdsCentre = nx == 0 && nz == 0;
            // fx and fz lead to the farthest corner, so a distance below inner puts the whole
            // triangle inside the ring. Those over the centre stay because place also asks for the
            // height there.
            if (fx * fx + fz * fz < inner * inner && !holdsCentre)
                continue;
            const unsigned index = unsigned(triangles.size());
            triangles.push_back({a, b, c});
            const int i0 = std::max(0, int((x0 - binX0) / binSize)), i1 = std::min(binCount - 1, int((x1 - binX0) / binSize));
            const int j0 = std::max(0, int((z0 - binZ0) / binSize)), j1 = std::min(binCount - 1, int((z1 - binZ0) / binSize));
            for (int j = j0; j <= j1; ++j)
                for (int k = i0; k <= i1; ++k)
                    bins[std::size_t(j * binCount + k)].push_back(index);
        }
        delete[] vertices;
        delete[] indices;
    }
}

bool BrushFootprint::heightAt(Real x, Real z, Real& y) const
{
    const int i = int((x - binX0) / binSize), j = int((z - binZ0) / binSize);
    if (i < 0 || j < 0 || i >= binCount || j >= binCount)
        return false;
    bool found = false;
    for (unsigned index : bins[std::size_t(j * binCount + i)]) {
        const Triangle& t = triangles[index];
        // Barycentric coordinates of (x, z) in the triangle seen from above.
        const Real d = (t.b.z - t.c.z) * (t.a.x - t.c.x) + (t.c.x - t.b.x) * (t.a.z - t.c.z);
        if (std::abs(d) < 1e-6f)
            continue; // an upright triangle: a downward ray passes along it
        // For a = (0, 10, 0), b = (10, 20, 0), c = (0, 30, 10) and the point x = 2, z = 3, d is
        // 100, u 0.5, v 0.2 and w 0.3, so the height is 5 + 4 + 9 = 18.
        const Real u = ((t.b.z - t.c.z) * (x - t.c.x) + (t.c.x - t.b.x) * (z - t.c.z)) / d;
        const Real v = ((t.c.z - t.a.z) * (x - t.c.x) + (t.a.x - t.c.x) * (z - t.c.z)) / d;
        const Real w = 1 - u - v;
        // The small negative limit accepts points on a shared edge, which rounding could otherwise
        // put outside both triangles.
        const Real eps = -1e-5f;
        if (u < eps || v < eps || w < eps)
            continue;
        // The highest surface is the one a ray from above meets first.
        const Real h = u * t.a.y + v * t.b.y + w * t.c.y;
        if (!found || h > y)
            y = h;
        found = true;
    }
    return found;
}

void BrushFootprint::place(long column, long row, long r, const ColourValue& colour)
{
    const Vector3 centre = sampleCentre(column, row);
    const Real radius = ringRadius(r);
    collectTriangles(centre.x, centre.z, radius);
    centrePoint = centre;
    if (!heightAt(centre.x, centre.z, centrePoint.y))
        centrePoint.y = Real(ground->getTerrainPtr()->getPixel(column, row));

    const int n = std::min(MAX_POINTS, std::max(MIN_POINTS, int(std::ceil(Math::TWO_PI * radius / SEGMENT))));
    onGround.clear();
    // Points that miss the ground are not in onGround, so slot maps a position on the circle to
    // its vertex index, or -1 for a miss.
    std::vector<int> slot(std::size_t(n), -1);
    for (int k = 0; k < n; ++k) {
        const Real angle = Math::TWO_PI * Real(k) / Real(n);
        const Real x = centre.x + radius * std::cos(angle), z = centre.z + radius * std::sin(angle);
        Real y = 0;
        if (heightAt(x, z, y)) {
            slot[std::size_t(k)] = int(onGround.size());
            onGround.emplace_back(x, y, z);
        }
    }
    if (onGround.empty()) {
        hide();
        return;
    }

    // Line segments between neighbouring points that both lie on the ground.
    if (ring->getNumSections() == 0)
        ring->begin(MATERIAL, RenderOperation::OT_LINE_LIST, ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
    else
        ring->beginUpdate(0);
    for (const Vector3& p : onGround) {
        ring->position(p);
        ring->colour(colour);
    }
    bool anySegment = false;
    for (int k = 0; k < n; ++k) {
        // The remainder closes the ring by joining point n - 1 to point 0.
        const int a = slot[std::size_t(k)], b = slot[std::size_t((k + 1) % n)];
        if (a >= 0 && b >= 0) {
            ring->index(uint32(a));
            ring->index(uint32(b));
            anySegment = true;
        }
    }
    // Isolated points give no segment. The zero-length line from vertex 0 to itself keeps the
    // section indexed; a line list without indices would join the points in pairs, across gaps.
    if (!anySegment) {
        ring->index(0);
        ring->index(0);
    }
    ring->end();
    ring->setVisible(true);
}

void BrushFootprint::hide() { ring->setVisible(false); }

bool BrushFootprint::isVisible() const { return ring->getVisible(); }

} // namespace Ogre
