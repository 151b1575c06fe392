#pragma once

#include <string>

namespace Ogre {
class Exception;
}

// Where the world's files (heightmap, layer image) live on disk and what the user is told when
// one cannot be read.
class WorldFile {
public:
    // The path the resource `name` of `group` is read from ("Media/mapa.bin"); when no location
    // holds it, the path it would have in the group's first folder.
    static std::string locate(const std::string& name, const std::string& group);
    // The path a save of `name` goes to: the group's first folder, the user's "Media/".
    static std::string savePath(const std::string& name, const std::string& group);
    // The start-up message for a world file that cannot be read: which file, why, and how to
    // get the default one back, and the backup of the last save to go back to when there is one.
    static std::string unreadable(const std::string& what, const std::string& name, const std::string& group,
                                  const std::string& reason);
    // Raises the engine exception of `failure`'s kind (file not found, or an internal error)
    // with the message of unreadable().
    [[noreturn]] static void raiseUnreadable(const std::string& what, const std::string& name, const std::string& group,
                                             const Ogre::Exception& failure, const char* source);
};
