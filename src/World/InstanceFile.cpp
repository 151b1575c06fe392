/*
 * Turns the scattered instances into one block of bytes and back. Writing goes field by field
 * through the small put functions, and `parse` takes the fields in the same order through a
 * bounds-aware reader, so the two must change together. `parse` gathers everything in local lists
 * and touches the instances only once the whole input has passed. `read` adds the file handling
 * around it and puts the path before any problem found.
 */
#include "InstanceFile.h"

#include "Instances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

const char* const InstanceFile::FILE_NAME = "instances.bin";
const char* const InstanceFile::MAGIC = "WEINST1\n";

namespace {

// Places a world may have: far beyond the largest world (16385 samples of 20 units).
const float FARTHEST = 1.0e7f;

// Shifting the value out byte by byte makes the order independent of the machine: 0x01020304 is
// written as 04 03 02 01.
void put32(std::string& out, std::uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        out.push_back(char((v >> (8 * b)) & 0xff));
}

void put16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void putFloat(std::string& out, float f)
{
    // Copying the bits keeps the float exact, so a value written and read again compares equal.
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(out, v);
}

// Reads little-endian numbers from a string, refusing to run past its end.
class Reader {
public:
    // Only a reference is kept, so the string must live as long as the reader.
    explicit Reader(const std::string& data) : data(data) {}
    // Subtracting is sound because `at` stays within the size as long as callers ask before each
    // read; adding `n` to `at` instead could wrap around for a huge `n`.
    bool has(std::size_t n) const { return data.size() - at >= n; }
    std::size_t left() const { return data.size() - at; }
    // The number readers check nothing themselves: the caller must have made sure with `has` or
    // `left` that the bytes are there.
    std::uint8_t u8() { return std::uint8_t(data[at++]); }
    std::uint16_t u16()
    {
        // Each char goes through an unsigned byte first. Where char is signed, 0xff would
        // otherwise become -1 and fill the upper bits of the result.
        const std::uint16_t v = std::uint16_t(std::uint8_t(data[at]) | (std::uint8_t(data[at + 1]) << 8));
        at += 2;
        return v;
    }
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= std::uint32_t(std::uint8_t(data[at + b])) << (8 * b);
        at += 4;
        return v;
    }
    float f32()
    {
        const std::uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::string text(std::size_t n)
    {
        std::string s = data.substr(at, n);
        at += n;
        return s;
    }

private:
    const std::string& data;
    std::size_t at = 0;
};

} // namespace

std::string InstanceFile::bytes(const Instances& instances)
{
    std::string out(MAGIC);
    put32(out, std::uint32_t(instances.names().size()));
    for (const std::string& name : instances.names()) {
        // The length has a single byte, so a longer name is cut to 255 bytes; the append on the
        // next line cuts at the same place, which keeps length and text in step.
        out.push_back(char(std::min<std::size_t>(name.size(), 255)));
        out.append(name, 0, 255);
    }
    // `all` lists the cells in a fixed order, so the output doesn't depend on how the hash table
    // happens to arrange them.
    const std::vector<Instances::Instance> all = instances.all();
    put32(out, std::uint32_t(all.size()));
    out.reserve(out.size() + all.size() * RECORD);
    for (const Instances::Instance& i : all) {
        putFloat(out, i.x);
        putFloat(out, i.y);
        putFloat(out, i.z);
        put16(out, i.yaw);
        put16(out, i.scale);
        out.push_back(char(i.tiltX));
        out.push_back(char(i.tiltZ));
        out.push_back(char(i.kind));
        out.push_back(char(i.spare));
    }
    return out;
}

std::string InstanceFile::parse(const std::string& data, Instances& instances)
{
    Reader in(data);
    const std::size_t magic = std::strlen(MAGIC);
    if (!in.has(magic) || in.text(magic) != MAGIC)
        return "it is not an instance file (it does not start with WEINST1)";
    if (!in.has(4))
        return "it ends before its template names";
    const std::uint32_t nameCount = in.u32();
    // Checked before the loop, so that a damaged count is reported as such and not as some broken
    // name further on.
    if (nameCount > Instances::MAX_KINDS)
        return "it names " + std::to_string(nameCount) + " templates (at most 255)";
    std::vector<std::string> names;
    for (std::uint32_t n = 0; n < nameCount; ++n) {
        if (!in.has(1))
            return "it ends within its template names";
        const std::size_t length = in.u8();
        // An empty name is refused here just as `Instances::kindOf` refuses one.
        if (length == 0 || !in.has(length))
            return "template name " + std::to_string(n + 1) + " is empty or cut short";
        names.push_back(in.text(length));
        for (const char c : names.back())
            if (std::uint8_t(c) < 32)
                return "template name " + std::to_string(n + 1) + " holds a control character";
    }
    if (!in.has(4))
        return "it ends before its count of instances";
    const std::uint32_t count = in.u32();
    // The exact length is demanded before the list is allocated, so a damaged count can't ask for
    // more memory than the data justifies. For 3 instances 60 bytes must be left; 59 or 61 are
    // both refused. It also lets the loop below read without further checks.
    if (in.left() != std::size_t(count) * RECORD)
        return "it holds " + std::to_string(in.left()) + " bytes of instances where " + std::to_string(count) +
               " instances take " + std::to_string(std::size_t(count) * RECORD);
    std::vector<Instances::Instance> list(count);
    for (std::uint32_t n = 0; n < count; ++n) {
        Instances::Instance& i = list[n];
        i.x = in.f32();
        i.y = in.f32();
        i.z = in.f32();
        i.yaw = in.u16();
        i.scale = in.u16();
        // The byte goes back through a signed type: 0xff is a lean of -1, not 255.
        i.tiltX = std::int8_t(in.u8());
        i.tiltZ = std::int8_t(in.u8());
        i.kind = in.u8();
        i.spare = in.u8();
        const bool placed = std::isfinite(i.x) && std::isfinite(i.y) && std::isfinite(i.z) && std::fabs(i.x) < FARTHEST &&
                            std::fabs(i.y) < FARTHEST && std::fabs(i.z) < FARTHEST;
        // A kind must index the names just read, so with no names any instance is refused. A lean
        // of -128 lies outside the -127 to 127 that stand for -1 to 1, and a size of 0 would leave
        // nothing to draw.
        if (!placed || i.kind >= names.size() || i.scale == 0 || i.tiltX == -128 || i.tiltZ == -128)
            return "instance " + std::to_string(n + 1) + " is damaged (its place, size, lean or template)";
    }
    // The only line that changes the caller's instances; every refusal returns before it.
    instances.assign(std::move(names), list);
    return std::string();
}

std::string InstanceFile::read(const std::string& path, Instances& instances, bool* found)
{
    std::error_code error;
    // When the check itself fails, the file counts as there, so the caller gets a problem to
    // report rather than an empty world.
    const bool there = std::filesystem::exists(path, error) || error;
    if (found)
        *found = there;
    if (!there)
        return std::string();
    // A file that is there but cannot be read is a problem, never a world without instances: a
    // save would write over it.
    std::ifstream file(path, std::ios::binary);
    // Some platforms let a directory be opened as a stream, hence the separate test.
    if (!file || std::filesystem::is_directory(path, error))
        return path + ": it could not be opened";
    std::ostringstream data;
    data << file.rdbuf();
    if (!file.good() && !file.eof())
        return path + ": it could not be read";
    const std::string problem = parse(data.str(), instances);
    return problem.empty() ? problem : path + ": " + problem;
}
