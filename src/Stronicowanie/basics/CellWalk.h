#pragma once

#include <algorithm>
#include <cmath>

// Visits the cells of a square grid that a ray's ground track passes within `margin` cells of,
// row by row in the order the ray meets the rows and, in a row, cell by cell in the order it
// meets them. The track is u(t) = u0 + t du (column), v(t) = v0 + t dv (row), for t in [t0, t1];
// cell (c, r) covers [c, c + 1] x [r, r + 1] and only cells of [cLo, cHi] x [rLo, rHi] are visited.
// visit(c, r, ta, tb) gets the part [ta, tb] of the track over the widened cell. Cells whose
// part starts beyond `limit` (read again before every cell, so the visitor may lower it) are
// skipped, and the walk ends at the first row that starts beyond it.
class CellWalk {
public:
    // The part of [t0, t1] where x0 + t dx lies in [lo, hi]; false when there is none.
    static bool span(double x0, double dx, double lo, double hi, double& t0, double& t1)
    {
        if (dx == 0)
            return x0 >= lo && x0 <= hi && t0 <= t1;
        double a = (lo - x0) / dx, b = (hi - x0) / dx;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    }

    // floor(x) as an int, kept within [lo - 1, hi + 1] so that far-away tracks cannot overflow.
    static int cell(double x, int lo, int hi)
    {
        return static_cast<int>(std::min(std::max(std::floor(x), lo - 1.0), hi + 1.0));
    }

    template <typename Visit>
    static void walk(double u0, double du, double v0, double dv, double t0, double t1, double margin, int cLo,
                     int cHi, int rLo, int rHi, const double& limit, Visit&& visit)
    {
        if (!(t0 <= t1) || cLo > cHi || rLo > rHi)
            return;
        const double va = dv == 0 ? v0 : v0 + t0 * dv, vb = dv == 0 ? v0 : v0 + t1 * dv;
        const int first = std::max(rLo, cell(std::min(va, vb) - margin, rLo, rHi));
        const int last = std::min(rHi, cell(std::max(va, vb) + margin, rLo, rHi));
        const int rowStep = dv < 0 ? -1 : 1;
        for (int n = 0; n <= last - first; ++n) {
            const int r = rowStep > 0 ? first + n : last - n;
            double ra = t0, rb = t1;
            if (!span(v0, dv, r - margin, r + 1 + margin, ra, rb))
                continue;
            if (ra > limit)
                return;
            const double ua = du == 0 ? u0 : u0 + ra * du, ub = du == 0 ? u0 : u0 + rb * du;
            const int cFirst = std::max(cLo, cell(std::min(ua, ub) - margin, cLo, cHi));
            const int cLast = std::min(cHi, cell(std::max(ua, ub) + margin, cLo, cHi));
            const int columnStep = du < 0 ? -1 : 1;
            for (int k = 0; k <= cLast - cFirst; ++k) {
                const int c = columnStep > 0 ? cFirst + k : cLast - k;
                double ta = ra, tb = rb;
                if (!span(u0, du, c - margin, c + 1 + margin, ta, tb))
                    continue;
                if (ta > limit)
                    break;
                visit(c, r, ta, tb);
            }
        }
    }
};
