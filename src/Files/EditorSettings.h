#pragma once

#include <string>
#include <vector>

// The editor's own settings, one "key = value" line each in "editor.cfg" in the working folder
// ('#' starts a comment). A missing file is written with the defaults and their explanations so
// that the user finds what can be set; a line that cannot be used keeps the default and is
// reported in `problems` (the caller logs them).
class EditorSettings {
public:
    static const char* const FILE_NAME;
    static const double DEFAULT_AUTOSAVE_SECONDS;

    EditorSettings();

    // Reads `path`; writes the defaults there when it does not exist.
    static EditorSettings load(const std::string& path);
    // The text of a settings file holding these values.
    std::string text() const;

    // Seconds between autosaves while there are unsaved edits; 0 turns autosave off.
    double autosaveSeconds;
    std::vector<std::string> problems;
};
