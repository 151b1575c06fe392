/*
 * Sets up a GL fixture on a generated terrain and offers checks on the log and the resource
 * managers. The base SetUp calls addMedia, so the scratch files exist before the groups are
 * initialised; the scene manager is shared and the page node made after that. TearDown first lets
 * derived fixtures drop their engine objects, and deletes the folder once the engine is gone.
 */
#include "TerrainGl.h"

#include "DataConnectSing.h"
#include "DataConnector.h"

#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreTextureManager.h>

#include <filesystem>
#include <fstream>

namespace terraintest {

LogCapture::LogCapture() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }

// The default log must still exist here, so a capture has to end before the fixture's engine does.
LogCapture::~LogCapture() { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }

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

void TerrainGl::addMedia()
{
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
    folder_ = std::make_unique<MediaFolder>();
    folder_->writeHeightmap("mapa.bin", 1000, 1000, [](long, long) { return short(0); });
    folder_->writeImage("terrain.png", 1000, 1000, layerColour);
    folder_->registerInGeneral();
}

void TerrainGl::SetUp()
{
    GlMediaEngine::SetUp();
    if (HasFatalFailure())
        return;
    DataConnectSing::getSingleton()->getDataConnector()->mSceneMgr = scene_;
    kafle_ = scene_->getRootSceneNode()->createChildSceneNode("Kafle");
}

void TerrainGl::TearDown()
{
    releaseEngineObjects();
    // The record is shared beyond this fixture; clearing it keeps a pointer to the destroyed scene
    // manager from reaching the next test.
    DataConnectSing::getSingleton()->getDataConnector()->mSceneMgr = nullptr;
    GlMediaEngine::TearDown();
    folder_.reset();
}

// True once a resource of that name is registered in "General", whether or not it is loaded.
bool TerrainGl::hasMaterial(const std::string& name)
{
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
size_t countPrefixed(Ogre::ResourceManager& manager, const std::string& prefix)
{
    size_t n = 0;
    Ogre::ResourceManager::ResourceMapIterator it = manager.getResourceIterator();
    // compare looks at the first prefix.size() characters, so a name shorter than the prefix does
    // not match.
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
