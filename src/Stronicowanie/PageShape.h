#pragma once

#include "MyPlane.h"
#include "PageSamples.h"

#include <OgreVector.h>

#include <vector>

// The heights side of a page's mesh, worked out from heightmap samples alone: for the page whose
// low corner is sample (posX, posY), on grid `level` with the grids `across` its borders, where
// each grid and skirt vertex lies, its normal, the skirts' depths and the bounds. The page's
// own refresh (on the live map, in the frame) and the page builder's thread (on a copy of the
// page's samples) both go through it, so both give the same floats.
class PageShape {
public:
    struct Layout {
        int posX = 0, posY = 0;
        int ramie = 0;
        int ramiePixel = 0;
        MyPlane::Level level = MyPlane::COARSE;
        MyPlane::Borders across{{MyPlane::COARSE, MyPlane::COARSE, MyPlane::COARSE, MyPlane::COARSE}};
        bool skirts = false;
        bool sameMesh(const Layout& o) const { return level == o.level && skirts == o.skirts; }
        bool operator==(const Layout& o) const
        {
            return posX == o.posX && posY == o.posY && ramie == o.ramie && ramiePixel == o.ramiePixel &&
                   level == o.level && across == o.across && skirts == o.skirts;
        }
        bool operator!=(const Layout& o) const { return !(*this == o); }
    };

    // A whole mesh's heights: one height and normal a vertex (the grid, then the skirts), the
    // vertices beyond the map's edge with their places on it, and the bounds.
    struct Mesh {
        struct Fold {
            size_t vertex;
            float x, z;
        };
        std::vector<float> heights;
        std::vector<float> normals;
        std::vector<Fold> folds;
        float minHeight = 0, maxHeight = 0;
        float skirtLow = 0;
    };

    PageShape(const Layout& layout, const PageSamples& samples);

    // Vertices a side of the grid.
    int vertices() const { return n; }
    // The sample grid vertex i carries (columns count towards -x from the page's high-x edge).
    int columnOf(int i) const { return layout.posX + MyPlane::sampleOf(layout.ramie, layout.level, n - 1 - i % n); }
    int rowOf(int i) const { return layout.posY + MyPlane::sampleOf(layout.ramie, layout.level, i / n); }
    float sample(int column, int row) const { return samples.at(column, row); }
    // Whether grid vertex i lies on the map (by its place: a coarse grid's vertices lie between samples).
    bool onMap(int i) const;
    // A vertex beyond the map's edge lies on the edge, at the height of the nearest sample: its
    // triangles there have no area, so the page ends where the map does.
    void foldOntoMap(float* pos, int column, int row) const;
    // The heightmap's normal at a sample: central differences over its neighbours (one-sided at
    // the map's edges), so pages on both sides of a border give their shared vertices the same
    // normal. Columns follow +x, rows +z.
    Ogre::Vector3 normalAt(int column, int row) const;
    // How far the skirt on `border` (skirt order) hangs below it: 0 on a border to a page of the
    // same grid; on a border to another grid, down to the lowest point of the slit between the
    // two grids' lines along it (where this page's line is the higher; the neighbour's skirt
    // closes the rest), and a margin further.
    float skirtDepth(int border) const;
    // The bounds of the grid's heights: every grid vertex and, on a grid that skips samples,
    // every sample of the page's square; 0..2 for flat ground at 0.
    void gridBounds(float& minHeight, float& maxHeight) const;

    // Every vertex of the mesh.
    Mesh build() const;

private:
    Layout layout;
    const PageSamples& samples;
    int n;
    int half;
    float unit;
};
