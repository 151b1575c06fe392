/*
 * Reads, checks and writes the editor's settings file through one table, SETTINGS, whose rows pair
 * a key with its explanation, parser and writer. load() starts from the defaults and lets each
 * usable line overwrite one value, collecting a message for each line it cannot use. store() goes
 * the other way: it passes the old text through rewriteLine() line by line, then appends the keys
 * no line held, so the user's spacing and comments survive. A new setting needs a row in the
 * table, a field and a default in the constructor.
 */
#include "EditorSettings.h"

#include "ConfigLines.h"

#include "SafeFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

const char* const EditorSettings::FILE_NAME = "editor.cfg";
const double EditorSettings::DEFAULT_AUTOSAVE_SECONDS = 120;
const double EditorSettings::DEFAULT_VIEW_DISTANCE = 40000;
// The texts in SETTINGS repeat these ranges in plain words, so a changed limit must be changed
// there too.
const double EditorSettings::LEAST_VIEW_DISTANCE = 5000;
const double EditorSettings::MOST_VIEW_DISTANCE = 400000;
const double EditorSettings::DEFAULT_INSTANCE_DISTANCE = 4000;
const double EditorSettings::LEAST_INSTANCE_DISTANCE = 500;
const double EditorSettings::MOST_INSTANCE_DISTANCE = 20000;

namespace {

std::string trim(const std::string& s) { return ConfigLines::trim(s); }

// A whole number from low to high (no fraction, nothing after it).
bool readWhole(const std::string& value, int low, int high, int& out)
{
    // strtol() reads an empty text as 0 with nothing left over, so it has to be refused here.
    if (value.empty())
        return false;
    char* end = nullptr;
    // strtol() sets errno on overflow but does not clear it, so an earlier error would otherwise
    // refuse a good number.
    errno = 0;
    const long n = std::strtol(value.c_str(), &end, 10);
    // The range is checked while the number is still a long, before the cast to int. "8.5" stops
    // at ".5" and "30x" at "x", so both are refused; out is written only once everything holds.
    if (*end != '\0' || errno != 0 || n < low || n > high)
        return false;
    out = int(n);
    return true;
}

// The position of a name is the value of its enumerator (smooth is 1, as SMOOTH), because the
// index read is cast straight to the enum. List and enum must change together.
const char* const HEIGHT_TOOLS[] = {"raise", "smooth", "flatten"};
const char* const CAMERAS[] = {"viewport", "classic"};

// The index of `value` among `names`.
template <size_t N>
bool readName(const std::string& value, const char* const (&names)[N], int& out)
{
    // The match is exact, capitals included: "Smooth" is not a height tool.
    for (size_t i = 0; i < N; ++i)
        if (value == names[i]) {
            out = int(i);
            return true;
        }
    return false;
}

// The name of `index` among `names`; the first for an index out of their range.
template <size_t N>
std::string nameOf(const char* const (&names)[N], int index)
{
    return names[index >= 0 && size_t(index) < N ? size_t(index) : 0];
}

// One key of the file: the comment written above it, what its value may be and how it is read and
// written.
struct Setting {
    const char* key;
    // Whole '#' lines, each with its line break, since text() and store() put the key directly
    // after it.
    const char* comment;
    // Ends the sentence "<key> must be" in load()'s message.
    const char* allowed;
    // Takes `value` into `s`; false, with `s` unchanged, when the value is not allowed.
    bool (*read)(const std::string& value, EditorSettings& s);
    // Also the yardstick for equal values: rewriteLine() compares these texts, so the same value
    // must give the same text.
    std::string (*write)(const EditorSettings& s);
    // The value a bad line leaves, as its problem line names it, when not write's text.
    std::string (*kept)(const EditorSettings& s);
};

// The order here is the order of the keys in a new file and of those store() appends. The lambdas
// capture nothing, which lets them be plain function pointers.
const Setting SETTINGS[] = {
    {"autosave_interval",
     "# Seconds between autosaves into Media/.autosave/ while there are unsaved edits; 0 turns\n"
     "# autosave (also the one on quitting) off.\n",
     "a number of seconds, 0 or more",
     [](const std::string& value, EditorSettings& s) {
         char* end = nullptr;
         errno = 0;
         const double seconds = std::strtod(value.c_str(), &end);
         // strtod() accepts "inf" and "nan", which isfinite() turns away; a fraction such as 2.5
         // is allowed.
         if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0)
             return false;
         s.autosaveSeconds = seconds;
         return true;
     },
     [](const EditorSettings& s) {
         std::ostringstream out;
         out << std::setprecision(15) << s.autosaveSeconds;
         return out.str();
     },
     [](const EditorSettings& s) { return std::to_string(int(s.autosaveSeconds)); }},
    {"brush_size",
     "# Brush radius in heightmap samples (20 world units each), 0 to 30, as the size bar.\n",
     "a whole number of samples from 0 to 30",
     [](const std::string& value, EditorSettings& s) {
         // readWhole() leaves brushSize alone on failure, which keeps the promise that s is
         // unchanged.
         return readWhole(value, 0, EditorSettings::MAX_BRUSH_SIZE, s.brushSize);
     },
     [](const EditorSettings& s) { return std::to_string(s.brushSize); }, nullptr},
    {"brush_strength",
     "# Brush strength, -50 to 50, as the height bar: how far a stroke raises the ground (lowers it\n"
     "# when negative) or adds layer weight (takes it away) at its centre; smooth and flatten blend by\n"
     "# strength / 50 there (gently when negative).\n",
     "a whole number from -50 to 50",
     [](const std::string& value, EditorSettings& s) {
         return readWhole(value, -EditorSettings::MAX_BRUSH_STRENGTH, EditorSettings::MAX_BRUSH_STRENGTH, s.brushStrength);
     },
     [](const EditorSettings& s) { return std::to_string(s.brushStrength); }, nullptr},
    {"height_tool", "# What height strokes do: raise (raise / lower), smooth or flatten.\n", "raise, smooth or flatten",
     [](const std::string& value, EditorSettings& s) {
         // A local index, as an enum field cannot be bound to readName()'s int reference.
         int index = 0;
         if (!readName(value, HEIGHT_TOOLS, index))
             return false;
         s.heightTool = EditorSettings::HeightTool(index);
         return true;
     },
     [](const EditorSettings& s) { return nameOf(HEIGHT_TOOLS, s.heightTool); }, nullptr},
    {"paint_layer", "# The ground layer paint strokes move the ground towards: 1 to 8, the entries of the layer list.\n",
     "1 to 8",
     [](const std::string& value, EditorSettings& s) {
         // Counts from 1, unlike the tool and camera indices, so 0 is refused.
         return readWhole(value, 1, EditorSettings::LAYER_COUNT, s.paintLayer);
     },
     [](const EditorSettings& s) { return std::to_string(s.paintLayer); }, nullptr},
    {"camera",
     "# The camera of the edit modes: viewport (look with the right button, pan with the middle one,\n"
     "# zoom with the wheel) or classic (every motion of the mouse turns the view; Left Ctrl, X or Y\n"
     "# hold it still).\n",
     "viewport or classic",
     [](const std::string& value, EditorSettings& s) {
         int index = 0;
         if (!readName(value, CAMERAS, index))
             return false;
         s.camera = EditorSettings::Camera(index);
         return true;
     },
     [](const EditorSettings& s) { return nameOf(CAMERAS, s.camera); }, nullptr},
    {"view_distance",
     "# How far the ground is drawn around the viewer, in world units (20 a heightmap sample): the pages\n"
     "# near the viewer and a coarse horizon beyond them out to this distance, 0 (the pages alone) or\n"
     "# 5000 to 400000.\n",
     "0 or a number of world units from 5000 to 400000",
     [](const std::string& value, EditorSettings& s) {
         char* end = nullptr;
         errno = 0;
         const double units = std::strtod(value.c_str(), &end);
         // 0 lies outside the range but has a meaning of its own, so it skips the limits: 0 and
         // 5000 pass, 4999 does not.
         if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(units) ||
             (units != 0 && (units < EditorSettings::LEAST_VIEW_DISTANCE || units > EditorSettings::MOST_VIEW_DISTANCE)))
             return false;
         s.viewDistance = units;
         return true;
     },
     [](const EditorSettings& s) {
         std::ostringstream out;
         // The stream's usual six digits would shorten 12345.67 to 12345.7; fifteen keep it.
         out << std::setprecision(15) << s.viewDistance;
         return out.str();
     },
     nullptr},
    {"instance_distance",
     "# How far the scattered trees and rocks are drawn around the viewer, in world units: the page\n"
     "# cells (1000 units a side) within it draw theirs, the nearest with the full meshes and the\n"
     "# others with light distant ones; 0 (none) or 500 to 20000.\n",
     "0 or a number of world units from 500 to 20000",
     [](const std::string& value, EditorSettings& s) {
         char* end = nullptr;
         errno = 0;
         const double units = std::strtod(value.c_str(), &end);
         if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(units) ||
             (units != 0 &&
              (units < EditorSettings::LEAST_INSTANCE_DISTANCE || units > EditorSettings::MOST_INSTANCE_DISTANCE)))
             return false;
         s.instanceDistance = units;
         return true;
     },
     [](const EditorSettings& s) {
         std::ostringstream out;
         out << std::setprecision(15) << s.instanceDistance;
         return out.str();
     },
     nullptr},
};
const size_t SETTING_COUNT = sizeof(SETTINGS) / sizeof(SETTINGS[0]);

// The index in SETTINGS of `key`, or SETTING_COUNT.
size_t settingIndex(const std::string& key)
{
    size_t i = 0;
    while (i < SETTING_COUNT && key != SETTINGS[i].key)
        ++i;
    return i;
}

// One "key = value" line of a known key holding `values`' value; `seen` marks the key. The value
// is replaced where it stands, so spacing and a comment after it stay. A line that already holds
// the value, any other line and a line of an unknown key come back as they are.
std::string rewriteLine(const std::string& line, const EditorSettings& values, std::vector<bool>& seen)
{
    // Without a '#', find() gives npos and the whole line counts. A commented-out "# brush_size =
    // 8" leaves empty content, so it is returned untouched and does not mark its key.
    const size_t hash = std::min(line.find('#'), line.size());
    const std::string content = trim(line.substr(0, hash));
    const size_t equals = content.find('=');
    if (equals == std::string::npos)
        return line;
    const size_t index = settingIndex(trim(content.substr(0, equals)));
    if (index == SETTING_COUNT)
        return line;
    const Setting& setting = SETTINGS[index];
    // Marked even if the value turns out bad or already right, so store() does not append the key
    // a second time.
    seen[index] = true;

    // The first '=' of the line is the content's: only blanks come before the content.
    const size_t afterEquals = line.find('=') + 1;
    const std::string current = trim(line.substr(afterEquals, hash - afterEquals));
    // The parse goes into a copy, and the results are compared as written text: a line with
    // "120.0" stays as it is when 120 is wanted.
    EditorSettings probe = values;
    const std::string wanted = setting.write(values);
    if (setting.read(current, probe) && setting.write(probe) == wanted)
        return line;
    std::string out = line;
    // An empty value has no text to replace: "brush_size =" becomes "brush_size = 12".
    if (current.empty())
        return out.insert(afterEquals, " " + wanted);
    // Only blanks lie between the '=' and the value, so the first match is the value itself. With
    // 12 wanted, "brush_size = 8  # wide" becomes "brush_size = 12  # wide".
    const size_t start = line.find(current, afterEquals);
    return out.replace(start, current.size(), wanted);
}

} // namespace

EditorSettings::EditorSettings()
    : autosaveSeconds(DEFAULT_AUTOSAVE_SECONDS), brushSize(DEFAULT_BRUSH_SIZE), brushStrength(DEFAULT_BRUSH_STRENGTH),
      heightTool(RAISE), paintLayer(1), camera(VIEWPORT), viewDistance(DEFAULT_VIEW_DISTANCE),
      instanceDistance(DEFAULT_INSTANCE_DISTANCE)
{
}

std::string EditorSettings::text() const
{
    std::string out = "# World editor settings: one \"key = value\" per line; '#' starts a comment. The brush and\n"
                      "# camera settings are written back when the editor quits; other lines stay as they are.\n";
    for (const Setting& setting : SETTINGS)
        out += setting.comment + std::string(setting.key) + " = " + setting.write(*this) + "\n";
    return out;
}

EditorSettings EditorSettings::load(const std::string& path)
{
    EditorSettings settings;
    std::ifstream in(path);
    if (!in) {
        // A failed write of the defaults is reported but does not end the load: the values in
        // memory are complete without the file.
        try {
            SafeFile::replace(path, settings.text());
        } catch (const std::exception& e) {
            settings.problems.push_back(std::string("cannot write the default settings: ") + e.what());
        }
        return settings;
    }
    // Lines apply in file order, so the last usable one of a repeated key wins. "brush_size = 12"
    // followed by "brush_size = 99" reports the second line as "keeping 12".
    for (const ConfigLines::Line& line : ConfigLines::read(in, path)) {
        const std::string& where = line.where;
        if (!line.assigns) {
            settings.problems.push_back(where + "not \"key = value\": " + line.content);
            continue;
        }
        const std::string& key = line.key;
        const std::string& value = line.value;
        const size_t index = settingIndex(key);
        if (index == SETTING_COUNT) {
            settings.problems.push_back(where + "unknown setting \"" + key + "\"");
            continue;
        }
        const Setting& setting = SETTINGS[index];
        if (!setting.read(value, settings))
            settings.problems.push_back(where + key + " must be " + setting.allowed + " (not \"" + value + "\"); keeping " +
                                        (setting.kept ? setting.kept(settings) : setting.write(settings)));
    }
    return settings;
}

bool EditorSettings::store(const std::string& path, const EditorSettings& values, std::string* error)
{
    try {
        std::string bytes;
        if (!SafeFile::exists(path)) {
            bytes = values.text();
        } else {
            std::string old, why;
            // A settings file is a few lines; a megabyte is plenty.
            if (!SafeFile::readSmall(path, std::size_t(1) << 20, old, why)) {
                if (error)
                    *error = path + ": cannot read the settings (" + why + ")";
                return false;
            }
            std::vector<bool> seen(SETTING_COUNT, false);
            // Cuts at line breaks and puts back just those that were there, so a last line without
            // one stays without one and unchanged lines come out byte for byte.
            for (size_t start = 0; start < old.size();) {
                const size_t end = std::min(old.find('\n', start), old.size());
                bytes += rewriteLine(old.substr(start, end - start), values, seen);
                if (end < old.size())
                    bytes += '\n';
                start = end + 1;
            }
            for (size_t i = 0; i < SETTING_COUNT; ++i) {
                if (seen[i])
                    continue;
                // Otherwise the appended comment would run on from a last line that has no line
                // break.
                if (!bytes.empty() && bytes.back() != '\n')
                    bytes += '\n';
                bytes += SETTINGS[i].comment + std::string(SETTINGS[i].key) + " = " + SETTINGS[i].write(values) + "\n";
            }
            // With nothing to change, the file is not written at all.
            if (bytes == old)
                return true; // it holds these values already
        }
        SafeFile::replace(path, bytes);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
    } catch (...) {
        if (error)
            *error = path + ": cannot write the settings";
    }
    return false;
}
