#include "TerrainGl.h"

#include "DataConnectSing.h"
#include "DataConnector.h"

#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreTextureManager.h>

#include <filesystem>
#include <fstream>

namespace terraintest {

namespace {

// Looks at the top level of each directory and accepts any file ending in .program, whatever it
// declares.
bool projectHasTerrainPrograms()
{
    for (const char* dir : {MEDIA_SOURCE_DIR "/world", MEDIA_BUILD_DIR "/world"}) {
        // directory_iterator throws on a path that does not exist, so an absent folder has to be
        // skipped first.
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".program")
                return true;
    }
    return false;
}

// Minimal blend programs with the samplers and colour the page material sets.
void writeStandInPrograms(MediaFolder& folder)
{
    folder.writeBytes("StandInTerrainVP.vert", "#version 120\n"
                                               "varying vec2 uv;\n"
                                               "void main()\n"
                                               "{\n"
                                               "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                               "    uv = gl_MultiTexCoord0.xy;\n"
                                               "}\n");
    // Red, green and blue of the alpha map weigh the three textures: (0.5, 0.5, 0) mixes the first
    // two equally and leaves out the third. The weights are not normalised, so a sum above 1
    // brightens the result.
    folder.writeBytes("StandInTerrainFP.frag",
                      "#version 120\n"
                      "uniform sampler2D alpha;\n"
                      "uniform sampler2D texture0;\n"
                      "uniform sampler2D texture1;\n"
                      "uniform sampler2D texture2;\n"
                      "uniform vec4 ambient;\n"
                      "varying vec2 uv;\n"
                      "void main()\n"
                      "{\n"
                      "    vec3 w = texture2D(alpha, uv).rgb;\n"
                      "    vec3 c = texture2D(texture0, uv).rgb * w.r + texture2D(texture1, uv).rgb * w.g +\n"
                      "             texture2D(texture2, uv).rgb * w.b;\n"
                      "    gl_FragColor = vec4(c, 1.0) * ambient;\n"
                      "}\n");
    // Refers to both sources by the file names used above, so a rename has to be made in both
    // places.
    folder.writeBytes("StandInTerrain.program", "vertex_program TerrainVP glsl\n"
                                                "{\n"
                                                "    source StandInTerrainVP.vert\n"
                                                "}\n"
                                                "\n"
                                                "fragment_program TerrainFP glsl\n"
                                                "{\n"
                                                "    source StandInTerrainFP.frag\n"
                                                "}\n");
}

} // namespace

// The log keeps a plain pointer to the listener, so the object must not move while registered, and
// the destructor has to remove it.
LogCapture::LogCapture() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }

LogCapture::~LogCapture() { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }

// The level is ignored, so ordinary messages are recorded along with warnings and errors.
void LogCapture::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&)
{
    lines.push_back(message);
}

bool LogCapture::contains(const std::string& text) const
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void TerrainGl::SetUp()
{
    GlEngine::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // code below would run on a half-built engine.
    if (HasFatalFailure())
        return;
    // Padding would enlarge mesh bounds, while the page tests compare them with exact heights such
    // as 77.
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
    // Has to come before the resourceExists check below, so that the project's own textures are
    // found and not replaced.
    addProjectMedia();

    folder_ = std::make_unique<MediaFolder>();
    folder_->writeHeightmap("mapa.bin", 1000, 1000, [](long, long) { return short(0); });
    folder_->writeImage("terrain.png", 1000, 1000, layerColour);
    if (!projectHasTerrainPrograms())
        writeStandInPrograms(*folder_);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const char* texture : {"Dirt.jpg", "terr_rock6.jpg", "grass_1024.jpg"})
        if (!groups.resourceExists("General", texture)) {
            // Red and green run from 0 to 15 / 16 across the image. The rename afterwards frees
            // the name standin.png for the next missing texture.
            folder_->writeImage("standin.png", 16, 16, [](unsigned x, unsigned y) {
                return Ogre::ColourValue(x / 16.0f, y / 16.0f, 0.5f);
            });
            std::filesystem::rename(folder_->file("standin.png"), folder_->file(texture));
        }
    // Comes after the last file is written and before initialisation, which parses the .program
    // script.
    folder_->registerInGeneral();
    groups.initialiseAllResourceGroups();

    DataConnectSing::getSingleton()->getDataConnector()->mSceneMgr = scene_;
    kafle_ = scene_->getRootSceneNode()->createChildSceneNode("Kafle");
}

void TerrainGl::TearDown()
{
    // Engine objects go first, while the scene still exists. The folder goes last, because the
    // engine has it registered until its own TearDown is done.
    releaseEngineObjects();
    DataConnectSing::getSingleton()->getDataConnector()->mSceneMgr = nullptr;
    GlEngine::TearDown();
    folder_.reset();
}

bool TerrainGl::hasMaterial(const std::string& name)
{
    // getByName gives an empty pointer for an unknown name and creates nothing, so asking does not
    // change the result.
    return bool(Ogre::MaterialManager::getSingleton().getByName(name, "General"));
}

bool TerrainGl::hasTexture(const std::string& name)
{
    return bool(Ogre::TextureManager::getSingleton().getByName(name, "General"));
}

bool TerrainGl::hasMesh(const std::string& name)
{
    return bool(Ogre::MeshManager::getSingleton().getByName(name, "General"));
}

namespace {
// Covers the manager's resources in all groups, while the lookups above ask for General. A name
// shorter than the prefix does not match, and an empty prefix matches everything.
size_t countPrefixed(Ogre::ResourceManager& manager, const std::string& prefix)
{
    size_t n = 0;
    Ogre::ResourceManager::ResourceMapIterator it = manager.getResourceIterator();
    while (it.hasMoreElements())
        if (it.getNext()->getName().compare(0, prefix.size(), prefix) == 0)
            ++n;
    return n;
}
} // namespace

size_t TerrainGl::countMaterials(const std::string& prefix)
{
    return countPrefixed(Ogre::MaterialManager::getSingleton(), prefix);
}

size_t TerrainGl::countTextures(const std::string& prefix)
{
    return countPrefixed(Ogre::TextureManager::getSingleton(), prefix);
}

} // namespace terraintest
