#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

/** Writes a PNG picture of 8-bit RGB or RGBA pixels whose rows are asked for one at a time and
    whose bytes go out as they are made: a large layer image is encoded without a copy of its
    pixels or of the file in memory. */
class PngWriter {
public:
    // Row y's pixels into `out` (width x channels bytes).
    using Row = std::function<void(std::uint32_t y, unsigned char* out)>;
    // The next bytes of the file; raises std::runtime_error when they cannot be written.
    using Sink = std::function<void(const void* data, std::size_t size)>;

    // `channels` is 3 (RGB) or 4 (RGBA). Raises what the sink or the rows raised, or
    // std::runtime_error with libpng's message.
    static void write(std::uint32_t width, std::uint32_t height, int channels, const Row& row, const Sink& sink);
};
