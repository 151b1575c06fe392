#pragma once

#include <cstdint>
#include <vector>

// Seamlessly tiling ground and sky textures, as RGB bytes of size × size pixels.
namespace worldgen {

std::vector<std::uint8_t> makeDirt(int size);
std::vector<std::uint8_t> makeRock(int size);
std::vector<std::uint8_t> makeGrass(int size);
std::vector<std::uint8_t> makeSky(int size);

} // namespace worldgen
