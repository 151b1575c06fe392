/*
 * Holds the editor's settings and converts them to and from lines of text. load() starts from the
 * defaults, overwrites a value only when its line parses, and gathers complaints in problems
 * instead of throwing for a bad line. When the file cannot be opened it writes text() there, so
 * the two functions have to agree on the key names.
 */
#include "EditorSettings.h"

#include "SafeFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

const char* const EditorSettings::FILE_NAME = "editor.cfg";
const double EditorSettings::DEFAULT_AUTOSAVE_SECONDS = 120;

namespace {

// The carriage return is in the set so that a file with Windows line ends reads the same; a blank
// string gives an empty one.
std::string trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

EditorSettings::EditorSettings() : autosaveSeconds(DEFAULT_AUTOSAVE_SECONDS) {}

std::string EditorSettings::text() const
{
    std::ostringstream out;
    out << "# World editor settings: one \"key = value\" per line; '#' starts a comment.\n"
        << "# Seconds between autosaves into Media/.autosave/ while there are unsaved edits; 0 turns\n"
        << "# autosave (also the one on quitting) off.\n"
        << "autosave_interval = " << autosaveSeconds << "\n";
    return out.str();
}

EditorSettings EditorSettings::load(const std::string& path)
{
    EditorSettings settings;
    std::ifstream in(path);
    if (!in) {
        try {
            SafeFile::replace(path, settings.text());
        } catch (const std::exception& e) {
            settings.problems.push_back(std::string("cannot write the default settings: ") + e.what());
        }
        return settings;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string content = trim(line.substr(0, line.find('#')));
        if (content.empty())
            continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        // Only the first '=' splits the line: "a = b = c" gives key "a" and value "b = c".
        const size_t equals = content.find('=');
        if (equals == std::string::npos) {
            settings.problems.push_back(where + "not \"key = value\": " + content);
            continue;
        }
        const std::string key = trim(content.substr(0, equals));
        const std::string value = trim(content.substr(equals + 1));
        if (key == "autosave_interval") {
            char* end = nullptr;
            // strtod sets errno on a range error but does not clear it, so an old value would
            // reject a good number.
            errno = 0;
            const double seconds = std::strtod(value.c_str(), &end);
            // The empty value needs its own test: strtod reads it as 0 with end at the terminator,
            // which would turn autosave off. The test on end refuses "12s", errno refuses "1e999",
            // and isfinite refuses "inf" and "nan", which strtod accepts.
            if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0)
                settings.problems.push_back(where + "autosave_interval must be a number of seconds, 0 or more (not \"" +
                                            value + "\"); keeping " + std::to_string(int(settings.autosaveSeconds)));
            else
                settings.autosaveSeconds = seconds;
        } else {
            settings.problems.push_back(where + "unknown setting \"" + key + "\"");
        }
    }
    return settings;
}
