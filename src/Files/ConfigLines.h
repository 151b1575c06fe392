#pragma once

#include <istream>
#include <string>
#include <vector>

/** The lines of a settings text in editor.cfg's style: "key = value", '#' starts a comment,
    blank lines and comments skipped. The readers of editor.cfg and of layers.cfg share it and
    say themselves what a line's key and value mean. */
class ConfigLines {
public:
    struct Line {
        // "<path>:<line number>: ", the start of a message about the line.
        std::string where;
        // The line without its comment and outer blanks.
        std::string content;
        // Whether it has an '='; key and value are the trimmed text around the first one.
        bool assigns = false;
        std::string key;
        std::string value;
    };

    // The lines of `in` that hold something, read as from the file `path`.
    static std::vector<Line> read(std::istream& in, const std::string& path);
    // `s` without spaces, tabs and carriage returns at either end.
    static std::string trim(const std::string& s);
};
