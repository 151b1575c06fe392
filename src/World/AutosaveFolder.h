#pragma once

#include <string>
#include <vector>

/** One autosave folder on disk: "autosave.info" and the files it lists. Reads the list, tells
    whether every listed file is whole and readable, and writes an autosave into a folder whole
    (into "<folder>-new", put in place by two renames) or as an addition to the one there (new
    files, then the list replaced). Touches nothing but the folders it is given, so it may run on
    any thread; the Autosaver decides when, where and what.

    The list: "format 2", "written <time>", a "base <name> <size> <seconds> <nanoseconds>" (or
    "base <name> none") line for each Media/ file the blocks apply to, then "<file> <size>" for
    each file, the files of blocks in the order they apply. A list without "format" is of an
    autosave of whole files (mapa.bin, terrain.png, scene.xml) written by an earlier version. */
class AutosaveFolder {
public:
    static const char* const INFO;
    // The scene file of an autosave of whole files.
    static const char* const WHOLE_SCENE;

    // A file of the autosave and its size.
    struct Listed {
        std::string name;
        long long size = 0;
    };

    // What a folder's list says: its form (1: whole files, 2: changes to Media/'s files), the
    // "base" lines, and its files in order.
    struct Listing {
        int format = 1;
        std::vector<std::string> bases;
        std::vector<Listed> files;

        static bool isBlocks(const std::string& name);
        static bool isScene(const std::string& name);
        static bool isGround(const std::string& name);
        static bool isInstances(const std::string& name);
        // The N of a file "name-N.ext" (0 for other names).
        static int number(const std::string& name);
        // The listed files of a kind, in order, and the last of them ("" when none).
        std::vector<std::string> named(bool (*kind)(const std::string&)) const;
        std::string last(bool (*kind)(const std::string&)) const;
        // The scene file of the autosave.
        std::string scene() const;
    };

    // What one autosave writes, and what it wrote.
    struct Contents {
        // The number of its new files; the file of blocks (none when no block changed).
        int index = 1;
        std::vector<unsigned char> blocks;
        std::size_t blockCount = 0;
        std::string scene;
        // The ground layers' file (empty: the layers are Media/'s), and the instances' file (not
        // written: the instances are Media/'s).
        std::string ground;
        std::string instances;
        bool withInstances = false;
        // The list's "base" lines; for an addition, the files of blocks there already and the
        // files the new list no longer names (removed once it is in place).
        std::string bases;
        std::vector<Listed> earlier;
        std::vector<std::string> replaced;
        // Written: the new list's files of blocks, scene and ground layers, and all their bytes.
        std::vector<Listed> changes;
        std::string sceneName, groundName, instancesName;
        long long bytes = 0;
    };

    // The list of the autosave in `folder`; std::runtime_error when it cannot be read.
    static Listing list(const std::string& folder);
    // Why the autosave in `folder` with `listing` cannot be used: a listed file missing, of
    // another size than listed, or not readable as what it stands for; "" when it can.
    static std::string problem(const std::string& folder, const Listing& listing);
    // Removes what a kill left beside the listed files (an unfinished addition, temporaries).
    static void removeUnlisted(const std::string& folder, const Listing& listing);
    // The "base" line of the file `name` of the folder `media` as it is now.
    static std::string baseLine(const std::string& media, const std::string& name);

    // Writes `contents` as the new autosave in `folder`; "" or what failed (the previous
    // autosave then stands).
    static std::string writeWhole(const std::string& folder, Contents& contents);
    // Adds `contents` to the autosave in `folder`; "" or what failed (the previous one stands,
    // and what this addition wrote is removed).
    static std::string add(const std::string& folder, Contents& contents);

    // Removes a folder of plain files; nothing when it is not there.
    static void remove(const std::string& path);
    // Makes a folder and the folders above it that are missing; std::runtime_error when it cannot.
    static void make(const std::string& path);
    // The whole of a file; std::runtime_error when it cannot be read.
    static std::string read(const std::string& path);

private:
    static void writeFiles(const std::string& into, Contents& contents);
};
