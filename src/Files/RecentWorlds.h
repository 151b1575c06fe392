#pragma once

#include <string>
#include <vector>

/** The worlds the user opened last, newest first (at most five), kept one absolute folder a line
    in the user's "$XDG_CONFIG_HOME/world-editor/recent-worlds". Folders that no longer hold a
    world are left out when the list is read. */
class RecentWorlds {
public:
    static constexpr std::size_t MOST = 5;

    // The file of the user's list.
    static std::string userFile();
    // The list in `file` (none when it is missing or unreadable).
    static std::vector<std::string> load(const std::string& file);
    // Puts `world` first in the list in `file` and writes it back; false when it cannot be
    // written (the list is a convenience: nothing else depends on it).
    static bool add(const std::string& file, const std::string& world);
};
