#pragma once

class Terrain;

// The height tools besides raise / lower: smooth and flatten. They work on the heightmap store
// over the same disc as the raise brush (radius r samples, weight w = (r - d) / r, zero in the
// outer tenth, the centre alone for r = 0) and keep every sample in the 16-bit range. Each
// sample moves towards its goal by w times the strength's share: strength / 50 (50 is a full
// step at the centre); a negative strength takes a quarter of that share of its size, a gentle
// stroke. Samples off the map are skipped. Nothing is redrawn here; the caller rebuilds the pages.
class HeightTools {
public:
    // Share of the way to the goal that a weight-1 sample goes for this strength (0 to 1).
    static float share(int strength);
    // Disc weight of the sample (dx, dy) from the centre, as the raise brush uses it.
    static float weight(long dx, long dy, long r);

    // Each disc sample moves towards the average of its (up to 8) neighbours on the map. All
    // averages are taken from the heights before the stroke, so the order of the writes does not
    // matter and a flat area stays flat.
    static void smooth(Terrain& terrain, long column, long row, long r, int strength);
    // Each disc sample moves towards `target`.
    static void flatten(Terrain& terrain, long column, long row, long r, int strength, short target);
};
