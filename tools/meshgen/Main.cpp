// Writes the world's meshes, the figure's skeleton and the object textures into one folder.
// Usage: meshgen <output folder>

#include "MeshWriter.h"
#include "NinjaBuilder.h"
#include "ObjectBuilder.h"
#include "TextureMaker.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreSkeletonSerializer.h>

#include <filesystem>
#include <iostream>
#include <memory>

// Returns 2 for wrong usage, 1 when a standard exception ends the run and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    try {
        std::filesystem::create_directories(folder);

        // A root without a render system: meshes live in system-memory buffers.
        auto logs = std::make_unique<Ogre::LogManager>();
        // Created before the root so that the root uses this log manager; the last argument
        // suppresses the log file.
        logs->createLog("meshgen.log", true, false, true);
        auto root = std::make_unique<Ogre::Root>("", "", "");
        root->loadPlugin(std::string(OGRE_PLUGIN_FOLDER) + "/Codec_STBI");
        // MeshWriter reaches this manager through its singleton, so it must exist before the first
        // mesh is built.
        auto buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
        Ogre::MaterialManager::getSingleton().initialise();

        const std::string group = "MeshGenerator";
        Ogre::ResourceGroupManager::getSingleton().createResourceGroup(group);
        const MeshWriter writer(group);

        const NinjaBuilder ninja(group);
        Ogre::SkeletonPtr skeleton = ninja.buildSkeleton();
        Ogre::SkeletonSerializer().exportSkeleton(skeleton.get(), folder + "/" + NinjaBuilder::kSkeletonName);
        writer.save(writer.build(ninja.buildRecipe()), folder);
        // Drops this reference while the root that manages skeletons is still alive.
        skeleton.reset();

        for (const MeshRecipe& recipe : ObjectBuilder().buildAll())
            writer.save(writer.build(recipe), folder);

        TextureMaker(folder).makeAll();

        // The root goes first because its managers still hold meshes whose buffers belong to the
        // buffer manager. Leaving it to scope exit would destroy them in the opposite order.
        root.reset();
        buffers.reset();
    } catch (const std::exception& e) {
        std::cerr << "meshgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
