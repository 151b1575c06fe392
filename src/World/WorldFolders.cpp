/*
 * Starts the world tool as a child process to make a new world, and copies a world's other files
 * into a new folder so that a save can complete it there. saveAs() ties the steps together: it
 * prepares the target, makes it the process's current folder, runs the caller's save and goes back
 * if that fails. Failures come back as text, and an empty string means success.
 */
#include "WorldFolders.h"

#include "ProgramFolders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Files a save writes itself, and what never travels with a world.
bool leftBehind(const std::string& name)
{
    // layers.cfg is not listed because a save writes it only when the ground layers changed;
    // unchanged, it reaches the new folder only by being copied.
    static const char* const written[] = {"mapa.bin", "terrain.png", "terrain2.png", "scene.xml"};
    for (const char* file : written)
        if (name == file)
            return true;
    // The leading dot covers the save's journal, and the searches match anywhere in the name, so
    // "terrain.png.bak" stays behind.
    return name.empty() || name[0] == '.' || name.find(".bak") != std::string::npos ||
           name.find(".damaged-") != std::string::npos;
}

} // namespace

std::string WorldFolders::toolPath()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    const fs::path here = error ? fs::path(".") : exe.parent_path();
    // Falls back to "worldtool" without testing for it, so a missing tool shows up only when
    // make() tries to start it.
    return (here / (fs::exists(here / "world-editor-tool") ? "world-editor-tool" : "worldtool")).string();
}

std::string WorldFolders::make(const std::string& tool, const std::string& folder, long width, long height, long ground)
{
    int out[2];
    if (::pipe(out) != 0)
        return std::string("cannot start the world tool (") + std::strerror(errno) + ")";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors share one pipe, so the message is caught whichever of the two the tool
    // writes to.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string size = std::to_string(width) + "x" + std::to_string(height), flat = std::to_string(ground);
    // The pointers reach into `tool`, `folder`, `size` and `flat`, which have to live until
    // posix_spawn() returns. A world of 513 by 513 is passed as "--size 513x513".
    const char* argv[] = {tool.c_str(), "new", folder.c_str(), "--size", size.c_str(), "--height", flat.c_str(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string said;
    char buffer[512];
    // Reading ends once no writer is left, which is why the parent closed its own writing end
    // first. It comes before waitpid() because a tool facing a full pipe would never exit.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(n));
    ::close(out[0]);
    // posix_spawn() returns its error number and need not set errno, so `spawned` is what gets
    // explained. There is no child to wait for in this case.
    if (spawned != 0)
        return tool + ": cannot start it (" + std::strerror(spawned) + ")";
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool ended by a signal counts as failed too, whatever it printed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::string();
    // The tool's first line says what was wrong.
    const std::string first = said.substr(0, said.find('\n'));
    return first.empty() ? "the world tool failed" : first;
}

std::string WorldFolders::prepareCopy(const std::string& source, const std::string& target, bool withSettings)
{
    std::error_code error;
    if (fs::exists(target, error) && !fs::is_directory(target, error))
        return target + " is a file, not a folder.";
    if (ProgramFolders::holdsWorld(target))
        return target + " holds a world already: choose a new or empty folder.";
    if (fs::equivalent(source, target, error))
        return "That is the world's own folder: use Save.";
    // Makes missing parent folders as well, and a Media/ that is already there is no error.
    fs::create_directories(fs::path(target) / "Media", error);
    if (error)
        return target + "/Media: cannot make it (" + error.message() + ")";
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(source) / "Media", error)) {
        const std::string name = entry.path().filename().string();
        if (leftBehind(name))
            continue;
        std::error_code copied;
        // Folders are copied with their contents, and a file the target already has is kept.
        fs::copy(entry.path(), fs::path(target) / "Media" / name, fs::copy_options::recursive | fs::copy_options::skip_existing,
                 copied);
        if (copied)
            return target + "/Media/" + name + ": cannot copy it (" + copied.message() + ")";
    }
    if (withSettings)
        carrySettings(source, target);
    return std::string();
}

std::string WorldFolders::saveAs(const std::string& world, const std::string& target, bool withSettings,
                                 const std::function<bool()>& save)
{
    std::error_code error;
    // Asked before prepareCopy() makes the folder, since afterwards it would exist either way.
    const bool existed = fs::exists(target, error);
    const std::string why = prepareCopy(world, target, withSettings);
    if (!why.empty())
        return why;
    // Moves the whole process, and a successful save leaves it in `target`. Going back starts from
    // there, so a relative `world` would be looked up inside `target`.
    if (::chdir(target.c_str()) != 0)
        return target + ": cannot go there (" + std::strerror(errno) + ")";
    if (save())
        return std::string();
    // The save said why; the world stays in its own folder.
    if (::chdir(world.c_str()) != 0)
        return "The world could not be saved there, and its own folder " + world + " cannot be entered again.";
    // Only a folder that was missing at the start is removed, and only after the process has left
    // it. One that existed keeps what was copied into it.
    if (!existed)
        fs::remove_all(target, error);
    return "The world could not be saved there.";
}

void WorldFolders::carrySettings(const std::string& from, const std::string& to)
{
    for (const char* name : {"ogre.cfg", "editor.cfg"}) {
        std::error_code error;
        const fs::path there = fs::path(to) / name;
        // Settings the target already has win over those of `from`, and a failed copy is not
        // reported.
        if (fs::exists(fs::path(from) / name, error) && !fs::exists(there, error))
            fs::copy_file(fs::path(from) / name, there, error);
    }
}
