#include "GroundLayers.h"

#include "ConfigLines.h"
#include "SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

const char* const GroundLayers::FILE_NAME = "layers.cfg";
constexpr std::size_t GroundLayers::MAX_LAYERS;
constexpr double GroundLayers::MIN_TILING;
constexpr double GroundLayers::MAX_TILING;
constexpr double GroundLayers::DEFAULT_TILING;

namespace {

// The list the terrain material always had: its texture scales 0.2, 0.25 and 0.25. Made on first
// use, so that a list made during another file's static initialisation finds it.
const std::vector<GroundLayers::Layer>& defaultLayers()
{
    static const std::vector<GroundLayers::Layer> layers = {{"Dirt.jpg", 5}, {"terr_rock6.jpg", 4}, {"grass_1024.jpg", 4}};
    return layers;
}

// A layer list is a few lines; anything much larger is not one, and is not read into memory.
const std::size_t MAX_FILE_BYTES = 1 << 20;

const char* const BLANKS = " \t\r";

std::string trim(const std::string& s) { return ConfigLines::trim(s); }

// The number that is the whole of `text` (in the C locale's notation whatever the locale is).
bool readNumber(const std::string& text, double& out)
{
    const char* const end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// The shortest text that reads back as `value` exactly: 5, 2.5, 0.1.
std::string numberText(double value)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string defaultNames()
{
    std::string names;
    for (const GroundLayers::Layer& layer : defaultLayers())
        names += (names.empty() ? "" : ", ") + layer.texture;
    return names;
}

} // namespace

Ogre::Real GroundLayers::Layer::textureScale() const
{
    // Divided in double, then rounded to float: 1 / 5 gives the float nearest 0.2, the literal 0.2f.
    return Ogre::Real(1.0 / tiling);
}

GroundLayers::GroundLayers() : layers(defaultLayers()) {}

bool GroundLayers::validName(const std::string& name)
{
    if (name.empty() || name.front() == ' ' || name.back() == ' ')
        return false;
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '_' || c == '-' || c == '/' || c == ' ';
        if (!allowed)
            return false;
    }
    // Components between slashes: none empty (also no leading '/', which would make it absolute,
    // and no trailing one, which would name a folder), none leading out of or back into the folder.
    for (size_t start = 0;;) {
        const size_t slash = std::min(name.find('/', start), name.size());
        const std::string component = name.substr(start, slash - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == name.size())
            return true;
        start = slash + 1;
    }
}

bool GroundLayers::validTiling(double tiling)
{
    return std::isfinite(tiling) && tiling >= MIN_TILING && tiling <= MAX_TILING;
}

bool GroundLayers::add(const Layer& layer) { return insert(layers.size(), layer); }

bool GroundLayers::insert(std::size_t index, const Layer& layer)
{
    if (index > layers.size() || layers.size() >= MAX_LAYERS || !validName(layer.texture) || !validTiling(layer.tiling))
        return false;
    layers.insert(layers.begin() + std::ptrdiff_t(index), layer);
    return true;
}

bool GroundLayers::remove(std::size_t index)
{
    if (index >= layers.size() || layers.size() <= 1)
        return false;
    layers.erase(layers.begin() + std::ptrdiff_t(index));
    return true;
}

bool GroundLayers::setTexture(std::size_t index, const std::string& texture)
{
    if (index >= layers.size() || !validName(texture))
        return false;
    layers[index].texture = texture;
    return true;
}

bool GroundLayers::setTiling(std::size_t index, double tiling)
{
    if (index >= layers.size() || !validTiling(tiling))
        return false;
    layers[index].tiling = tiling;
    return true;
}

bool GroundLayers::isDefault() const
{
    return *this == GroundLayers();
}

std::string GroundLayers::text() const
{
    std::string out =
        "# Ground layers: the textures the terrain blends, in order, one line each (1 to 8 lines):\n"
        "#   layer = <file name> <tiling>\n"
        "# The file name is an image in Media/ (Dirt.jpg) or in a folder under it (textures/rock.png):\n"
        "# letters, digits, '.', '_', '-', '/' and spaces, no absolute path and no \"..\".\n"
        "# The tiling is how many times the texture repeats across one terrain page, 0.001 to 1000,\n"
        "# fractions allowed (2.5); 4 when left out. A file name with spaces needs its tiling after it.\n"
        "# '#' starts a comment. A line that cannot be used is skipped; a world without this file has\n"
        "# Dirt.jpg 5, terr_rock6.jpg 4 and grass_1024.jpg 4.\n";
    for (const Layer& layer : layers)
        out += "layer = " + layer.texture + " " + numberText(layer.tiling) + "\n";
    return out;
}

GroundLayers GroundLayers::load(const std::string& path)
{
    GroundLayers result;
    try {
        std::string bytes, why;
        bool missing = false;
        if (!SafeFile::readSmall(path, MAX_FILE_BYTES, bytes, why, &missing)) {
            if (!missing)
                result.problems.push_back(path + ": cannot read the ground layers (" + why +
                                          "); using the default layers (" + defaultNames() + ")");
            return result;
        }
        std::vector<Layer> read;
        std::istringstream in(bytes);
        for (const ConfigLines::Line& line : ConfigLines::read(in, path)) {
            const std::string& where = line.where;
            if (!line.assigns) {
                result.problems.push_back(where + "not \"layer = <file name> <tiling>\": " + line.content + "; line skipped");
                continue;
            }
            const std::string& key = line.key;
            if (key != "layer") {
                result.problems.push_back(where + "unknown key \"" + key + "\" (only \"layer\" is known); line skipped");
                continue;
            }
            // The tiling is the last word when there are several; a single word is the name.
            const std::string& value = line.value;
            const size_t blank = value.find_last_of(BLANKS);
            Layer layer;
            layer.texture = blank == std::string::npos ? value : trim(value.substr(0, blank));
            const std::string tiling = blank == std::string::npos ? std::string() : value.substr(blank + 1);
            if (layer.texture.empty()) {
                result.problems.push_back(where + "no file name after \"layer =\"; line skipped");
                continue;
            }
            if (!validName(layer.texture)) {
                result.problems.push_back(where + "\"" + layer.texture +
                                          "\" is not a file name in Media/ (letters, digits, '.', '_', '-', '/' "
                                          "and spaces; no absolute path, no \"..\"); line skipped");
                continue;
            }
            if (!tiling.empty() && !readNumber(tiling, layer.tiling)) {
                result.problems.push_back(where + "tiling \"" + tiling + "\" of " + layer.texture +
                                          " is not a number (a file name with spaces needs its tiling after it); "
                                          "line skipped");
                continue;
            }
            if (!validTiling(layer.tiling)) {
                result.problems.push_back(where + "tiling " + tiling + " of " + layer.texture +
                                          " is not from " + numberText(MIN_TILING) + " to " +
                                          numberText(MAX_TILING) + "; line skipped");
                continue;
            }
            if (read.size() >= MAX_LAYERS) {
                result.problems.push_back(where + "more than " + std::to_string(MAX_LAYERS) +
                                          " layers (the most a world has); " + layer.texture + " skipped");
                continue;
            }
            read.push_back(layer);
        }
        if (read.empty()) {
            result.problems.push_back(path + ": no usable layer; using the default layers (" + defaultNames() + ")");
            return result;
        }
        result.layers = std::move(read);
    } catch (...) {
        // Out of memory: the list is still the default one (only the last move above changes it);
        // the report is added when it can still be made.
        try {
            result.problems.push_back(path + ": cannot read the ground layers; using the default layers");
        } catch (...) {
        }
    }
    return result;
}
