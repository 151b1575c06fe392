#pragma once

#include <string>

class Instances;

/** The world's instance file, Media/instances.bin: the 8 bytes "WEINST1\n"; the count of template
    names (32-bit little-endian) and each name as a byte of its length and its bytes; the count
    of instances (32-bit) and each instance in 20 bytes: x, y and z (32-bit little-endian floats),
    the turn and the size (16-bit), the lean's x and z (signed bytes), the template's index and
    a spare byte. The file is exactly that long. */
class InstanceFile {
public:
    static const char* const FILE_NAME;
    static const char* const MAGIC;
    static constexpr std::size_t RECORD = 20;

    // The file's bytes for `instances`.
    static std::string bytes(const Instances& instances);
    // Reads `data` into `instances` (replacing what they held); "" or what is wrong with it, and
    // then the instances are left as they were.
    static std::string parse(const std::string& data, Instances& instances);
    // Reads the file at `path`: "" when it was read or is missing (`found` says which), else
    // what is wrong with it ("<path>: ..."); the instances are left as they were then.
    static std::string read(const std::string& path, Instances& instances, bool* found = nullptr);
};
