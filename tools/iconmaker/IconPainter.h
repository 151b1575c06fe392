#pragma once

#include <cstdint>
#include <vector>

// Paints the program's icon: a green hill covered by a perspective grid, a far ridge and a sun
// under a blue sky, inside a rounded square with a dark rim and transparent corners.
// Every pixel is averaged over a grid of sub-samples, so edges stay smooth at any size, and the
// output depends on nothing but the size.
namespace iconmaker {

// Straight (not premultiplied) 8-bit RGBA, rows from the top, size * size * 4 bytes.
std::vector<std::uint8_t> paintIcon(int size);

} // namespace iconmaker
