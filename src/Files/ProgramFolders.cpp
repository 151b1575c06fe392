/*
 * Works out which folders the program reads its media from and writes to, and prepares them for
 * the engine. The place of the running executable decides between an installed copy and a build,
 * and nearly every later choice follows from that. find() settles the media first, since seeding a
 * default world copies from them, then the user's folders, then the world. writeEngineFiles()
 * turns the result into the engine's two configuration files, so it needs the folders that find()
 * filled in.
 */
#include "ProgramFolders.h"

#include "SafeFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

const char* const ProgramFolders::NAME = EDITOR_NAME;

namespace {

// The installed media beside the program (PREFIX/bin/../share/world-editor/media), or none.
std::string installedMedia()
{
    // Two parents are taken off the executable's path: /usr/bin/x gives /usr, then
    // /usr/share/<EDITOR_NAME>/media. Without a gui folder there the answer is empty, which find()
    // takes to mean a build.
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::string();
    const fs::path media = exe.parent_path().parent_path() / "share" / EDITOR_NAME / "media";
    return fs::is_directory(media / "gui", error) ? media.string() : std::string();
}

std::string absolute(const std::string& path)
{
    std::error_code error;
    const fs::path full = fs::absolute(path, error);
    return (error ? fs::path(path) : full).lexically_normal().string();
}

// Without the trailing separator that lexically_normal keeps for "dir/".
std::string withoutSlash(std::string path)
{
    // Stops at one character so that the root "/" survives. Without the trim, worldName() would be
    // empty for "dir/", whose last path component is empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void makeFolders(const std::string& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    if (error)
        throw std::runtime_error(path + ": cannot make the folder (" + error.message() + ")");
}

} // namespace

std::string ProgramFolders::userFolder(const char* kind, const char* fallback)
{
    // With XDG_CONFIG_HOME=/cfg the result is /cfg/<NAME>; unset or relative, with HOME=/home/u
    // and fallback ".config", it is /home/u/.config/<NAME>. An unset or empty HOME gives /tmp in
    // its place.
    const char* set = std::getenv(kind);
    // Only an absolute path counts: a relative one is ignored, as desktops do.
    if (set && set[0] == '/')
        return std::string(set) + "/" + NAME;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + fallback + "/" + NAME;
}

bool ProgramFolders::holdsWorld(const std::string& folder)
{
    std::error_code error;
    return fs::is_directory(fs::path(folder) / "Media", error);
}

std::string ProgramFolders::worldName() const { return fs::path(withoutSlash(world)).filename().string(); }

bool ProgramFolders::find(const std::string& given, ProgramFolders& folders, std::string& error)
{
    // Starts from the defaults, so nothing of an earlier call remains. After a false return the
    // folders may be partly filled in.
    folders = ProgramFolders();
    const std::string installed = installedMedia();
    folders.installed = !installed.empty();
    if (folders.installed)
        folders.media = {installed};
    else
        folders.media = {EDITOR_CHECKOUT_MEDIA, EDITOR_BUILD_MEDIA};
    try {
        if (folders.installed) {
            folders.settings = userFolder("XDG_CONFIG_HOME", ".config");
            folders.logs = userFolder("XDG_STATE_HOME", ".local/state");
            makeFolders(folders.settings);
            makeFolders(folders.logs);
        }
        std::string world = given;
        if (world.empty() && folders.installed) {
            // The user's own default world, made from the installed media the first time.
            world = userFolder("XDG_DATA_HOME", ".local/share") + "/worlds/default";
            // Making Media here is what lets the default world pass the two checks below on its
            // first use.
            makeFolders(world + "/Media");
            folders.seedWorld(world);
        } else if (world.empty()) {
            world = ".";
        }
        std::error_code missing;
        if (!fs::is_directory(world, missing)) {
            error = world + ": no such world folder";
            return false;
        }
        if (!holdsWorld(world)) {
            error = world + ": not a world folder (it has no Media/ folder; make one with \"New world...\" or worldtool new)";
            return false;
        }
        // The current folder "." becomes a full path such as /home/u/build, so the world keeps its
        // meaning if the working folder changes, and worldName() has a real name to return.
        folders.world = withoutSlash(absolute(world));
        // A build keeps settings and logs in the world folder, so this has to wait until the world
        // is checked and made absolute.
        if (!folders.installed)
            folders.settings = folders.logs = folders.world;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

void ProgramFolders::writeEngineFiles() const
{
    const std::string plugins = pluginsFile(), resources = resourcesFile();
    // In a build, two existing files are left untouched; an installed copy goes on and rewrites
    // both.
    if (!installed && SafeFile::exists(plugins) && SafeFile::exists(resources))
        return;
    // FreeImage reads every image the editor uses and also writes JPEG (the screenshots).
    const std::string pluginText = std::string("# Written by the editor\nPluginFolder=") + EDITOR_PLUGIN_DIR +
                                   "\nPlugin=RenderSystem_GL\nPlugin=Codec_FreeImage\nPlugin=Plugin_ParticleFX\n";
    // "General" starts with the world's own Media/ (saves are written there, relative to the
    // world folder the editor runs in); the program's read-only media follow.
    std::string general = "[General]\nFileSystem=Media/\n", objects = "[Objects]\n", others = "[OtherObjects]\n";
    // The outer loop is over the subfolders, so engine/ of every media root is listed before gui/
    // of the first. Folders that a root lacks are left out.
    for (const char* sub : {"engine", "gui", "world"})
        for (const std::string& root : media)
            if (fs::is_directory(root + "/" + sub))
                general += "FileSystem=" + root + "/" + sub + "\n";
    general += std::string("FileSystem=") + EDITOR_FONT_DIR + "\n";
    for (const std::string& root : media) {
        if (fs::is_directory(root + "/objects"))
            objects += "FileSystem=" + root + "/objects\n";
        if (fs::is_directory(root + "/otherobjects"))
            others += "FileSystem=" + root + "/otherobjects\n";
    }
    // Past the early return a build lacks at least one file, so unequal answers mean exactly one
    // exists.
    if (!installed && SafeFile::exists(plugins) != SafeFile::exists(resources)) {
        // One of the two was written by hand: only the missing one is made.
        if (!SafeFile::exists(plugins))
            SafeFile::replace(plugins, pluginText);
        else
            SafeFile::replace(resources, "# Written by the editor\n" + general + "\n" + objects + "\n" + others);
        return;
    }
    SafeFile::replace(plugins, pluginText);
    SafeFile::replace(resources, "# Written by the editor\n" + general + "\n" + objects + "\n" + others);
}

void ProgramFolders::seedWorld(const std::string& folder) const
{
    makeFolders(folder + "/Media");
    for (const std::string& root : media) {
        // A media root without a seed folder sets the error code and yields no entries, so it is
        // passed over instead of failing.
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(root + "/seed", error)) {
            const fs::path target = fs::path(folder) / "Media" / entry.path().filename();
            // Files already in the world are never overwritten, so seeding again at each start
            // keeps the user's changes. For a name found in two roots, the earlier root's file
            // wins. Subfolders are not copied.
            if (!entry.is_regular_file() || fs::exists(target))
                continue;
            fs::copy_file(entry.path(), target, error);
            if (error)
                throw std::runtime_error(target.string() + ": cannot make it (" + error.message() + ")");
        }
    }
}
