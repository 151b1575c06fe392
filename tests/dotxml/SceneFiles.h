#pragma once

#include "DotSceneLoader.h"
#include "DotSceneSaver.h"
#include "TestEngine.h"

#include <string>
#include <vector>

// A headless scene with the project's meshes in "General" (no materials: entities draw
// nothing here), a folder for the documents a test writes, and the engine log's messages.
class SceneFiles : public testsupport::HeadlessEngine, public Ogre::LogListener {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a document into the test's folder (a location of "General").
    void write(const std::string& name, const std::string& content);
    // Loads a scene document given as text.
    void loadScene(const std::string& content);
    // Inserts a template document given as text at `at`.
    void insert(const std::string& content, const Ogre::Vector3& at);
    bool logged(const std::string& message) const;
    // A node made by the loader, found by name anywhere below the root (null when there is none).
    Ogre::SceneNode* node(const std::string& name) const;
    std::string saved() { return Ogre::DotSceneSaver(scene_).sceneToXML(); }

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override
    {
        messages_.push_back(message);
    }

    Ogre::DotSceneLoader loader_;
    std::string folder_;
    std::vector<std::string> messages_;
};
