/*
 * Turns a resource name and group into a path on disk and builds the error text for a world file
 * that fails to load. locate() asks the engine where the resource is and falls back to savePath(),
 * so unreadable() can name a path even when the file is missing. raiseUnreadable() wraps that text
 * in an engine exception.
 */
#include "WorldFile.h"

#include "SafeFile.h"

#include <OgreArchive.h>
#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <sys/stat.h>

namespace {

// An empty folder or "." adds no prefix, and a trailing slash is not doubled: "Media" and "Media/"
// both give "Media/mapa.bin".
std::string join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder == ".")
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

std::string WorldFile::savePath(const std::string& name, const std::string& group)
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    // Listing the locations of an unknown group throws in Ogre, so the group is checked first.
    if (groups.resourceGroupExists(group)) {
        for (const auto& location : groups.getResourceLocationList(group)) {
            // Zip archives and read-only folders are passed over, because a save needs a plain
            // file it can replace.
            if (location.archive->getType() == "FileSystem" && !location.archive->isReadOnly())
                return join(location.archive->getName(), name);
        }
    }
    return join("Media", name);
}

std::string WorldFile::locate(const std::string& name, const std::string& group)
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    if (groups.resourceGroupExists(group)) {
        Ogre::FileInfoListPtr found = groups.findResourceFileInfo(group, name);
        if (found && !found->empty())
            return join(found->front().archive->getName(), found->front().filename);
    }
    return savePath(name, group);
}

std::string WorldFile::unreadable(const std::string& what, const std::string& name, const std::string& group,
                                  const std::string& reason)
{
    const std::string path = locate(name, group);
    std::string message = "The " + what + " " + path + " cannot be read: " + reason + "\nTo get the default " + what +
                          " back, delete " + name + " from the working folder's Media/ and start the editor again with ./run" +
                          " (it copies the default world's missing files into Media/).";
    // Each save keeps the version it replaced beside the file.
    const std::string backup = SafeFile::backupPath(path);
    struct stat info;
    // Checked on disk, so that the cp command is offered only when there is a file to copy.
    if (::stat(backup.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        message += "\nOr go back to the version before the last save: " + backup + " holds it; copy it over " +
                   path + " (cp " + backup + " " + path + ") and start the editor again.";
    return message;
}

void WorldFile::raiseUnreadable(const std::string& what, const std::string& name, const std::string& group,
                                const Ogre::Exception& failure, const char* source)
{
    const std::string message = unreadable(what, name, group, failure.getDescription());
    // The kind is kept so that a handler for FileNotFoundException still catches it; every other
    // kind becomes an internal error.
    if (dynamic_cast<const Ogre::FileNotFoundException*>(&failure))
        OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, message, source);
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, message, source);
}
