/*
 * Sets up a temporary folder as a resource location, passes documents through it to the loader,
 * and offers lookups for the results. SetUp starts the engine before it touches resources or the
 * log, and TearDown goes the other way, deleting the folder last.
 */
#include "SceneFiles.h"

#include <filesystem>
#include <fstream>
#include <functional>

void SceneFiles::SetUp()
{
    HeadlessEngine::SetUp();
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/scene-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The folder is writable, as a working folder's "Media/" is: saves go to it.
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(folder_, "FileSystem", "General", false, false);
    groups.addResourceLocation(MEDIA_BUILD_DIR "/world", "FileSystem", "General");
    groups.initialiseAllResourceGroups();
    scene_->getRootSceneNode()->createChildSceneNode("Kafle");
    logs_->getDefaultLog()->addListener(this);
}

void SceneFiles::TearDown()
{
    logs_->getDefaultLog()->removeListener(this);
    HeadlessEngine::TearDown();
    std::filesystem::remove_all(folder_);
}

void SceneFiles::write(const std::string& name, const std::string& content)
{
    // Has to be asked before the write, which creates the file.
    const bool known = std::filesystem::exists(folder_ + "/" + name);
    std::ofstream(folder_ + "/" + name, std::ios::binary) << content;
    // A location's index is made when it is added; a new file must be declared to be found.
    if (!known) {
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.removeResourceLocation(folder_, "General");
        groups.addResourceLocation(folder_, "FileSystem", "General", false, false);
    }
}

void SceneFiles::loadScene(const std::string& content)
{
    write("test.scene", content);
    loader_.parseDotScene("test.scene", "General", scene_, nullptr, "");
    refresh();
}

void SceneFiles::insert(const std::string& content, const Ogre::Vector3& at)
{
    write("test.oxml", content);
    loader_.parseDotNode("test.oxml", "General", scene_, at, nullptr, "");
    refresh();
}

bool SceneFiles::logged(const std::string& message) const
{
    // The whole message must match; a part of it is not enough.
    for (const std::string& m : messages_)
        if (m == message)
            return true;
    return false;
}

Ogre::SceneNode* SceneFiles::node(const std::string& name) const
{
    // A std::function, because the lambda calls itself by name. The search goes depth first, so of
    // two nodes with one name the first in tree order wins.
    std::function<Ogre::SceneNode*(Ogre::Node*)> find = [&](Ogre::Node* parent) -> Ogre::SceneNode* {
        for (Ogre::Node* child : parent->getChildren()) {
            if (child->getName() == name)
                return static_cast<Ogre::SceneNode*>(child);
            if (Ogre::SceneNode* found = find(child))
                return found;
        }
        return nullptr;
    };
    return find(scene_->getRootSceneNode());
}
