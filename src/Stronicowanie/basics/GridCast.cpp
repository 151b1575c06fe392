#include "GridCast.h"

#include "CellWalk.h"
#include "MeshInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

double magnitude(const Ogre::Vector3& v) { return std::abs(v.x) + std::abs(v.y) + std::abs(v.z); }

} // namespace

GridCast::Outcome GridCast::cast(const Ogre::Ray& ray, const Ogre::Entity* entity, const Ogre::AxisAlignedBox& box,
                                 bool found, Ogre::Real& closest, bool orEqual)
{
    const Ogre::MeshPtr& mesh = entity->getMesh();
    const Ogre::Node* node = entity->getParentNode();
    if (!node || !mesh || mesh->getNumSubMeshes() != 1 || !box.isFinite())
        return NOT_A_GRID;
    const Ogre::SubMesh* sub = mesh->getSubMesh(0);
    const Ogre::VertexData* data = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;
    const Ogre::IndexData* indexData = sub->indexData;
    if (!data || !indexData || !indexData->indexBuffer || sub->operationType != Ogre::RenderOperation::OT_TRIANGLE_LIST)
        return NOT_A_GRID;
    // Either a bare n x n grid, or the grid followed by its skirts: 4 n skirt vertices and
    // 4 (n - 1) segments of two triangles, as MyPlane lays them out.
    size_t n = static_cast<size_t>(std::lround(std::sqrt(static_cast<double>(data->vertexCount))));
    bool skirts = false;
    if (n * n != data->vertexCount) {
        n = static_cast<size_t>(std::lround(std::sqrt(static_cast<double>(data->vertexCount) + 4))) - 2;
        skirts = true;
    }
    const size_t cells = n - 1;
    if (n < 2 || n * n + (skirts ? 4 * n : 0) != data->vertexCount ||
        indexData->indexCount != cells * cells * 6 + (skirts ? 4 * cells * 6 : 0))
        return NOT_A_GRID;
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    if (!element || element->getType() != Ogre::VET_FLOAT3)
        return NOT_A_GRID;

    // The part of the ray inside the box, widened a little: every hit point lies in a triangle
    // and so in the box, give or take the engine test's rounding.
    const Ogre::Vector3& o = ray.getOrigin();
    const Ogre::Vector3& d = ray.getDirection();
    const double length = d.length();
    if (length == 0)
        return MISS;
    const Ogre::Vector3& lo = box.getMinimum();
    const Ogre::Vector3& hi = box.getMaximum();
    const double boxMargin = 0.5 + 1e-5 * (magnitude(lo) + magnitude(hi) + magnitude(o));
    double t0 = 0, t1 = std::numeric_limits<double>::max();
    for (int a = 0; a < 3; ++a)
        if (!CellWalk::span(o[a], d[a], lo[a] - boxMargin, hi[a] + boxMargin, t0, t1))
            return MISS;
    if (found && t0 > closest)
        return MISS;

    Ogre::HardwareVertexBufferSharedPtr vertexBuffer = data->vertexBufferBinding->getBuffer(element->getSource());
    const size_t stride = vertexBuffer->getVertexSize();
    const MeshInfo::Placement placement(node->_getDerivedPosition(), node->_getDerivedOrientation(),
                                        node->_getDerivedScale());
    Ogre::HardwareBufferLockGuard vertexLock(vertexBuffer.get(), Ogre::HardwareBuffer::HBL_READ_ONLY);
    const unsigned char* vertices =
        static_cast<const unsigned char*>(vertexLock.pData) + data->vertexStart * stride + element->getOffset();
    auto vertex = [&](size_t k) {
        float p[3];
        std::memcpy(p, vertices + k * stride, sizeof(p));
        return placement.apply(p);
    };

    // The grid's corners tell how its columns and rows lie on the ground: one along x and the
    // other along z, either way round; anything else is left to the caller.
    const Ogre::Vector3 corner = vertex(0), rowEnd = vertex(cells), columnEnd = vertex(cells * n);
    const double cx = (rowEnd.x - corner.x) / cells, cz = (rowEnd.z - corner.z) / cells;
    const double rx = (columnEnd.x - corner.x) / cells, rz = (columnEnd.z - corner.z) / cells;
    bool columnsAlongX;
    if (cx != 0 && rz != 0 && std::abs(cz) <= 1e-6 * std::abs(cx) && std::abs(rx) <= 1e-6 * std::abs(rz))
        columnsAlongX = true;
    else if (cz != 0 && rx != 0 && std::abs(cx) <= 1e-6 * std::abs(cz) && std::abs(rz) <= 1e-6 * std::abs(rx))
        columnsAlongX = false;
    else
        return NOT_A_GRID;
    const double columnSize = columnsAlongX ? cx : cz, rowSize = columnsAlongX ? rz : rx;
    const double columnOrigin = columnsAlongX ? corner.x : corner.z, rowOrigin = columnsAlongX ? corner.z : corner.x;
    const double oc = columnsAlongX ? o.x : o.z, dc = columnsAlongX ? d.x : d.z;
    const double orow = columnsAlongX ? o.z : o.x, drow = columnsAlongX ? d.z : d.x;

    // Margin in cells: far above the rounding of the engine's test and of this walk.
    const double cellSize = std::min(std::abs(columnSize), std::abs(rowSize));
    const double margin = 0.02 + 1e-5 * (magnitude(lo) + magnitude(hi) + magnitude(o) + t1 * length) / cellSize;

    Ogre::HardwareIndexBufferSharedPtr indexBuffer = indexData->indexBuffer;
    Ogre::HardwareBufferLockGuard indexLock(indexBuffer.get(), Ogre::HardwareBuffer::HBL_READ_ONLY);
    const bool wide = indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
    const Ogre::uint16* indices16 = static_cast<const Ogre::uint16*>(indexLock.pData) + indexData->indexStart;
    const Ogre::uint32* indices32 = static_cast<const Ogre::uint32*>(indexLock.pData) + indexData->indexStart;

    bool improved = false;
    bool grid = true;
    Ogre::Real best = closest;
    double limit = found ? std::min(t1, static_cast<double>(best)) : t1;
    // Corner (dc, dr) of cell (c, r) must lie at its place on the ground: the grid is regular.
    const double toColumn = 1 / columnSize, toRow = 1 / rowSize, slack = margin / 2;
    auto misplaced = [&](const Ogre::Vector3& p, int c, int r) {
        const double u = ((columnsAlongX ? p.x : p.z) - columnOrigin) * toColumn - c;
        const double v = ((columnsAlongX ? p.z : p.x) - rowOrigin) * toRow - r;
        return std::abs(u) > slack || std::abs(v) > slack;
    };
    // The two triangles at index `at`, which must stand on the four vertices `ids` (placed at
    // `p`); false when an index names another vertex.
    auto testQuad = [&](const size_t (&ids)[4], const Ogre::Vector3 (&p)[4], size_t at) {
        const Ogre::Vector3* v[6];
        for (int i = 0; i < 6; ++i) {
            const size_t k = wide ? indices32[at + i] : indices16[at + i];
            int q = 0;
            while (q < 4 && ids[q] != k)
                ++q;
            if (q == 4)
                return false;
            v[i] = &p[q];
        }
        for (int t = 0; t < 6; t += 3) {
            // Front faces only, as every cast.
            const std::pair<bool, Ogre::Real> hit = Ogre::Math::intersects(ray, *v[t], *v[t + 1], *v[t + 2], true, false);
            if (hit.first && (!found || hit.second < best || (orEqual && hit.second == best))) {
                found = true;
                best = hit.second;
                improved = true;
                limit = std::min(limit, static_cast<double>(best));
            }
        }
        return true;
    };
    const int last = static_cast<int>(cells) - 1;
    CellWalk::walk((oc - columnOrigin) * toColumn, dc * toColumn, (orow - rowOrigin) * toRow, drow * toRow, t0, t1,
                   margin, 0, last, 0, last, limit, [&](int c, int r, double ta, double tb) {
                       if (!grid)
                           return;
                       // The cell's four corners, each placed once.
                       const size_t first = static_cast<size_t>(r) * n + static_cast<size_t>(c);
                       const size_t corner[4] = {first, first + 1, first + n, first + n + 1};
                       Ogre::Vector3 p[4];
                       for (int q = 0; q < 4; ++q) {
                           p[q] = vertex(corner[q]);
                           if (misplaced(p[q], c + (q & 1), r + (q >> 1))) {
                               grid = false;
                               return;
                           }
                       }
                       const double ya = o.y + ta * d.y, yb = o.y + tb * d.y;
                       const double rayLow = std::min(ya, yb), rayHigh = std::max(ya, yb);
                       const double low = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
                       const double high = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
                       // Far above the rounding of the hit point's height, steep cells included.
                       const double yMargin =
                           0.05 + 1e-4 * (high - low) +
                           1e-5 * (std::abs(low) + std::abs(high) + std::abs(rayLow) + std::abs(rayHigh));
                       if (rayHigh < low - yMargin || rayLow > high + yMargin)
                           return;

                       // The cell's two triangles, which must stand on its own corners.
                       const size_t at = (static_cast<size_t>(r) * cells + static_cast<size_t>(c)) * 6;
                       if (!testQuad(corner, p, at))
                           grid = false;
                   });
    if (!grid)
        return NOT_A_GRID;

    // The skirts hang below the four border lines, each segment's two triangles on the border
    // vertices and the skirt vertices beneath them. The ray meets them only where its ground track
    // crosses a border line, so only the segments within the margin of such a crossing are tested.
    if (skirts) {
        const double uo = (oc - columnOrigin) * toColumn, du = dc * toColumn;
        const double vo = (orow - rowOrigin) * toRow, dv = drow * toRow;
        const size_t gridCount = n * n, gridIndices = cells * cells * 6;
        // Border e: 0 the first row, 1 the last row, 2 the first column, 3 the last column.
        for (int e = 0; e < 4 && grid; ++e) {
            const bool alongRow = e < 2;
            const double line = (e == 1 || e == 3) ? static_cast<double>(cells) : 0.0;
            // Where the track lies within the margin of the border line.
            double ta = t0, tb = t1;
            if (!CellWalk::span(alongRow ? vo : uo, alongRow ? dv : du, line - margin, line + margin, ta, tb))
                continue;
            if (ta > limit)
                continue;
            // The part of the border the track passes along meanwhile, widened by the margin.
            const double a0 = alongRow ? uo : vo, da = alongRow ? du : dv;
            const double sa = da == 0 ? a0 : a0 + ta * da, sb = da == 0 ? a0 : a0 + tb * da;
            const int first = std::max(0, CellWalk::cell(std::min(sa, sb) - margin, 0, last));
            const int lastSegment = std::min(last, CellWalk::cell(std::max(sa, sb) + margin, 0, last));
            for (int k = first; k <= lastSegment && grid; ++k) {
                // Border vertex `at` of border e, and where it lies in the grid.
                auto source = [&](int at, int& c, int& r) {
                    c = alongRow ? at : (e == 2 ? 0 : last + 1);
                    r = alongRow ? (e == 0 ? 0 : last + 1) : at;
                    return static_cast<size_t>(r) * n + static_cast<size_t>(c);
                };
                int pc, pr, qc, qr;
                const size_t skirt = gridCount + static_cast<size_t>(e) * n + static_cast<size_t>(k);
                const size_t segment[4] = {source(k, pc, pr), source(k + 1, qc, qr), skirt, skirt + 1};
                const int columns[4] = {pc, qc, pc, qc}, rows[4] = {pr, qr, pr, qr};
                Ogre::Vector3 p[4];
                for (int q = 0; q < 4; ++q) {
                    p[q] = vertex(segment[q]);
                    // A skirt vertex stands below its border vertex.
                    if (misplaced(p[q], columns[q], rows[q])) {
                        grid = false;
                        break;
                    }
                }
                if (!grid)
                    break;
                const size_t at = gridIndices + (static_cast<size_t>(e) * cells + static_cast<size_t>(k)) * 6;
                if (!testQuad(segment, p, at))
                    grid = false;
            }
        }
        if (!grid)
            return NOT_A_GRID;
    }
    if (!improved)
        return MISS;
    closest = best;
    return HIT;
}
