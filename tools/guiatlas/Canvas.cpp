/*
 * Keeps a picture as one row-major array of float pixels and turns it into PNG bytes. Solid fills
 * overwrite pixels, while shapes ask a distance function about each pixel centre, convert the
 * answer to coverage and composite through blend. Drawing order therefore matters, as later calls
 * land on top of what the array already holds. Saving converts the floats to bytes, compresses
 * them with zlib and wraps the result in PNG chunks. The distance functions at the end hold no
 * state and can be combined by callers, for instance with std::min for a union.
 */
#include "Canvas.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

// Starts out transparent black. Widening width before the multiplication keeps the pixel count
// from overflowing int.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0})
{
}

void Canvas::fill(int x, int y, int w, int h, const Rgba& colour)
{
    // Clipped to the canvas, so x = -3 with w = 5 paints columns 0 and 1 only.
    for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width_, x + w); ++i)
            pixels_[static_cast<size_t>(j) * width_ + i] = colour;
}

// No range check here or in set: the caller must keep x and y inside the canvas.
Rgba Canvas::get(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

void Canvas::set(int x, int y, const Rgba& colour) { pixels_[static_cast<size_t>(y) * width_ + x] = colour; }

void Canvas::blend(int x, int y, const Rgba& colour, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0)
        return;
    Rgba& d = pixels_[static_cast<size_t>(y) * width_ + x];
    // Source-over with straight alpha. White at coverage 0.5 over opaque black gives sa = 0.5, oa
    // = 1 and grey 0.5.
    const float sa = colour.a * std::min(coverage, 1.0f);
    const float oa = sa + d.a * (1 - sa);
    // Both layers are empty, and the divisions below need a non-zero oa.
    if (oa <= 0) {
        d = Rgba{0, 0, 0, 0};
        return;
    }
    d.r = (colour.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (colour.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (colour.b * sa + d.b * d.a * (1 - sa)) / oa;
    // Alpha is stored last because the three lines above still need the old value.
    d.a = oa;
}

void Canvas::shape(int x, int y, int w, int h, const std::function<float(float, float)>& distance,
                   const Rgba& colour)
{
    for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) {
            const float d = distance(i + 0.5f, j + 0.5f);
            // The edge ramp is one pixel wide: distance -0.5 gives full coverage, 0 gives half and
            // 0.5 gives none.
            blend(i, j, colour, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
}

namespace {

// Appends length, type, data and checksum. The length counts data alone, whereas the CRC covers
// type and data; type must have at least four characters.
void putChunk(std::string& out, const char* type, const std::string& data)
{
    auto be32 = [&out](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<char>((v >> s) & 0xff));
    };
    be32(static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

} // namespace

void Canvas::savePng(const std::string& path) const
{
    // Raw scanlines, each led by filter type 0 (none).
    std::string raw;
    raw.reserve(static_cast<size_t>(height_) * (width_ * 4 + 1));
    for (int y = 0; y < height_; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = get(x, y);
            // Fully transparent texels keep black so neighbours do not bleed odd colours.
            const bool clear = toByte(p.a) == 0;
            raw.push_back(static_cast<char>(clear ? 0 : toByte(p.r)));
            raw.push_back(static_cast<char>(clear ? 0 : toByte(p.g)));
            raw.push_back(static_cast<char>(clear ? 0 : toByte(p.b)));
            raw.push_back(static_cast<char>(toByte(p.a)));
        }
    }
    // Goes in as the buffer's capacity and comes back as the number of bytes used, hence the
    // resize afterwards.
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress " + path);
    packed.resize(packedSize);

    std::string header;
    for (uint32_t v : {static_cast<uint32_t>(width_), static_cast<uint32_t>(height_)})
        for (int s = 24; s >= 0; s -= 8)
            header.push_back(static_cast<char>((v >> s) & 0xff));
    // The explicit length is needed because the literal contains zero bytes, which would otherwise
    // end the string early.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace

    std::string file("\x89PNG\r\n\x1a\n", 8);
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", "");

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out)
        throw std::runtime_error("could not write " + path);
}

namespace sdf {

float segment(float px, float py, float ax, float ay, float bx, float by)
{
    const float vx = bx - ax, vy = by - ay;
    const float wx = px - ax, wy = py - ay;
    const float len2 = vx * vx + vy * vy;
    // Position of the nearest point along the segment, clamped to its ends. A zero-length segment
    // uses t = 0 and acts as a point.
    const float t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0f, 1.0f) : 0.0f;
    const float dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

float circle(float px, float py, float cx, float cy, float radius)
{
    return std::hypot(px - cx, py - cy) - radius;
}

float roundedBox(float px, float py, float cx, float cy, float halfW, float halfH, float radius)
{
    const float qx = std::fabs(px - cx) - halfW + radius;
    const float qy = std::fabs(py - cy) - halfH + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The box is shrunk by radius, then grown back to round its corners. At the centre with half
    // sizes 7 and radius 2.5, this gives 0 - 4.5 - 2.5 = -7.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float polygon(float px, float py, const std::vector<float>& points)
{
    const size_t n = points.size() / 2;
    float best = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = points[2 * i], yi = points[2 * i + 1];
        const float xj = points[2 * j], yj = points[2 * j + 1];
        best = std::min(best, segment(px, py, xj, yj, xi, yi));
        // Even-odd test: each edge crossed to the right of the point flips inside. The half-open
        // comparison counts a shared vertex once and skips horizontal edges, so yj - yi is never
        // zero here.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside ? -best : best;
}

} // namespace sdf
