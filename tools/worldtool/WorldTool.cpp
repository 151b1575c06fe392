// worldtool: moves a world's heightmap (WORLD_DIR/Media/mapa.bin) in and out of the formats other
// terrain tools use.
//
//   worldtool export-height WORLD_DIR OUT.png|OUT.raw [--range LOW HIGH]
//   worldtool import-height WORLD_DIR IN.png|IN.raw [--range LOW HIGH]
//                           [--size WxH --format s16le|s16be|u16le|u16be]
//
// Export writes a 1000 x 1000 16-bit greyscale PNG or raw signed 16-bit little-endian samples and
// prints, on standard output, the import options that bring the file back unchanged. Import reads
// an 8 or 16-bit greyscale PNG or a raw 16-bit file, resamples it to 1000 x 1000 when its size
// differs, maps the file's value range onto --range, and replaces mapa.bin atomically, keeping
// the previous one as mapa.bin.bak. Any problem is reported on standard error, with a non-zero
// status, before a single file is touched.

#include "GreyPng.h"
#include "HeightGrid.h"
#include "SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Upper limit for either side of an input image, shared by --size and the PNG decoder. It bounds a
// grid at 20000 x 20000, which is 400 million samples.
constexpr int largestImageSide = 20000;

// A problem with the user's input or files: reported as it is, status 1.
struct Problem : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A malformed command line: reported with the usage, status 2.
struct UsageProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Goes to standard output for a lone --help or -h, and to standard error after a UsageProblem. The
// text is kept by hand, so a new option in parseArguments needs a line here too.
const char* usage =
    "usage:\n"
    "  worldtool export-height WORLD_DIR OUT.png|OUT.raw [--range LOW HIGH]\n"
    "  worldtool import-height WORLD_DIR IN.png|IN.raw [--range LOW HIGH]\n"
    "                          [--size WxH --format s16le|s16be|u16le|u16be]\n";

// The parsed command line. An empty optional means the option was not given, which lets
// exportHeight and importHeight reject options that don't apply and fill in defaults themselves.
struct Options {
    std::string command;
    fs::path world;
    fs::path file;
    std::optional<std::pair<long, long>> range;
    std::optional<std::pair<int, int>> size;
    std::optional<std::string> format;
};

// Text that is not entirely a number is a UsageProblem, while a well-formed number outside
// lowest..highest is a Problem. Both bounds are inclusive.
long parseInteger(const std::string& text, const std::string& option, long lowest, long highest)
{
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stol stops at the first character it can't use, so "12abc" gives used = 2 against a length
    // of 5 and is refused. The zero test catches empty text, whose length would otherwise equal
    // used. A number too large for long also ends up here, because stol throws.
    if (used == 0 || used != text.size())
        throw UsageProblem(option + ": '" + text + "' is not a whole number");
    if (value < lowest || value > highest)
        throw Problem(option + ": " + text + " is outside " + std::to_string(lowest) + ".." +
                      std::to_string(highest));
    return value;
}

// Checks each option on its own; whether a combination suits the command or file type is left to
// exportHeight and importHeight. A repeated option overwrites the earlier one.
Options parseArguments(int argc, char** argv)
{
    if (argc < 4)
        throw UsageProblem("missing arguments");
    Options options;
    options.command = argv[1];
    if (options.command != "export-height" && options.command != "import-height")
        throw UsageProblem("unknown command '" + options.command + "'");
    options.world = argv[2];
    options.file = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        // Reads the k-th argument after the current option without moving i, so each branch must
        // advance i by the number of values it used. Values are taken by position, which is why a
        // negative number such as in "--range -100 200" is not mistaken for an option.
        auto value = [&](int k) -> std::string {
            if (i + k >= argc)
                throw UsageProblem(option + " needs " + (option == "--range" ? "two values" : "a value"));
            return argv[i + k];
        };
        if (option == "--range") {
            const long low = parseInteger(value(1), "--range LOW", -32768, 32767);
            const long high = parseInteger(value(2), "--range HIGH", -32768, 32767);
            // Equal ends are refused as well, since a range of zero width leaves nothing to scale
            // onto.
            if (low >= high)
                throw Problem("--range " + std::to_string(low) + " " + std::to_string(high) +
                              ": LOW must be below HIGH");
            options.range = std::make_pair(low, high);
            i += 2;
        } else if (option == "--size") {
            const std::string text = value(1);
            // Splits at the first lowercase x. In "10x20x30" the height text becomes "20x30",
            // which parseInteger then rejects.
            const std::size_t x = text.find('x');
            if (x == std::string::npos)
                throw UsageProblem("--size: '" + text + "' is not WIDTHxHEIGHT (for example 1000x1000)");
            const int w = int(parseInteger(text.substr(0, x), "--size WIDTH", 1, largestImageSide));
            const int h = int(parseInteger(text.substr(x + 1), "--size HEIGHT", 1, largestImageSide));
            options.size = std::make_pair(w, h);
            i += 1;
        } else if (option == "--format") {
            const std::string text = value(1);
            // Filled in by the call but not used here; only its verdict on the format name
            // matters.
            long lowest, highest;
            if (!HeightGrid::rawFormatRange(text, &lowest, &highest))
                throw UsageProblem("--format: unknown sample format '" + text +
                                   "' (one of s16le, s16be, u16le, u16be)");
            options.format = text;
            i += 1;
        } else {
            throw UsageProblem("unknown option '" + option + "'");
        }
    }
    return options;
}

// Lets "MAP.PNG" match ".png". The lambda takes unsigned char because tolower is undefined for
// negative char values other than EOF.
std::string lowerExtension(const fs::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Returns the whole file as raw bytes; binary mode prevents newline translation on platforms that
// do it. An empty file gives an empty string, so callers check the size themselves.
std::string readFile(const fs::path& path)
{
    std::error_code error;
    // With the error_code overload a missing path yields false instead of throwing, and the failed
    // open below then reports it.
    if (fs::is_directory(path, error))
        throw Problem(path.string() + ": is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Problem(path.string() + ": cannot read it (" + std::strerror(errno) + ")");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw Problem(path.string() + ": cannot read it (" + std::strerror(errno) + ")");
    return bytes.str();
}

// The world folder's Media/ folder, or a Problem saying what is missing.
fs::path mediaFolder(const fs::path& world)
{
    std::error_code error;
    if (!fs::is_directory(world, error))
        throw Problem(world.string() + ": no such world folder");
    const fs::path media = world / "Media";
    if (!fs::is_directory(media, error))
        throw Problem(world.string() + ": not a world folder (it has no Media/ folder)");
    return media;
}

// Spells the range just as parseArguments reads it, so the printed line can be pasted into an
// import command.
std::string rangeOption(long low, long high)
{
    return "--range " + std::to_string(low) + " " + std::to_string(high);
}

int exportHeight(const Options& options)
{
    if (options.size || options.format)
        throw UsageProblem("--size and --format belong to import-height");
    const std::string ext = lowerExtension(options.file);
    if (ext != ".png" && ext != ".raw")
        throw Problem(options.file.string() + ": unknown output format; name the file .png or .raw");
    if (ext == ".raw" && options.range)
        throw Problem(options.file.string() +
                      ": --range applies to PNG output only (raw output keeps the heights as they are)");

    const fs::path map = mediaFolder(options.world) / "mapa.bin";
    const std::string bytes = readFile(map);
    // The exact size is required before decoding, and it also guarantees that the minimum and
    // maximum search below has elements to work on.
    if (bytes.size() != HeightGrid::fileBytes)
        throw Problem(map.string() + ": is " + std::to_string(bytes.size()) + " bytes, a " +
                      std::to_string(HeightGrid::side) + " x " + std::to_string(HeightGrid::side) +
                      " heightmap has " + std::to_string(HeightGrid::fileBytes));

    if (ext == ".raw") {
        // The map's bytes are copied out undecoded. The printed range is the full signed 16-bit
        // one, so importing with these options neither stretches nor shifts the heights.
        SafeFile::replace(options.file.string(), bytes);
        std::cout << "--size " << HeightGrid::side << "x" << HeightGrid::side << " --format s16le "
                  << rangeOption(-32768, 32767) << "\n";
        return 0;
    }

    const std::vector<std::int16_t> heights = HeightGrid::fromBytes(bytes);
    const auto [lowIt, highIt] = std::minmax_element(heights.begin(), heights.end());
    long low = *lowIt, high = *highIt;
    if (options.range) {
        // A given range must contain every height, because one outside it would have no place in
        // 0..65535. Heights from -50 to 900 with --range 0 1000 are refused, not clamped.
        if (low < options.range->first || high > options.range->second)
            throw Problem(map.string() + ": its heights run from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", outside " +
                          rangeOption(options.range->first, options.range->second));
        low = options.range->first;
        // The requested range replaces the measured one even when it is wider, so several worlds
        // can be exported to the same scale.
        high = options.range->second;
    } else if (low == high) {
        // A flat world: any range around its one height will do.
        if (high < 32767)
            ++high;
        else
            --low;
    }

    // Heights come first, file values second: low becomes 0 and high becomes 65535. This needs low
    // < high, which is why a flat world at 100 was widened to 100..101, and one at 32767 to
    // 32766..32767.
    const RangeMap mapping{low, high, 0, 65535};
    GreyPng image;
    image.width = HeightGrid::side;
    image.height = HeightGrid::side;
    image.bits = 16;
    image.samples.resize(heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i)
        image.samples[i] = static_cast<std::uint16_t>(mapping.toFile(heights[i]));
    SafeFile::replace(options.file.string(), image.encode16());
    std::cout << rangeOption(low, high) << "\n";
    return 0;
}

// Option checks, reading, decoding and conversion all come before the first write, so a failure in
// any of them leaves the world folder as it was.
int importHeight(const Options& options)
{
    const std::string ext = lowerExtension(options.file);
    const std::string name = options.file.string();
    if (ext != ".png" && ext != ".raw")
        throw Problem(name + ": unknown input format; name the file .png or .raw");
    if (ext == ".png" && (options.size || options.format))
        throw Problem(name + ": --size and --format describe raw files; a PNG carries its own");
    // Raw samples carry no header, so neither the dimensions nor the sample layout can be worked
    // out from the file.
    if (ext == ".raw" && !(options.size && options.format))
        throw Problem(name + ": a raw file needs --size WxH and --format s16le|s16be|u16le|u16be");

    const fs::path media = mediaFolder(options.world);
    const std::string bytes = readFile(options.file);

    SampleGrid grid;
    if (ext == ".png") {
        GreyPng image;
        // Decoder errors don't mention the file, so they are rethrown with its name in front.
        try {
            image = GreyPng::decode(bytes, largestImageSide);
        } catch (const std::runtime_error& e) {
            throw Problem(name + ": " + e.what());
        }
        grid.width = image.width;
        grid.height = image.height;
        grid.lowest = 0;
        // The scale comes from the bit depth, not from the brightest sample present. With --range
        // 0 510, an 8-bit value of 255 becomes 510, and an image that peaks at 200 reaches only
        // 400.
        grid.highest = image.bits == 16 ? 65535 : 255;
        grid.values.assign(image.samples.begin(), image.samples.end());
    } else {
        const auto [w, h] = *options.size;
        // Two bytes per sample, computed in size_t; the largest allowed size gives 800,000,000
        // bytes.
        const std::size_t expected = 2 * std::size_t(w) * std::size_t(h);
        if (bytes.size() != expected)
            throw Problem(name + ": is " + std::to_string(bytes.size()) + " bytes, but --size " +
                          std::to_string(w) + "x" + std::to_string(h) + " needs " + std::to_string(expected) +
                          " (width x height x 2)");
        grid = HeightGrid::decodeRaw(bytes, w, h, *options.format);
    }

    // Without --range the file's values spread over all signed 16-bit heights. A PNG exported from
    // heights 0 to 500 therefore needs its printed "--range 0 500" to return to the same scale.
    const auto [low, high] = options.range.value_or(std::make_pair(-32768L, 32767L));
    const RangeMap mapping{low, high, grid.lowest, grid.highest};
    // Resampling works on file values, and the mapping to heights follows. The source grid is kept
    // because the closing message reports its original size.
    const SampleGrid world = HeightGrid::resampleToWorld(grid);
    std::vector<std::int16_t> heights(world.values.size());
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<std::int16_t>(mapping.toHeight(world.values[i]));

    // Keep the old heightmap first: a kill between the two steps leaves the old map in place.
    const fs::path map = media / "mapa.bin";
    const fs::path backup = media / "mapa.bin.bak";
    std::error_code error;
    // False for a world that has no map yet; the import then goes ahead without making a backup.
    const bool hadMap = fs::is_regular_file(map, error);
    // If writing the backup throws, the map itself is not replaced. Only one generation is kept: a
    // second import overwrites the backup made by the first.
    if (hadMap)
        SafeFile::replace(backup.string(), readFile(map));
    SafeFile::replace(map.string(), HeightGrid::toBytes(heights));

    // Measured on the final heights, so the message shows what the chosen range actually produced.
    const auto [lowIt, highIt] = std::minmax_element(heights.begin(), heights.end());
    std::cout << map.string() << ": " << HeightGrid::side << " x " << HeightGrid::side << " heights from "
              << *lowIt << " to " << *highIt << ", from " << name << " (" << grid.width << " x "
              << grid.height << (grid.width != HeightGrid::side || grid.height != HeightGrid::side
                                     ? ", resampled"
                                     : "")
              << ")" << (hadMap ? "; the previous map is in " + backup.string() : std::string()) << "\n";
    return 0;
}

} // namespace

// Turns every outcome into an exit status: 0 for success, 2 for a malformed command line, 1 for
// other standard exceptions, including those thrown by the libraries.
int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    try {
        const Options options = parseArguments(argc, argv);
        // parseArguments accepts just two command names, so anything that isn't export-height is
        // an import.
        return options.command == "export-height" ? exportHeight(options) : importHeight(options);
    } catch (const UsageProblem& e) {
        // This handler must stay ahead of the std::exception one, which would otherwise catch
        // UsageProblem too and lose the usage text and status 2.
        std::cerr << "worldtool: " << e.what() << "\n" << usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "worldtool: " << e.what() << "\n";
        return 1;
    }
}
