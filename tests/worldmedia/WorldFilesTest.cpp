// The default world's data files: heightmap landmarks, layer image, scene file and object
// templates, and the generator's determinism.

#include "TestEngine.h"

#include "../../tools/worldgen/Landmarks.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace worldgen;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, not an
// error, so callers check the size or emptiness themselves.
std::vector<char> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The map file decoded into signed heights, row after row, kMapSize samples to a row. The tests
// use it as the measure for landmarks and for where scene objects stand.
class Heightmap {
public:
    Heightmap()
    {
        const std::vector<char> bytes = readFile(fs::path(MEDIA_BUILD_DIR) / "seed" / "mapa.bin");
        size = bytes.size();
        samples.resize(bytes.size() / 2);
        // Each sample is two bytes, low byte first. The casts to uint8_t stop a negative char from
        // spreading its sign over the high byte: bytes 9C FF become 0xFF9C, which is -100 as
        // int16_t.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                                  (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    }
    // There is no bounds check: x and y must both lie in 0 to kMapSize - 1, and an x past the
    // row's end would read from the next row.
    int at(int x, int y) const { return samples[static_cast<std::size_t>(y) * kMapSize + x]; }
    int at(const Sample& s) const { return at(s.x, s.y); }
    // Ground height under a world point, interpolated between the four samples around it.
    float ground(float x, float z) const
    {
        // World origin falls on sample kMapCentre, and floor rather than a plain cast keeps the
        // fractions in 0 to 1 for negative positions too. Because column c + 1 and row r + 1 are
        // read as well, the point must lie at least one sample inside the far edges. With 10 and
        // 20 on the upper row and tx 0.25, top is 12.5.
        const float fx = x / kUnitsPerSample + kMapCentre, fz = z / kUnitsPerSample + kMapCentre;
        const int c = static_cast<int>(std::floor(fx)), r = static_cast<int>(std::floor(fz));
        const float tx = fx - c, tz = fz - r;
        const float top = at(c, r) * (1 - tx) + at(c + 1, r) * tx;
        const float bottom = at(c, r + 1) * (1 - tx) + at(c + 1, r + 1) * tx;
        return top * (1 - tz) + bottom * tz;
    }

    // Length of the file in bytes, twice the number of samples.
    std::size_t size = 0;
    std::vector<std::int16_t> samples;
};

const std::set<std::string> kMeshes = {"ninja.mesh", "sphere.mesh", "tree.mesh", "pine.mesh", "rock.mesh",
                                       "house.mesh", "crate.mesh", "fence.mesh", "lamppost.mesh", "well.mesh"};

// A missing attribute counts as false, and the match is exact, so "True" or "yes" is false as
// well.
bool isTrue(const TiXmlElement* e, const char* name)
{
    const char* v = e->Attribute(name);
    return v && (std::string(v) == "true" || std::string(v) == "1");
}

// Walks the tree depth first and appends matches in document order. The starting element itself is
// not tested, only what lies below it, and out is added to, not cleared.
void collect(const TiXmlElement* e, const char* tag, std::vector<const TiXmlElement*>& out)
{
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (c->ValueStr() == tag)
            out.push_back(c);
        collect(c, tag, out);
    }
}

// Checks that hold for every document in the dotScene vocabulary of this world: the expected root,
// every node, entity and light named, every mesh one that the world's mesh set provides.
void checkDocument(const TiXmlDocument& doc, const std::string& file, const std::string& rootName)
{
    // ASSERT macros need a function that returns void, and they leave only this helper: the
    // calling test carries on after a failure here.
    ASSERT_FALSE(doc.Error()) << file << ": " << doc.ErrorDesc();
    const TiXmlElement* root = doc.RootElement();
    ASSERT_NE(root, nullptr) << file;
    EXPECT_EQ(root->ValueStr(), rootName) << file;
    for (const char* tag : {"node", "entity", "light"}) {
        std::vector<const TiXmlElement*> found;
        collect(root, tag, found);
        // An object template's root is itself a node, which collect leaves out, so it is added by
        // hand to have its name checked too.
        if (root->ValueStr() == tag)
            found.push_back(root);
        for (const TiXmlElement* e : found) {
            const char* name = e->Attribute("name");
            EXPECT_TRUE(name && *name) << file << ": a " << tag << " without a name";
        }
    }
    std::vector<const TiXmlElement*> entities;
    collect(root, "entity", entities);
    for (const TiXmlElement* e : entities) {
        const char* mesh = e->Attribute("meshFile");
        ASSERT_NE(mesh, nullptr) << file;
        EXPECT_TRUE(kMeshes.count(mesh)) << file << ": unknown mesh " << mesh;
    }
}

// Looks at the folder's own entries only, not at subfolders. Directory order is unspecified, so
// the paths are sorted to make the tests visit them in the same order each time.
std::vector<fs::path> templates(const char* folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(MEDIA_SOURCE_DIR) / folder))
        if (entry.path().extension() == ".oxml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(WorldHeightmap, IsTheWholeMapOfSixteenBitSamples)
{
    // 1000 x 1000 samples of two bytes each.
    EXPECT_EQ(Heightmap().size, 2000000u);
}

TEST(WorldHeightmap, LandmarksStandWhereTheGeneratorPutsThem)
{
    const Heightmap map;
    // Fatal, because the lookups below index the samples unchecked and a short file would send
    // them out of range.
    ASSERT_EQ(map.samples.size(), 1000000u);

    // A cliff a walking figure cannot climb: the plateau's height between neighbouring samples.
    EXPECT_GT(map.at(kCliffTop) - map.at(kCliffFoot), 200);
    EXPECT_NEAR(map.at(kPlateau), kPlateauHeight, 10);
    EXPECT_NEAR(map.at(kCliffTop), kPlateauHeight, 10);

    EXPECT_LT(map.at(kValley), -50);
    EXPECT_EQ(map.at(kSettlement), kSettlementHeight);
    // The last sample inside the settlement's radius along +x must be as high as its centre, so
    // the levelled ground reaches out to the rim.
    EXPECT_EQ(map.at(kSettlement.x + kSettlementRadius - 1, kSettlement.y), kSettlementHeight);

    // Gentle around the start: no step between neighbouring samples a figure would balk at.
    int steepest = 0;
    // Covers 31 x 31 samples centred on the start. Each is compared with its right and lower
    // neighbour only, which is enough to meet every adjoining pair inside the block once.
    for (int y = kStart.y - 15; y <= kStart.y + 15; ++y)
        for (int x = kStart.x - 15; x <= kStart.x + 15; ++x)
            steepest = std::max({steepest, std::abs(map.at(x + 1, y) - map.at(x, y)),
                                 std::abs(map.at(x, y + 1) - map.at(x, y))});
    EXPECT_LT(steepest, 10);
    EXPECT_GT(map.at(kStart), 0);

    // i runs along an edge and d goes inwards from it, so the four checks cover the first rows,
    // the first columns, the last rows and the last columns. Corners are simply visited twice.
    for (int i = 0; i < kMapSize; ++i)
        for (int d = 0; d < kFlatBorder; ++d) {
            ASSERT_EQ(map.at(i, d), 0) << i << "," << d;
            ASSERT_EQ(map.at(d, i), 0) << d << "," << i;
            ASSERT_EQ(map.at(i, kMapSize - 1 - d), 0);
            ASSERT_EQ(map.at(kMapSize - 1 - d, i), 0);
        }
}

class WorldLayerImage : public testsupport::HeadlessEngine {};

TEST_F(WorldLayerImage, CoversTheHeightmapGridInEightBitRgbPaintedToTheLand)
{
    // The plugin brings the PNG decoder, so it has to be loaded before the image is.
    loadPlugin("Codec_STBI");
    const std::vector<char> bytes = readFile(fs::path(MEDIA_BUILD_DIR) / "seed" / "terrain.png");
    // The stream reads straight from the vector's memory and does not free it, so bytes must
    // outlive the stream.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size()));
    Ogre::Image image;
    image.load(stream, "png");
    EXPECT_EQ(image.getWidth(), 1000u);
    EXPECT_EQ(image.getHeight(), 1000u);
    EXPECT_EQ(image.getFormat(), Ogre::PF_BYTE_RGB);
    EXPECT_EQ(Ogre::PixelUtil::getComponentCount(image.getFormat()), 3u);

    struct Case {
        const char* where;
        Sample at;
        int channel; // 0 red = dirt, 1 green = rock, 2 blue = grass
    };
    const Case cases[] = {
        {"cliff face", {kCliffTop.x - 1, kCliffTop.y}, 1},
        {"gentle meadow near the start", {kStart.x - 8, kStart.y + 6}, 2},
        {"path from the start into the settlement", {510, 521}, 0},
        {"valley floor", kValley, 0},
    };
    for (const Case& c : cases) {
        const Ogre::ColourValue colour = image.getColourAt(c.at.x, c.at.y, 0);
        const float weights[3] = {colour.r, colour.g, colour.b};
        // The index of the largest weight is the channel that dominates: (0.1, 0.7, 0.2) gives 1,
        // rock. On a tie the lower index wins.
        EXPECT_EQ(std::max_element(weights, weights + 3) - weights, c.channel) << c.where;
    }
}

TEST(WorldSceneFile, IsADotSceneOfNamedObjectsOnTheGround)
{
    const fs::path file = fs::path(MEDIA_SOURCE_DIR) / "seed" / "scene.xml";
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(file.string()));
    checkDocument(doc, file.string(), "scene");
    const TiXmlElement* scene = doc.RootElement();

    const TiXmlElement* environment = scene->FirstChildElement("environment");
    ASSERT_NE(environment, nullptr);
    EXPECT_NE(environment->FirstChildElement("colourAmbient"), nullptr);
    EXPECT_NE(environment->FirstChildElement("fog"), nullptr);
    // Either kind of sky will do.
    EXPECT_TRUE(environment->FirstChildElement("skyDome") || environment->FirstChildElement("skyBox"));

    const TiXmlElement* nodes = scene->FirstChildElement("nodes");
    ASSERT_NE(nodes, nullptr);
    const Heightmap map;
    int groups = 0;
    for (const TiXmlElement* node = nodes->FirstChildElement("node"); node; node = node->NextSiblingElement("node")) {
        ++groups;
        EXPECT_TRUE(isTrue(node, "joint")) << node->Attribute("name");
        const TiXmlElement* p = node->FirstChildElement("position");
        ASSERT_NE(p, nullptr);
        // A query for a missing attribute leaves its variable alone, so an absent coordinate
        // counts as 0.
        double x = 0, y = 0, z = 0;
        p->QueryDoubleAttribute("x", &x);
        p->QueryDoubleAttribute("y", &y);
        p->QueryDoubleAttribute("z", &z);
        // A lamp group's node holds its light up at the lamp's head; its post, on the first
        // child node, is what stands on the ground.
        if (!node->FirstChildElement("entity") && node->FirstChildElement("light")) {
            const TiXmlElement* post = node->FirstChildElement("node");
            ASSERT_NE(post, nullptr) << node->Attribute("name");
            ASSERT_NE(post->FirstChildElement("entity"), nullptr) << node->Attribute("name");
            double below = 0;
            post->FirstChildElement("position")->QueryDoubleAttribute("y", &below);
            // The post's y is relative to its parent, so the two add up: a node at 42 with its
            // post at -5 stands at 37. The ground is still looked up under the parent's x and z.
            y += below;
        }
        EXPECT_NEAR(y, map.ground(static_cast<float>(x), static_cast<float>(z)), 1.0) << node->Attribute("name");
    }
    EXPECT_GE(groups, 5);

    // Wandering figures, query flags 1, 3 and absent, a point and a spot light in joint groups.
    std::vector<const TiXmlElement*> entities, lights;
    collect(scene, "entity", entities);
    int figures = 0;
    std::set<std::string> flags;
    for (const TiXmlElement* e : entities) {
        if (isTrue(e, "lod") && std::string(e->Attribute("meshFile")) == "ninja.mesh")
            ++figures;
        // A missing flag is recorded under its own word, so that the check below can demand at
        // least one entity without the attribute. Other values may occur as well.
        flags.insert(e->Attribute("queryflag") ? e->Attribute("queryflag") : "absent");
    }
    EXPECT_GE(figures, 3);
    EXPECT_TRUE(flags.count("1") && flags.count("3") && flags.count("absent"));

    std::set<std::string> lightTypes;
    // Lights are gathered group by group, so one that sits outside the top-level nodes does not
    // count towards the two types.
    for (const TiXmlElement* node = nodes->FirstChildElement("node"); node; node = node->NextSiblingElement("node")) {
        std::vector<const TiXmlElement*> inGroup;
        collect(node, "light", inGroup);
        for (const TiXmlElement* light : inGroup)
            lightTypes.insert(light->Attribute("type"));
    }
    EXPECT_TRUE(lightTypes.count("point") && lightTypes.count("spot"));
}

TEST(WorldObjectTemplates, AreJointNodeTreesOfKnownMeshes)
{
    struct Folder {
        const char* name;
        std::size_t atLeast;
    };
    bool anyLight = false;
    // The counts are minimums, so adding templates does not break the test, while an empty folder
    // does.
    for (const Folder& folder : {Folder{"objects", 4}, Folder{"otherobjects", 2}}) {
        const std::vector<fs::path> files = templates(folder.name);
        EXPECT_GE(files.size(), folder.atLeast) << folder.name;
        for (const fs::path& file : files) {
            TiXmlDocument doc;
            ASSERT_TRUE(doc.LoadFile(file.string())) << file;
            checkDocument(doc, file.string(), "node");
            EXPECT_TRUE(isTrue(doc.RootElement(), "joint")) << file;
            std::vector<const TiXmlElement*> lights;
            collect(doc.RootElement(), "light", lights);
            // Lights in the first folder are ignored: one light template anywhere in otherobjects
            // is enough, which is why the flag is checked after both loops.
            if (std::string(folder.name) == "otherobjects" && !lights.empty())
                anyLight = true;
        }
    }
    EXPECT_TRUE(anyLight) << "no light template among the other objects";
}

TEST(WorldGenerator, GivesTheSameFilesEveryRun)
{
    // The random suffix keeps runs that share the temporary folder from writing into each other's
    // output.
    const fs::path out = fs::temp_directory_path() / ("worldgen-" + std::to_string(std::random_device()()));
    // The quotes keep a path with spaces together as one shell argument.
    const std::string cmd = "'" PROJECT_BUILD_DIR "/tools/worldgen/worldgen' '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* file : {"seed/mapa.bin", "seed/terrain.png", "world/Dirt.jpg", "world/terr_rock6.jpg",
                             "world/grass_1024.jpg", "world/world_sky.jpg"}) {
        const std::vector<char> again = readFile(out / file);
        // Two missing files would both read as empty and compare equal, so emptiness has to be
        // ruled out before the comparison means anything.
        EXPECT_FALSE(again.empty()) << file;
        EXPECT_TRUE(again == readFile(fs::path(MEDIA_BUILD_DIR) / file)) << file << " differs between runs";
    }
    // Reached even when a comparison failed, since those checks are not fatal. If the generator
    // itself fails, the test ends earlier and its folder stays.
    fs::remove_all(out);
}
