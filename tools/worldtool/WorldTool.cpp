// worldtool: makes worlds, describes them, and moves a world's heightmap (WORLD_DIR/Media/mapa.bin)
// in and out of the formats other terrain tools use.
//
//   worldtool info WORLD_DIR
//   worldtool new WORLD_DIR --size WxH [--height H] [--force]
//   worldtool new WORLD_DIR --from IN.png|IN.raw [--range LOW HIGH | --fit LOW HIGH]
//                 [--size WxH --format s16le|s16be|u16le|u16be] [--force]
//   worldtool export-height WORLD_DIR OUT.png|OUT.raw [--range LOW HIGH]
//   worldtool import-height WORLD_DIR IN.png|IN.raw [--range LOW HIGH | --fit LOW HIGH]
//                           [--size WxH --format s16le|s16be|u16le|u16be]
//   worldtool export-instances WORLD_DIR OUT.scene
//
// A world's size is its layer image's (Media/terrain.png, W x H pixels, 50 to 16385 a side), and
// its mapa.bin holds W x H heights. Its ground layers are listed in Media/layers.cfg (three
// default ones without it); terrain.png's red, green, blue and alpha weight layers 1-4, and
// Media/terrain2.png, when there, 8-bit RGBA of the world's size, layers 5-8.
// Info prints the world's size, its ground layers, the problems of layers.cfg and which layer
// images hold which weights, one fact a line; it fails when the world's files do not fit together.
// New makes a whole world folder (heightmap, a layer image all on the first layer, the default
// scene): flat, or from a heightmap file sample for sample; it refuses to overwrite a world without
// --force and then keeps each replaced file as .bak, moves an old terrain2.png aside as
// terrain2.png.bak (it weights the old world) and keeps layers.cfg.
// Export writes the world's heights as a 16-bit greyscale PNG or raw signed 16-bit
// little-endian samples and prints, on standard output, the import options that bring the file
// back unchanged. Import reads an 8 or 16-bit greyscale PNG or a raw 16-bit file, resamples it
// to the world's size when its size differs, maps the file's values onto world heights (--range:
// the format's whole range; --fit: the file's own lowest..highest) and replaces mapa.bin
// atomically, keeping the previous one as mapa.bin.bak. Export-instances writes the world's
// scattered instances (Media/instances.bin) as a dotScene file other engines read: a node each,
// with its place, turn and size, and an entity of its template's mesh (from the world's
// Media/scatter.cfg, else the editor's). Any problem is reported on standard error, with a
// non-zero status, before a single file is touched.

#include "GreyPng.h"
#include "GroundLayers.h"
#include "HeightGrid.h"
#include "InstanceFile.h"
#include "InstanceTemplates.h"
#include "Instances.h"
#include "LayerImage.h"
#include "SafeFile.h"
#include "WorldFolder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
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

const char* usage =
    "usage:\n"
    "  worldtool info WORLD_DIR\n"
    "  worldtool new WORLD_DIR --size WxH [--height H] [--force]\n"
    "  worldtool new WORLD_DIR --from IN.png|IN.raw [--range LOW HIGH | --fit LOW HIGH]\n"
    "                [--size WxH --format s16le|s16be|u16le|u16be] [--force]\n"
    "  worldtool export-height WORLD_DIR OUT.png|OUT.raw [--range LOW HIGH]\n"
    "  worldtool import-height WORLD_DIR IN.png|IN.raw [--range LOW HIGH | --fit LOW HIGH]\n"
    "                          [--size WxH --format s16le|s16be|u16le|u16be]\n"
    "  worldtool export-instances WORLD_DIR OUT.scene\n"
    "A world is 50 to 16385 samples a side; its size is its Media/terrain.png's.\n"
    "info prints the world's size, ground layers (Media/layers.cfg) and layer images\n"
    "(terrain.png: layers 1-4, terrain2.png: layers 5-8), and fails when they do not fit.\n"
    "new --force keeps each file it replaces as .bak, moves Media/terrain2.png aside as\n"
    "terrain2.png.bak and keeps Media/layers.cfg.\n"
    "--range maps the file format's whole range onto LOW..HIGH, --fit the file's own lowest\n"
    "and highest samples.\n"
    "export-instances writes Media/instances.bin as dotScene nodes, one entity each.\n";

struct Options {
    std::string command;
    fs::path world;
    fs::path file; // export-height's and import-height's FILE, new's --from
    std::optional<std::pair<long, long>> range;
    std::optional<std::pair<long, long>> fit;
    std::optional<std::pair<int, int>> size;
    std::optional<std::string> format;
    std::optional<long> height;
    bool force = false;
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

// LOW HIGH of --range or --fit: world heights, LOW below HIGH.
std::pair<long, long> parseHeights(const std::string& option, const std::string& lowText,
                                   const std::string& highText)
{
    const long low = parseInteger(lowText, option + " LOW", -32768, 32767);
    const long high = parseInteger(highText, option + " HIGH", -32768, 32767);
    if (low >= high)
        throw Problem(option + " " + std::to_string(low) + " " + std::to_string(high) +
                      ": LOW must be below HIGH");
    return {low, high};
}

// WxH of --size: the size of a raw file, or for new the size of the world.
std::pair<int, int> parseSize(const std::string& text, bool world)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        throw UsageProblem("--size: '" + text + "' is not WIDTHxHEIGHT (for example 1000x1000)");
    // A world's sides are checked against its limits below, with a message that gives them.
    const long smallest = world ? std::numeric_limits<int>::min() : 1;
    const long largest = world ? std::numeric_limits<int>::max() : largestImageSide;
    const int w = int(parseInteger(text.substr(0, x), "--size WIDTH", smallest, largest));
    const int h = int(parseInteger(text.substr(x + 1), "--size HEIGHT", smallest, largest));
    if (world && !(WorldFolder::sideFits(w) && WorldFolder::sideFits(h)))
        throw Problem("--size " + text + ": a world is " + WorldFolder::sideLimits());
    return {w, h};
}

Options parseArguments(int argc, char** argv)
{
    if (argc < 3)
        throw UsageProblem("missing arguments");
    Options options;
    options.command = argv[1];
    const bool isNew = options.command == "new";
    if (options.command == "info") {
        if (argc > 3)
            throw UsageProblem("info takes only WORLD_DIR, not '" + std::string(argv[3]) + "'");
        options.world = argv[2];
        return options;
    }
    if (options.command == "export-instances") {
        if (argc != 4)
            throw UsageProblem("export-instances takes WORLD_DIR and OUT.scene");
        options.world = argv[2];
        options.file = argv[3];
        return options;
    }
    if (!isNew && options.command != "export-height" && options.command != "import-height")
        throw UsageProblem("unknown command '" + options.command + "'");
    if (!isNew && argc < 4)
        throw UsageProblem("missing arguments");
    options.world = argv[2];
    if (!isNew)
        options.file = argv[3];
    for (int i = isNew ? 3 : 4; i < argc; ++i) {
        const std::string option = argv[i];
        const bool twoValues = option == "--range" || option == "--fit";
        auto value = [&](int k) -> std::string {
            if (i + k >= argc)
                throw UsageProblem(option + " needs " + (twoValues ? "two values" : "a value"));
            return argv[i + k];
        };
        if (twoValues) {
            (option == "--range" ? options.range : options.fit) = parseHeights(option, value(1), value(2));
            i += 2;
        } else if (option == "--size") {
            options.size = parseSize(value(1), isNew);
            i += 1;
        } else if (option == "--format") {
            const std::string text = value(1);
            long lowest, highest;
            if (!HeightGrid::rawFormatRange(text, &lowest, &highest))
                throw UsageProblem("--format: unknown sample format '" + text +
                                   "' (one of s16le, s16be, u16le, u16be)");
            options.format = text;
            i += 1;
        } else if (isNew && option == "--height") {
            options.height = parseInteger(value(1), "--height", -32768, 32767);
            i += 1;
        } else if (isNew && option == "--from") {
            options.file = value(1);
            i += 1;
        } else if (isNew && option == "--force") {
            options.force = true;
        } else {
            throw UsageProblem("unknown option '" + option + "'");
        }
    }
    if (options.range && options.fit)
        throw UsageProblem("give --range or --fit, not both");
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

std::string readFile(const fs::path& path)
{
    std::error_code error;
    if (fs::is_directory(path, error))
        throw Problem(path.string() + ": is a folder, not a file");
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw Problem(path.string() + ": cannot read it (" + std::strerror(errno) + ")");
    // Read straight into a string of the file's size: heightmaps run to hundreds of megabytes.
    const std::streamoff size = in.tellg();
    std::string bytes;
    if (size >= 0) {
        bytes.resize(std::size_t(size));
        in.seekg(0);
        in.read(bytes.data(), size);
    } else {
        std::ostringstream stream;
        stream << in.rdbuf();
        bytes = stream.str();
    }
    if (in.bad() || (size >= 0 && in.gcount() != size))
        throw Problem(path.string() + ": cannot read it (" + std::strerror(errno) + ")");
    return bytes;
}

// Spells the range just as parseArguments reads it, so the printed line can be pasted into an
// import command.
std::string rangeOption(long low, long high)
{
    return "--range " + std::to_string(low) + " " + std::to_string(high);
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// The heightmap file given to import-height or new --from, in its own value domain. Checks the
// options that describe it before reading it.
void checkHeightFileOptions(const Options& options)
{
    const std::string ext = lowerExtension(options.file);
    const std::string name = options.file.string();
    if (ext != ".png" && ext != ".raw")
        throw Problem(name + ": unknown input format; name the file .png or .raw");
    if (ext == ".png" && (options.size || options.format))
        throw Problem(name + ": --size and --format describe raw files; a PNG carries its own");
    if (ext == ".raw" && !(options.size && options.format))
        throw Problem(name + ": a raw file needs --size WxH and --format s16le|s16be|u16le|u16be");
}

SampleGrid readHeightFile(const Options& options)
{
    const std::string name = options.file.string();
    const std::string bytes = readFile(options.file);
    if (lowerExtension(options.file) == ".png") {
        GreyPng image;
        try {
            image = GreyPng::decode(bytes, largestImageSide);
        } catch (const std::runtime_error& e) {
            throw Problem(name + ": " + e.what());
        }
        SampleGrid grid;
        grid.width = image.width;
        grid.height = image.height;
        grid.lowest = 0;
        grid.highest = image.bits == 16 ? 65535 : 255;
        grid.values.assign(image.samples.begin(), image.samples.end());
        return grid;
    }
    const auto [w, h] = *options.size;
    const std::size_t expected = 2 * std::size_t(w) * std::size_t(h);
    if (bytes.size() != expected)
        throw Problem(name + ": is " + std::to_string(bytes.size()) + " bytes, but --size " + std::to_string(w) +
                      "x" + std::to_string(h) + " needs " + std::to_string(expected) + " (width x height x 2)");
    return HeightGrid::decodeRaw(bytes, w, h, *options.format);
}

// File values onto world heights: --fit stretches the file's own lowest..highest sample over
// LOW..HIGH (a file of one value gives LOW), --range the format's whole range, and without
// either the format's range goes onto -32768..32767.
RangeMap heightMapping(const Options& options, const SampleGrid& grid)
{
    if (options.fit) {
        const auto [lowIt, highIt] = std::minmax_element(grid.values.begin(), grid.values.end());
        const long lowest = std::lround(*lowIt), highest = std::lround(*highIt);
        return {options.fit->first, options.fit->second, lowest, highest > lowest ? highest : lowest + 1};
    }
    const auto [low, high] = options.range.value_or(std::make_pair(-32768L, 32767L));
    return {low, high, grid.lowest, grid.highest};
}

std::vector<std::int16_t> heightsOf(const SampleGrid& grid, const RangeMap& mapping)
{
    std::vector<std::int16_t> heights(grid.values.size());
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<std::int16_t>(mapping.toHeight(grid.values[i]));
    return heights;
}

std::string heightsRange(const std::vector<std::int16_t>& heights)
{
    const auto [lowIt, highIt] = std::minmax_element(heights.begin(), heights.end());
    return "heights from " + std::to_string(*lowIt) + " to " + std::to_string(*highIt);
}

int exportHeight(const Options& options)
{
    if (options.size || options.format)
        throw UsageProblem("--size and --format belong to import-height");
    if (options.fit)
        throw UsageProblem("--fit belongs to import-height and new --from");
    const std::string ext = lowerExtension(options.file);
    if (ext != ".png" && ext != ".raw")
        throw Problem(options.file.string() + ": unknown output format; name the file .png or .raw");
    if (ext == ".raw" && options.range)
        throw Problem(options.file.string() +
                      ": --range applies to PNG output only (raw output keeps the heights as they are)");

    const WorldFolder world(options.world);
    world.requireMedia();
    const GridSize size = world.size();
    world.checkMap(size);
    const std::string bytes = readFile(world.map());

    if (ext == ".raw") {
        SafeFile::replace(options.file.string(), bytes);
        std::cout << "--size " << size.width << "x" << size.height << " --format s16le "
                  << rangeOption(-32768, 32767) << "\n";
        return 0;
    }

    const std::vector<std::int16_t> heights = HeightGrid::fromBytes(bytes);
    const auto [lowIt, highIt] = std::minmax_element(heights.begin(), heights.end());
    long low = *lowIt, high = *highIt;
    if (options.range) {
        if (low < options.range->first || high > options.range->second)
            throw Problem(world.map().string() + ": its heights run from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", outside " +
                          rangeOption(options.range->first, options.range->second));
        low = options.range->first;
        high = options.range->second;
    } else if (low == high) {
        // A flat world: any range around its one height will do.
        if (high < 32767)
            ++high;
        else
            --low;
    }

    const RangeMap mapping{low, high, 0, 65535};
    GreyPng image;
    image.width = size.width;
    image.height = size.height;
    image.bits = 16;
    image.samples.resize(heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i)
        image.samples[i] = static_cast<std::uint16_t>(mapping.toFile(heights[i]));
    SafeFile::replace(options.file.string(), image.encode16());
    std::cout << rangeOption(low, high) << "\n";
    return 0;
}

int importHeight(const Options& options)
{
    checkHeightFileOptions(options);
    const WorldFolder world(options.world);
    world.requireMedia();
    const GridSize size = world.size();
    world.checkMap(size);

    SampleGrid grid = readHeightFile(options);
    const RangeMap mapping = heightMapping(options, grid);
    const int fileWidth = grid.width, fileHeight = grid.height;
    const std::vector<std::int16_t> heights =
        heightsOf(HeightGrid::resample(std::move(grid), size.width, size.height), mapping);

    // Keep the old heightmap first: a kill between the two steps leaves the old map in place.
    const fs::path map = world.map();
    const fs::path backup = world.media() / "mapa.bin.bak";
    std::error_code error;
    const bool hadMap = fs::is_regular_file(map, error);
    if (hadMap)
        SafeFile::replace(backup.string(), readFile(map));
    SafeFile::replace(map.string(), HeightGrid::toBytes(heights));

    const bool resampled = fileWidth != size.width || fileHeight != size.height;
    std::cout << map.string() << ": " << sizeText(size.width, size.height) << " " << heightsRange(heights)
              << ", from " << options.file.string() << " (" << sizeText(fileWidth, fileHeight)
              << (resampled ? ", resampled" : "") << ")"
              << (hadMap ? "; the previous map is in " + backup.string() : std::string()) << "\n";
    return 0;
}

// The editor's media folder `sub`: the installed one beside the tool, else the project's.
fs::path editorMedia(const std::string& sub, const std::string& name, const char* built)
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    fs::path path = exe.parent_path().parent_path() / "share" / "world-editor" / "media" / sub / name;
    if (error || !fs::is_regular_file(path, error))
        path = built;
    return path;
}

std::string xmlText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

int exportInstances(const Options& options)
{
    const WorldFolder world(options.world);
    world.requireMedia();
    const fs::path file = world.media() / InstanceFile::FILE_NAME;
    if (!SafeFile::exists(file.string()))
        throw Problem(file.string() + ": missing; the world has no scattered instances");
    Instances instances;
    const std::string problem = InstanceFile::read(file.string(), instances);
    if (!problem.empty())
        throw Problem(problem);
    fs::path list = world.media() / InstanceTemplates::FILE_NAME;
    if (!SafeFile::exists(list.string()))
        list = editorMedia("world", InstanceTemplates::FILE_NAME, WORLDTOOL_SCATTER_TEMPLATES);
    std::vector<std::string> listProblems;
    const InstanceTemplates templates =
        InstanceTemplates::parse(SafeFile::exists(list.string()) ? readFile(list) : std::string(), list.string(), &listProblems);
    for (const std::string& p : listProblems)
        std::cerr << "worldtool: " << p << "\n";

    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<scene formatVersion=\"1.0\" author=\"world-editor export-instances\">\n  <nodes>\n";
    std::vector<std::size_t> counts(instances.names().size(), 0);
    std::size_t written = 0, unknown = 0;
    for (const Instances::Instance& i : instances.all()) {
        const std::string& name = instances.names().at(i.kind);
        const InstanceTemplates::Template* t = templates.find(name);
        if (!t) {
            ++unknown;
            continue;
        }
        const std::string id = xmlText(name) + "_" + std::to_string(++counts[i.kind]);
        const Ogre::Quaternion q = i.orientation();
        const std::string size = number(i.size());
        out << "    <node name=\"" << id << "\">\n"
            << "      <position x=\"" << number(i.x) << "\" y=\"" << number(i.y) << "\" z=\"" << number(i.z) << "\"/>\n"
            << "      <rotation qw=\"" << number(q.w) << "\" qx=\"" << number(q.x) << "\" qy=\"" << number(q.y)
            << "\" qz=\"" << number(q.z) << "\"/>\n"
            << "      <scale x=\"" << size << "\" y=\"" << size << "\" z=\"" << size << "\"/>\n"
            << "      <entity name=\"" << id << "\" meshFile=\"" << xmlText(t->mesh) << "\" castShadows=\"false\"/>\n"
            << "    </node>\n";
        ++written;
    }
    out << "  </nodes>\n</scene>\n";
    SafeFile::replace(options.file.string(), out.str());
    std::cout << written << " instances written to " << options.file.string();
    std::string sep = " (";
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k]) {
            std::cout << sep << instances.names()[k] << " " << counts[k];
            sep = ", ";
        }
    std::cout << (sep == ", " ? ")" : "") << "\n";
    if (unknown)
        std::cerr << "worldtool: " << unknown << " instances of templates " << list.string()
                  << " does not name were left out\n";
    return 0;
}

// The scene every new world starts with: the installed media's beside the tool
// (PREFIX/bin/../share/world-editor/media/seed), else the project's it was built from.
std::string defaultScene()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    fs::path path = exe.parent_path().parent_path() / "share" / "world-editor" / "media" / "seed" / "scene.xml";
    if (error || !fs::is_regular_file(path, error))
        path = WORLDTOOL_DEFAULT_SCENE;
    if (!fs::is_regular_file(path, error))
        throw Problem(path.string() + ": the default scene for new worlds is not there (worldtool takes it "
                                      "from the project it was built from)");
    return readFile(path);
}

int newWorld(const Options& options)
{
    const bool fromFile = !options.file.empty();
    if (!fromFile && !options.size)
        throw UsageProblem("new needs --size WxH (a flat world) or --from FILE");
    if (fromFile && options.height)
        throw UsageProblem("--height is the height of a flat world (--size without --from)");
    if (!fromFile && (options.range || options.fit || options.format))
        throw UsageProblem("--range, --fit and --format describe the file of --from");
    if (fromFile)
        checkHeightFileOptions(options);
    const WorldFolder world(options.world);
    world.checkNewTarget(options.force);

    WorldFolder::Files files;
    files.scene = defaultScene();
    GridSize size;
    std::string heights;
    if (fromFile) {
        const SampleGrid grid = readHeightFile(options);
        if (!WorldFolder::sideFits(grid.width) || !WorldFolder::sideFits(grid.height))
            throw Problem(options.file.string() + ": is " + sizeText(grid.width, grid.height) +
                          " samples; a world is " + WorldFolder::sideLimits() +
                          " (import-height resamples a file into a world of another size)");
        size = {grid.width, grid.height};
        const std::vector<std::int16_t> samples = heightsOf(grid, heightMapping(options, grid));
        heights = heightsRange(samples) + ", from " + options.file.string();
        files.map = HeightGrid::toBytes(samples);
    } else {
        size = {options.size->first, options.size->second};
        const long height = options.height.value_or(0);
        files.map = HeightGrid::flatBytes(std::size_t(size.width) * std::size_t(size.height),
                                          static_cast<std::int16_t>(height));
        heights = "flat at " + std::to_string(height);
    }
    // Every pixel on the first ground layer.
    files.layers = LayerImage::encodeFlat(size.width, size.height, 255, 0, 0);
    const bool replacing = world.holdsWorld();
    const bool hadSecondLayers = SafeFile::exists(world.secondLayers().string());
    const bool keepsLayerList = SafeFile::exists(world.layerList().string());
    world.create(files, options.force);
    std::cout << options.world.string() << ": a new " << sizeText(size.width, size.height) << " world, "
              << heights << (replacing ? "; the files it replaced are kept as .bak" : "")
              << (hadSecondLayers ? "; Media/terrain2.png (the old world's layers 5-8) is now terrain2.png.bak" : "")
              << (keepsLayerList ? "; Media/layers.cfg is kept" : "") << "\n";
    return 0;
}

// The shortest text that reads back as `value`: 5, 2.5, 0.1.
std::string numberText(double value)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// "layer 5", "layers 5-8".
std::string layerRange(int first, int last)
{
    return first == last ? "layer " + std::to_string(first)
                         : "layers " + std::to_string(first) + "-" + std::to_string(last);
}

int worldInfo(const Options& options)
{
    const WorldFolder world(options.world);
    world.requireMedia();
    // Everything that can be told is printed; what does not fit is reported at the end.
    std::vector<std::string> errors;
    std::optional<LayerImage> image;
    try {
        image = world.layerImage();
        std::cout << "size: " << image->width << "x" << image->height << " samples\n";
    } catch (const std::runtime_error& e) {
        errors.push_back(e.what());
    }
    if (image) {
        try {
            if (!SafeFile::exists(world.map().string()))
                throw std::runtime_error(world.map().string() + ": missing; it holds the world's heights");
            world.checkMap({image->width, image->height});
            std::cout << "heights: " << image->width << "x" << image->height << " in Media/mapa.bin\n";
        } catch (const std::runtime_error& e) {
            errors.push_back(e.what());
        }
    }

    const GroundLayers layers = GroundLayers::load(world.layerList().string());
    for (std::size_t i = 0; i < layers.size(); ++i)
        std::cout << "layer " << i + 1 << ": " << layers.at(i).texture << ", tiling "
                  << numberText(layers.at(i).tiling) << "\n";
    if (!SafeFile::exists(world.layerList().string()))
        std::cout << "(default layers: no Media/layers.cfg)\n";
    for (const std::string& problem : layers.problems)
        std::cout << "problem: " << problem << "\n";
    const int count = int(layers.size());

    if (image)
        std::cout << "terrain.png: " << image->formatName()
                  << (image->hasAlpha() ? ", with an alpha channel: layer 4 weights are stored"
                                        : ", no alpha channel: no layer 4 weights")
                  << (count < 4 ? " (the world has " + std::to_string(count) + " layers)" : std::string()) << "\n";
    if (image) {
        try {
            const std::optional<LayerImage> second = world.secondLayerImage({image->width, image->height});
            if (second)
                std::cout << "terrain2.png: " << second->formatName() << ", " << second->width << "x"
                          << second->height << ", fits the world: layers 5-8 weights are stored"
                          << (count < 5 ? " (unused: the world has " + std::to_string(count) + " layers)"
                                        : std::string())
                          << "\n";
            else
                std::cout << "terrain2.png: none"
                          << (count >= 5 ? ": no " + layerRange(5, count) + " weights" : std::string()) << "\n";
        } catch (const std::runtime_error& e) {
            errors.push_back(e.what());
        }
    }

    for (const std::string& error : errors)
        std::cerr << "worldtool: " << error << "\n";
    return errors.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    try {
        const Options options = parseArguments(argc, argv);
        if (options.command == "new")
            return newWorld(options);
        if (options.command == "info")
            return worldInfo(options);
        if (options.command == "export-instances")
            return exportInstances(options);
        return options.command == "export-height" ? exportHeight(options) : importHeight(options);
    } catch (const UsageProblem& e) {
        std::cerr << "worldtool: " << e.what() << "\n" << usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "worldtool: " << e.what() << "\n";
        return 1;
    }
}
