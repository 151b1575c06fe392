/*
 * Turns the image names of the ground layers into names of engine textures that can be bound.
 * prepare() rebuilds the list by passing each layer's name through usable(), which reuses a loaded
 * texture, loads the image, or falls back to the plain grey one. Failed names are remembered
 * between calls, so a bad image costs one attempt and one message until retryRefused() clears
 * them. textureFor() only reads the list.
 */
#include "GroundTextures.h"

#include "WorldFile.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <fstream>
#include <iterator>

const char* const GroundTextures::PLAIN = "GroundLayerPlain";

namespace {

const char* const GROUP = "General";

// A mid grey, so a layer without its image reads as "no texture" without hiding the blend.
void makePlain()
{
    // Runs on each fallback, and creating a second texture under the same name and group would
    // raise an exception.
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (textures.resourceExists(GroundTextures::PLAIN, GROUP))
        return;
    Ogre::Image image(Ogre::PF_BYTE_RGBA, 1, 1);
    image.setColourAt(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1), 0, 0, 0);
    textures.loadImage(GroundTextures::PLAIN, GROUP, image);
}

// The image by its name in the group's folders; a name in a subfolder of the world's folder
// (textures/rock.png), which the group's index does not hold, is read from there.
Ogre::DataStreamPtr open(const std::string& name)
{
    try {
        return Ogre::ResourceGroupManager::getSingleton().openResource(name, GROUP);
    } catch (const Ogre::FileNotFoundException&) {
        // When this read fails too, the engine's own not-found exception goes on to usable(),
        // which words the reason.
        std::ifstream in(WorldFile::savePath(name, GROUP), std::ios::binary);
        if (!in)
            throw;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Ogre::MemoryDataStream* data = new Ogre::MemoryDataStream(name, bytes.size());
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(data->getPtr()));
        return Ogre::DataStreamPtr(data);
    }
}

} // namespace

void GroundTextures::prepare(const GroundLayers& layers)
{
    // One entry per layer in layer order, because lookups use the layer's index.
    bound.clear();
    for (std::size_t i = 0; i < layers.size(); ++i)
        bound.push_back(usable(layers.at(i).texture));
}

const std::string& GroundTextures::textureFor(std::size_t i) const
{
    // Static because a reference is returned; a temporary made from PLAIN would be gone by then.
    static const std::string plain = PLAIN;
    return i < bound.size() ? bound[i] : plain;
}

std::string GroundTextures::usable(const std::string& name)
{
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (std::find(refused.begin(), refused.end(), name) == refused.end()) {
        if (textures.resourceExists(name, GROUP))
            return name;
        std::string why;
        try {
            Ogre::DataStreamPtr file = open(name);
            Ogre::Image image;
            // The codec type is what follows the last dot: textures/rock.png gives png.
            const size_t dot = name.find_last_of('.');
            image.load(file, dot == std::string::npos ? std::string() : name.substr(dot + 1));
            // The size is known only after decoding: 16384 a side passes, 16385 is refused before
            // a texture is made.
            if (image.getWidth() > MAX_SIDE || image.getHeight() > MAX_SIDE)
                why = "it is " + std::to_string(image.getWidth()) + " x " + std::to_string(image.getHeight()) +
                      " pixels; a ground texture may have at most " + std::to_string(MAX_SIDE) + " a side";
            else
                textures.loadImage(name, GROUP, image);
        } catch (const Ogre::FileNotFoundException&) {
            why = "there is no such image in Media/ or the editor's media";
        } catch (const Ogre::Exception& e) {
            why = "it cannot be read as an image (" + e.getDescription() + ")";
        }
        if (why.empty())
            return name;
        // Another layer with the same name now goes straight to the plain texture, without a new
        // read or message.
        refused.push_back(name);
        const std::string problem = "Ground layers: texture " + name + ": " + why + "; its layer shows a plain grey";
        reported.push_back(problem);
        Ogre::LogManager::getSingleton().logMessage(problem);
    }
    makePlain();
    return PLAIN;
}
