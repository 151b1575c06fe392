#pragma once

#include "GlMediaEngine.h"
#include "TerrainMedia.h"

#include "LayersTextures.h"
#include "Terrain.h"

#include <memory>
#include <string>
#include <vector>

namespace terraintest {

// Collects the engine log's lines while alive.
class LogCapture : public Ogre::LogListener {
public:
    LogCapture();
    ~LogCapture() override;
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override;
    bool contains(const std::string& text) const;
    std::vector<std::string> lines;
};

// A RenderSystem_GL window with the project's media, a scratch folder holding a flat 1000 x 1000
// "mapa.bin" and a 1000 x 1000 "terrain.png" (colours from layerColour), the scene manager in the
// shared record and the page parent node "Kafle".
class TerrainGl : public testsupport::GlMediaEngine {
protected:
    void addMedia() override;
    void SetUp() override;
    void TearDown() override;
    // Runs before the test's engine objects go, while the root is still alive.
    virtual void releaseEngineObjects() {}

    bool hasMaterial(const std::string& name);
    bool hasTexture(const std::string& name);
    bool hasMesh(const std::string& name);
    // Number of registered materials / textures whose name starts with `prefix`.
    size_t countMaterials(const std::string& prefix);
    size_t countTextures(const std::string& prefix);

    std::unique_ptr<MediaFolder> folder_;
    Ogre::SceneNode* kafle_ = nullptr;
};

} // namespace terraintest
