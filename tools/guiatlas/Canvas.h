#pragma once

#include <functional>
#include <string>
#include <vector>

// Straight-alpha RGBA colour with float channels in [0, 1].
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// A float RGBA picture drawn from solid rectangles and signed-distance shapes, written as an
// 8-bit RGBA PNG. Everything is computed, nothing is read from disk, so the output is the same
// on every run.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Replaces the pixels of the rectangle (no blending).
    void fill(int x, int y, int w, int h, const Rgba& colour);
    // Composites colour over the pixel with the given coverage in [0, 1].
    void blend(int x, int y, const Rgba& colour, float coverage);
    Rgba get(int x, int y) const;
    void set(int x, int y, const Rgba& colour);

    // Draws a shape given by its signed distance in pixels (negative inside), sampled at pixel
    // centres with a one-pixel antialiased edge, inside the clip rectangle only.
    void shape(int x, int y, int w, int h, const std::function<float(float, float)>& distance,
               const Rgba& colour);

    // Writes the picture as an 8-bit RGBA PNG; throws std::runtime_error on failure.
    void savePng(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// Signed-distance helpers (pixel units).
namespace sdf {
float segment(float px, float py, float ax, float ay, float bx, float by);
float circle(float px, float py, float cx, float cy, float radius);
float roundedBox(float px, float py, float cx, float cy, float halfW, float halfH, float radius);
// Polygon given as x0, y0, x1, y1, ... (closed); negative inside.
float polygon(float px, float py, const std::vector<float>& points);
} // namespace sdf
