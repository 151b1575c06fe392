#pragma once

#include <cstdint>
#include <vector>

// The default world's ground: heights and ground-layer weights on the 1000 x 1000 sample grid
// (row-major, sample (x, y) at index x + y * 1000).
namespace worldgen {

// Heights in world units.
std::vector<std::int16_t> makeHeightmap();

// RGB bytes, one pixel per height sample: red = dirt, green = rock, blue = grass weights,
// summing to 255.
std::vector<std::uint8_t> makeLayers(const std::vector<std::int16_t>& heights);

// RGB bytes of a shaded relief of the heights (light from the north-west), for looking at the map.
std::vector<std::uint8_t> makeRelief(const std::vector<std::int16_t>& heights);

} // namespace worldgen
