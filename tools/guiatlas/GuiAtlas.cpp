// Writes the GUI's binary media into the folder given as the only argument:
//   ui_skin.png      256x256 skin atlas (the map below is what media/gui/ui_skins.xml samples)
//   ui_pointers.png  64x32 mouse pointers: "arrow" at x 0, "hand" at x 32
//   ui_loading.png   1024x768 load-screen picture with the program's title
//
// ui_skin.png map:
//   y 0..7    8x8 solid blocks, block i at x = 8i; skins sample its inner 4x4 ("8i+2 2 4 4")
//   y 16..31  16x16 glyphs at x = 16k: 0 arrow left, 1 right, 2 up, 3 down, 4 close cross,
//             5 tick, 6 arrow down (light)
//   y 32..47  16x16 check boxes at x = 16k: 0 normal, 1 highlighted, 2 pushed, 3 disabled;
//             x 64: colour-picker marker ring
//   y 64..79  hue strip, 256 wide: red, magenta, blue, cyan, green, yellow, red
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

Rgba rgb(float r, float g, float b, float a = 1) { return Rgba{r, g, b, a}; }

// Block colours, by index (x = 8 * index).
const std::vector<Rgba>& palette()
{
    static const std::vector<Rgba> colours = {
        rgb(1, 1, 1),             //  0 white
        rgb(0, 0, 0, 0),          //  1 transparent
        rgb(0.29f, 0.32f, 0.37f), //  2 dark border
        rgb(0.90f, 0.91f, 0.93f), //  3 panel fill
        rgb(0.95f, 0.96f, 0.97f), //  4 window client
        rgb(0.85f, 0.87f, 0.90f), //  5 button normal
        rgb(0.78f, 0.86f, 0.96f), //  6 button highlighted
        rgb(0.62f, 0.75f, 0.92f), //  7 button pushed
        rgb(0.90f, 0.90f, 0.91f), //  8 button disabled
        rgb(0.24f, 0.47f, 0.80f), //  9 selected
        rgb(0.32f, 0.55f, 0.87f), // 10 selected highlighted
        rgb(1, 1, 1),             // 11 edit background
        rgb(0.20f, 0.36f, 0.60f), // 12 caption bar
        rgb(0.86f, 0.91f, 0.99f), // 13 hovered line
        rgb(0.82f, 0.84f, 0.87f), // 14 scroll track
        rgb(0.62f, 0.66f, 0.72f), // 15 thumb normal
        rgb(0.50f, 0.57f, 0.66f), // 16 thumb highlighted
        rgb(0.38f, 0.47f, 0.60f), // 17 thumb pushed
        rgb(0.80f, 0.82f, 0.86f), // 18 tab normal
        rgb(0.95f, 0.96f, 0.97f), // 19 tab selected (= client)
        rgb(0.93f, 0.94f, 0.95f), // 20 menu bar
        rgb(0.68f, 0.71f, 0.76f), // 21 light border
        rgb(0.07f, 0.09f, 0.13f, 0.70f), // 22 translucent overlay behind status labels
        rgb(0.86f, 0.33f, 0.30f), // 23 close highlighted
        rgb(0.66f, 0.20f, 0.18f), // 24 close pushed
        rgb(0.30f, 0.55f, 0.90f), // 25 focus border
        rgb(0, 0, 0),             // 26 black
        rgb(0.15f, 0.28f, 0.48f), // 27 caption bottom line
    };
    return colours;
}

const Rgba kGlyph = rgb(0.22f, 0.25f, 0.30f);

void drawBlocks(Canvas& c)
{
    const auto& colours = palette();
    for (size_t i = 0; i < colours.size(); ++i)
        c.fill(static_cast<int>(8 * i), 0, 8, 8, colours[i]);
}

void triangle(Canvas& c, int cellX, int cellY, std::vector<float> pts, const Rgba& colour)
{
    for (size_t i = 0; i < pts.size(); i += 2) {
        pts[i] += cellX;
        pts[i + 1] += cellY;
    }
    c.shape(cellX, cellY, 16, 16, [&](float x, float y) { return sdf::polygon(x, y, pts); }, colour);
}

void drawGlyphs(Canvas& c)
{
    const int y = 16;
    triangle(c, 0, y, {10.5f, 4, 10.5f, 12, 5, 8}, kGlyph);   // left
    triangle(c, 16, y, {5.5f, 4, 5.5f, 12, 11, 8}, kGlyph);   // right
    triangle(c, 32, y, {4, 10.5f, 12, 10.5f, 8, 5}, kGlyph);  // up
    triangle(c, 48, y, {4, 5.5f, 12, 5.5f, 8, 11}, kGlyph);   // down
    c.shape(64, y, 16, 16, [](float px, float py) {
        const float x = px - 64, yy = py - 16;
        return std::min(sdf::segment(x, yy, 4.5f, 4.5f, 11.5f, 11.5f),
                        sdf::segment(x, yy, 11.5f, 4.5f, 4.5f, 11.5f)) - 1.1f;
    }, rgb(1, 1, 1));
    c.shape(80, y, 16, 16, [](float px, float py) {
        const float x = px - 80, yy = py - 16;
        return std::min(sdf::segment(x, yy, 3.5f, 8.5f, 6.5f, 11.5f),
                        sdf::segment(x, yy, 6.5f, 11.5f, 12.5f, 4.5f)) - 1.2f;
    }, rgb(0.12f, 0.32f, 0.62f));
    triangle(c, 96, y, {4, 5.5f, 12, 5.5f, 8, 11}, rgb(1, 1, 1)); // down, light
}

void drawCheckBoxes(Canvas& c)
{
    struct Look { Rgba border, fill; };
    const Look looks[4] = {
        {rgb(0.42f, 0.46f, 0.52f), rgb(1, 1, 1)},
        {rgb(0.30f, 0.55f, 0.90f), rgb(0.92f, 0.95f, 1.0f)},
        {rgb(0.20f, 0.40f, 0.75f), rgb(0.76f, 0.85f, 0.97f)},
        {rgb(0.70f, 0.72f, 0.75f), rgb(0.92f, 0.92f, 0.93f)},
    };
    for (int k = 0; k < 4; ++k) {
        const float cx = 16 * k + 8.0f, cy = 40.0f;
        c.shape(16 * k, 32, 16, 16, [=](float x, float y) { return sdf::roundedBox(x, y, cx, cy, 7, 7, 2.5f); },
                looks[k].border);
        c.shape(16 * k, 32, 16, 16, [=](float x, float y) { return sdf::roundedBox(x, y, cx, cy, 5.8f, 5.8f, 1.6f); },
                looks[k].fill);
    }
    // Colour-picker marker: a dark ring with a light inner ring, clear in the middle.
    c.shape(64, 32, 16, 16, [](float x, float y) { return std::fabs(sdf::circle(x, y, 72, 40, 5.5f)) - 1.6f; },
            rgb(0.05f, 0.05f, 0.05f));
    c.shape(64, 32, 16, 16, [](float x, float y) { return std::fabs(sdf::circle(x, y, 72, 40, 5.5f)) - 0.6f; },
            rgb(1, 1, 1));
}

// Hue at t in [0, 1): red -> magenta -> blue -> cyan -> green -> yellow -> red, the order of the
// colour panel's strip.
Rgba hue(float t)
{
    static const float keys[7][3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const float s = t * 6;
    const int k = std::min(5, static_cast<int>(s));
    const float f = s - k;
    return rgb(keys[k][0] + f * (keys[k + 1][0] - keys[k][0]), keys[k][1] + f * (keys[k + 1][1] - keys[k][1]),
               keys[k][2] + f * (keys[k + 1][2] - keys[k][2]));
}

void drawHueStrip(Canvas& c)
{
    for (int x = 0; x < 256; ++x)
        c.fill(x, 64, 1, 16, hue((x + 0.5f) / 256));
}

void writeAtlas(const std::string& folder)
{
    Canvas c(256, 256);
    drawBlocks(c);
    drawGlyphs(c);
    drawCheckBoxes(c);
    drawHueStrip(c);
    c.savePng(folder + "/ui_skin.png");
}

// Fills inside, dark outline around: both from one distance function.
void outlined(Canvas& c, int x0, const std::function<float(float, float)>& d)
{
    c.shape(x0, 0, 32, 32, [&](float x, float y) { return d(x, y) - 1.0f; }, rgb(0.05f, 0.05f, 0.07f));
    c.shape(x0, 0, 32, 32, d, rgb(1, 1, 1));
}

void writePointers(const std::string& folder)
{
    Canvas c(64, 32);
    // Arrow, tip at (1, 1).
    const std::vector<float> arrow = {1.5f, 1.5f, 1.5f, 19, 6, 14.8f, 9, 21.5f, 11.8f, 20.3f, 8.9f, 13.6f, 15, 13.6f};
    outlined(c, 0, [&](float x, float y) { return sdf::polygon(x, y, arrow) + 0.3f; });
    // Hand with the index finger up, tip near (13, 2).
    outlined(c, 32, [](float px, float py) {
        const float x = px - 32, y = py;
        float d = sdf::segment(x, y, 13, 5, 13, 16) - 2.6f;                     // index finger
        d = std::min(d, sdf::segment(x, y, 17.4f, 12.5f, 17.4f, 17) - 2.4f);    // middle finger
        d = std::min(d, sdf::segment(x, y, 21.4f, 13.5f, 21.4f, 18) - 2.3f);    // ring finger
        d = std::min(d, sdf::segment(x, y, 25, 15, 25, 19) - 2.1f);             // little finger
        d = std::min(d, sdf::roundedBox(x, y, 19, 22.5f, 7.8f, 6.5f, 3.5f));     // palm
        d = std::min(d, sdf::segment(x, y, 10.6f, 21, 7, 16.5f) - 2.4f);        // thumb
        return d;
    });
    c.savePng(folder + "/ui_pointers.png");
}

// Stroke letters on a 4 x 6 grid (y down); each letter is a list of polylines.
using Stroke = std::vector<float>;
std::vector<Stroke> letter(char ch)
{
    switch (ch) {
    case 'A': return {{0, 6, 2, 0, 4, 6}, {1, 4, 3, 4}};
    case 'D': return {{0, 0, 0, 6, 3, 6, 4, 5, 4, 1, 3, 0, 0, 0}};
    case 'E': return {{4, 0, 0, 0, 0, 6, 4, 6}, {0, 3, 3, 3}};
    case 'G': return {{4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5, 4, 3, 2.2f, 3}};
    case 'I': return {{2, 0, 2, 6}, {1, 0, 3, 0}, {1, 6, 3, 6}};
    case 'L': return {{0, 0, 0, 6, 4, 6}};
    case 'N': return {{0, 6, 0, 0, 4, 6, 4, 0}};
    case 'O': return {{1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0}};
    case 'R': return {{0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3}, {2, 3, 4, 6}};
    case 'T': return {{0, 0, 4, 0}, {2, 0, 2, 6}};
    case 'W': return {{0, 0, 1, 6, 2, 2.5f, 3, 6, 4, 0}};
    case '.': return {{2, 6, 2, 6}};
    default: return {};
    }
}

struct Segment { float ax, ay, bx, by; };

// Lays out text in segments: unit = grid step in pixels, (x, y) = top left.
std::vector<Segment> layoutText(const std::string& text, float x, float y, float unit)
{
    std::vector<Segment> out;
    float pen = x;
    for (char ch : text) {
        for (const Stroke& s : letter(ch)) {
            if (s.size() == 4 && s[0] == s[2] && s[1] == s[3]) {
                out.push_back({pen + s[0] * unit, y + s[1] * unit, pen + s[0] * unit, y + s[1] * unit});
                continue;
            }
            for (size_t i = 2; i + 1 < s.size(); i += 2)
                out.push_back({pen + s[i - 2] * unit, y + s[i - 1] * unit, pen + s[i] * unit, y + s[i + 1] * unit});
        }
        pen += (ch == '.' ? 2.5f : 6.0f) * unit;
    }
    return out;
}

float textWidth(const std::string& text, float unit)
{
    float w = 0;
    for (char ch : text)
        w += (ch == '.' ? 2.5f : 6.0f) * unit;
    return w - 2 * unit; // no gap after the last letter
}

void drawText(Canvas& c, const std::string& text, float centreX, float top, float unit, float halfStroke,
              const Rgba& colour, const Rgba& shadow, float shadowOffset)
{
    const float left = centreX - textWidth(text, unit) / 2;
    const int bx = static_cast<int>(left - halfStroke - 2), by = static_cast<int>(top - halfStroke - 2);
    const int bw = static_cast<int>(textWidth(text, unit) + 2 * unit + 2 * halfStroke + 4 + shadowOffset);
    const int bh = static_cast<int>(6 * unit + 2 * halfStroke + 4 + shadowOffset);
    for (int pass = 0; pass < 2; ++pass) {
        const float off = pass == 0 ? shadowOffset : 0;
        const auto segs = layoutText(text, left + off, top + off, unit);
        c.shape(bx, by, bw, bh, [&](float x, float y) {
            float d = 1e30f;
            for (const Segment& s : segs)
                d = std::min(d, sdf::segment(x, y, s.ax, s.ay, s.bx, s.by));
            return d - halfStroke;
        }, pass == 0 ? shadow : colour);
    }
}

Rgba mix(const Rgba& a, const Rgba& b, float t)
{
    return rgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

void writeLoadScreen(const std::string& folder)
{
    const int w = 1024, h = 768;
    Canvas c(w, h);
    const float horizon = 500;
    const Rgba skyTop = rgb(0.07f, 0.12f, 0.27f), skyLow = rgb(0.95f, 0.64f, 0.40f);
    for (int y = 0; y < h; ++y) {
        const float t = std::pow(std::clamp(y / horizon, 0.0f, 1.0f), 1.6f);
        c.fill(0, y, w, 1, mix(skyTop, skyLow, t));
    }
    // Sun with a soft glow.
    for (int y = 250; y < 620; ++y)
        for (int x = 560; x < 960; ++x) {
            const float d = std::hypot(x + 0.5f - 760, y + 0.5f - 455);
            c.blend(x, y, rgb(1.0f, 0.86f, 0.62f), 0.45f * std::exp(-std::max(0.0f, d - 55) / 40));
            c.blend(x, y, rgb(1.0f, 0.93f, 0.78f), std::clamp(55.5f - d, 0.0f, 1.0f));
        }
    // Three ranges of rolling hills, far to near.
    struct Range { float base, a1, f1, a2, f2, phase; Rgba colour; };
    const Range ranges[3] = {
        {470, 28, 0.0061f, 11, 0.021f, 0.4f, rgb(0.33f, 0.37f, 0.50f)},
        {540, 34, 0.0043f, 14, 0.017f, 2.1f, rgb(0.19f, 0.33f, 0.27f)},
        {620, 40, 0.0032f, 12, 0.013f, 4.0f, rgb(0.10f, 0.21f, 0.15f)},
    };
    for (const Range& r : ranges)
        for (int x = 0; x < w; ++x) {
            const float fx = x + 0.5f;
            const float top = r.base - r.a1 * std::sin(fx * r.f1 + r.phase) - r.a2 * std::sin(fx * r.f2 + 1.7f * r.phase);
            for (int y = static_cast<int>(top) - 1; y < h; ++y) {
                const float shade = std::clamp((y - top) / 260.0f, 0.0f, 1.0f);
                c.blend(x, y, mix(r.colour, rgb(0.03f, 0.07f, 0.05f), shade * 0.6f),
                        std::clamp(y + 0.5f - top + 0.5f, 0.0f, 1.0f));
            }
        }
    drawText(c, "WORLD EDITOR", w / 2.0f, 170, 13, 5.5f, rgb(0.98f, 0.97f, 0.93f), rgb(0.02f, 0.03f, 0.08f, 0.45f), 5);
    // A thin rule under the title.
    c.shape(0, 290, w, 12, [](float x, float y) { return sdf::segment(x, y, 300, 296, 724, 296) - 1.2f; },
            rgb(0.98f, 0.97f, 0.93f, 0.8f));
    drawText(c, "LOADING...", w / 2.0f, 680, 5, 2.2f, rgb(0.92f, 0.95f, 0.90f), rgb(0, 0, 0, 0.4f), 2);
    c.savePng(folder + "/ui_loading.png");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        writeAtlas(argv[1]);
        writePointers(argv[1]);
        writeLoadScreen(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "guiatlas: %s\n", e.what());
        return 1;
    }
    return 0;
}
