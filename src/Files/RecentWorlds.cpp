/*
 * Keeps a short list of world folders in a text file, one path per line, newest first. add()
 * builds on load(), so worlds that load() filters out also vanish from the file at the next add().
 */
#include "RecentWorlds.h"

#include "ProgramFolders.h"
#include "SafeFile.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

std::string RecentWorlds::userFile() { return ProgramFolders::userFolder("XDG_CONFIG_HOME", ".config") + "/recent-worlds"; }

std::vector<std::string> RecentWorlds::load(const std::string& file)
{
    std::string bytes, why;
    std::vector<std::string> worlds;
    if (!SafeFile::readSmall(file, 64 * 1024, bytes, why))
        return worlds;
    std::istringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line) && worlds.size() < MOST) {
        // Skips relative paths and folders that no longer hold a world; skipped lines do not count
        // towards MOST.
        if (line.empty() || line[0] != '/' || !ProgramFolders::holdsWorld(line))
            continue;
        if (std::find(worlds.begin(), worlds.end(), line) == worlds.end())
            worlds.push_back(line);
    }
    return worlds;
}

bool RecentWorlds::add(const std::string& file, const std::string& world)
{
    std::vector<std::string> worlds = load(file);
    // Erasing before inserting moves a known world to the front: adding C to A, B, C gives C, A,
    // B.
    worlds.erase(std::remove(worlds.begin(), worlds.end(), world), worlds.end());
    worlds.insert(worlds.begin(), world);
    if (worlds.size() > MOST)
        worlds.resize(MOST);
    std::string text;
    for (const std::string& w : worlds)
        text += w + "\n";
    try {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
        SafeFile::replace(file, text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
