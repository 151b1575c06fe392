/*
 * Computes a page's heights, normals, border skirts and bounds from samples and a layout, without
 * touching an engine buffer. A grid vertex number is first turned into a map column and row; build
 * then runs over the grid, takes the bounds, and adds four runs of n skirt vertices whose depths
 * come from comparing the two grids along each border. Vertices off the map are recorded as folds
 * with a new x and z. The same helpers can be called singly to rewrite a part of a page.
 */
#include "PageShape.h"

#include <algorithm>

// The samples are held by reference and must outlive the shape. unit is the distance between
// neighbouring samples: a ramiePixel of 1000 over a ramie of 50 gives unit 20 and half 500.
PageShape::PageShape(const Layout& layout, const PageSamples& samples)
    : layout(layout), samples(samples), n(MyPlane::segmentsOf(layout.ramie, layout.level) + 1),
      half(layout.ramiePixel / 2), unit(static_cast<float>(layout.ramiePixel) / static_cast<float>(layout.ramie))
{
}

bool PageShape::onMap(int i) const
{
    const float x = static_cast<float>(layout.posX) + MyPlane::offsetOf(layout.ramie, layout.level, n - 1 - i % n);
    const float z = static_cast<float>(layout.posY) + MyPlane::offsetOf(layout.ramie, layout.level, i / n);
    return x >= 0 && z >= 0 && x <= static_cast<float>(samples.columns() - 1) && z <= static_cast<float>(samples.rows() - 1);
}

void PageShape::foldOntoMap(float* pos, int column, int row) const
{
    const int c = std::min(std::max(column, 0), samples.columns() - 1), r = std::min(std::max(row, 0), samples.rows() - 1);
    // Places are relative to the page's centre: with posX -10, unit 20 and half 500, column 0
    // lands at 10 * 20 - 500 = -300.
    pos[0] = static_cast<float>(c - layout.posX) * unit - static_cast<float>(half);
    pos[2] = static_cast<float>(r - layout.posY) * unit - static_cast<float>(half);
    pos[1] = sample(c, r);
}

Ogre::Vector3 PageShape::normalAt(int column, int row) const
{
    const int columns = samples.columns(), rows = samples.rows();
    column = std::min(std::max(column, 0), columns - 1);
    row = std::min(std::max(row, 0), rows - 1);
    // At an edge one neighbour is the sample itself, so the divisor below shrinks from two steps
    // to one; a map one sample wide has no step and gets slope 0.
    const int cl = std::max(column - 1, 0), ch = std::min(column + 1, columns - 1);
    const int rl = std::max(row - 1, 0), rh = std::min(row + 1, rows - 1);
    const float dx = ch > cl ? (sample(ch, row) - sample(cl, row)) / ((ch - cl) * unit) : 0.0f;
    const float dz = rh > rl ? (sample(column, rh) - sample(column, rl)) / ((rh - rl) * unit) : 0.0f;
    // Heights 10 and 30 on either side at unit 20 give dx = 20 / 40 = 0.5, so the normal leans to
    // -x, about (-0.45, 0.89, 0).
    return Ogre::Vector3(-dx, 1.0f, -dz).normalisedCopy();
}

float PageShape::skirtDepth(int border) const
{
    const MyPlane::Level level = layout.level, other = layout.across[border];
    if (other == level)
        return 0;
    const int ramie = layout.ramie;
    // The border's line of samples: rows run along +x, columns along +z.
    const int startColumn = border == 2 ? layout.posX + ramie : layout.posX;
    // Borders 0 and 1 are the low-z and high-z edges, 2 and 3 the high-x and low-x ones.
    const int startRow = border == 1 ? layout.posY + ramie : layout.posY;
    const int dc = border < 2 ? 1 : 0, dr = border < 2 ? 0 : 1;
    // Height of `grid`'s line along the border, `t` samples from its low end.
    auto line = [&](MyPlane::Level grid, Ogre::Real t) {
        const int segments = MyPlane::segmentsOf(ramie, grid);
        // At the far end t equals ramie and the division gives segments, one past the last
        // stretch, so k is held at segments - 1.
        const int k = std::min(static_cast<int>(t * segments / ramie), segments - 1);
        const Ogre::Real t0 = MyPlane::offsetOf(ramie, grid, k), t1 = MyPlane::offsetOf(ramie, grid, k + 1);
        const int s0 = MyPlane::sampleOf(ramie, grid, k), s1 = MyPlane::sampleOf(ramie, grid, k + 1);
        const float h0 = sample(startColumn + s0 * dc, startRow + s0 * dr);
        const float h1 = sample(startColumn + s1 * dc, startRow + s1 * dr);
        return h0 + (h1 - h0) * (t - t0) / (t1 - t0);
    };
    // Both lines are straight between their vertices, so the slit is deepest at a vertex of one.
    float slit = 0;
    for (const MyPlane::Level grid : {level, other})
        for (int k = 0; k <= MyPlane::segmentsOf(ramie, grid); ++k) {
            const Ogre::Real t = MyPlane::offsetOf(ramie, grid, k);
            // Starting from 0, only places where this page's line is higher count: 12 against 9
            // makes a slit of 3 and, with the margin, a depth of 8.
            slit = std::max(slit, line(level, t) - line(other, t));
        }
    // A margin below the slit also covers the rounding cracks where the two lines touch.
    const float margin = 5.0f;
    return slit + margin;
}

void PageShape::gridBounds(float& minHeight, float& maxHeight) const
{
    // Both start at 0, so the range includes height 0 even when the ground lies wholly above or
    // below it.
    float maxHei = 0;
    float minHei = 0;
    const int gridCount = n * n;
    for (int i = 0; i < gridCount; ++i) {
        const float h = sample(columnOf(i), rowOf(i));
        maxHei = std::max(maxHei, h);
        minHei = std::min(minHei, h);
    }
    if (layout.level != MyPlane::FULL && layout.level != MyPlane::COARSE) {
        for (int row = std::max(layout.posY, 0); row <= layout.posY + layout.ramie && row < samples.rows(); ++row) {
            for (int column = std::max(layout.posX, 0); column <= layout.posX + layout.ramie && column < samples.columns();
                 ++column) {
                const float h = sample(column, row);
                maxHei = std::max(maxHei, h);
                minHei = std::min(minHei, h);
            }
        }
    }
    // Gives flat ground at 0 a box with some height.
    if (maxHei == 0 && minHei == 0)
        maxHei = 2;
    minHeight = minHei;
    maxHeight = maxHei;
}

PageShape::Mesh PageShape::build() const
{
    Mesh mesh;
    const size_t gridCount = static_cast<size_t>(n) * static_cast<size_t>(n);
    const size_t skirtCount = layout.skirts ? 4 * static_cast<size_t>(n) : 0;
    mesh.heights.resize(gridCount + skirtCount);
    mesh.normals.resize(3 * (gridCount + skirtCount));
    // Writes one vertex, grid or skirt. Only x and z are kept from the fold, because a skirt's
    // height differs from that of the ground above it.
    auto put = [&](size_t v, int column, int row, bool inside, float height) {
        if (!inside) {
            float pos[3];
            foldOntoMap(pos, column, row);
            mesh.folds.push_back({v, pos[0], pos[2]});
        }
        mesh.heights[v] = height;
        const Ogre::Vector3 normal = normalAt(column, row);
        mesh.normals[3 * v] = normal.x;
        mesh.normals[3 * v + 1] = normal.y;
        mesh.normals[3 * v + 2] = normal.z;
    };
    for (size_t i = 0; i < gridCount; ++i) {
        const int column = columnOf(int(i)), row = rowOf(int(i));
        const bool inside = onMap(int(i));
        const int c = std::min(std::max(column, 0), samples.columns() - 1), r = std::min(std::max(row, 0), samples.rows() - 1);
        put(i, column, row, inside, inside ? sample(column, row) : sample(c, r));
    }
    // The bounds of the ground come first; the skirts can then only lower minHeight.
    gridBounds(mesh.minHeight, mesh.maxHeight);
    if (skirtCount > 0) {
        float depth[4];
        // Each depth walks a whole border, so it is worked out once per border and not once per
        // vertex.
        for (int e = 0; e < 4; ++e)
            depth[e] = skirtDepth(e);
        for (size_t k = 0; k < skirtCount; ++k) {
            const int source = MyPlane::skirtSourceOf(n, static_cast<int>(k));
            const int column = columnOf(source), row = rowOf(source);
            // Skirt vertices come in runs of n per border: with n = 5, k = 11 belongs to border 2.
            const float bottom = sample(column, row) - depth[k / static_cast<size_t>(n)];
            put(gridCount + k, column, row, onMap(source), bottom);
            mesh.skirtLow = std::min(mesh.skirtLow, bottom);
        }
        mesh.minHeight = std::min(mesh.minHeight, mesh.skirtLow);
    }
    return mesh;
}
