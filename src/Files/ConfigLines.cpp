/*
 * Splits settings text into trimmed lines, numbered as they stand in the file, and divides each at
 * its first equals sign, leaving unknown keys and bad values to the caller.
 */
#include "ConfigLines.h"

std::string ConfigLines::trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<ConfigLines::Line> ConfigLines::read(std::istream& in, const std::string& path)
{
    std::vector<Line> lines;
    std::string text;
    // Skipped lines count too, so a message gives the number a text editor shows.
    for (int number = 1; std::getline(in, text); ++number) {
        Line line;
        line.content = trim(text.substr(0, text.find('#')));
        if (line.content.empty())
            continue;
        line.where = path + ":" + std::to_string(number) + ": ";
        // "a = b = c" gives the key "a" and the value "b = c".
        const size_t equals = line.content.find('=');
        line.assigns = equals != std::string::npos;
        if (line.assigns) {
            line.key = trim(line.content.substr(0, equals));
            line.value = trim(line.content.substr(equals + 1));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}
