#include "LayersTextures.h"

#include "PngReader.h"
#include "SafeFile.h"
#include "WorldFile.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// The layer image lies on the heightmap's grid, at most 16385 samples a side; anything larger
// is not one, and decoding it would take many gigabytes.
const Ogre::uint32 MAX_LAYER_SIDE = 16385;

Ogre::uint32 bigEndian32(const std::string& bytes, size_t at)
{
    return Ogre::uint32(Ogre::uchar(bytes[at])) << 24 | Ogre::uint32(Ogre::uchar(bytes[at + 1])) << 16 |
           Ogre::uint32(Ogre::uchar(bytes[at + 2])) << 8 | Ogre::uint32(Ogre::uchar(bytes[at + 3]));
}

void checkSize(Ogre::uint32 width, Ogre::uint32 height)
{
    if (width == 0 || height == 0 || width > MAX_LAYER_SIDE || height > MAX_LAYER_SIDE)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels; a layer image has at least 1 and at most " + std::to_string(MAX_LAYER_SIDE) +
                        " pixels a side");
}

} // namespace

void LayersTextures::checkPng(const std::string& bytes)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, signature, 8) != 0)
        return; // not a PNG: the codec says what it makes of it
    // libpng trusts the lengths the chunks declare (a few bytes can claim gigabytes), so every
    // chunk must lie inside the file, and the picture must be of a sensible size.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const Ogre::uint32 length = bigEndian32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (length > bytes.size() || at + 12 + length > bytes.size())
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        "the PNG chunk \"" + type + "\" claims " + std::to_string(length) +
                            " bytes, more than the file holds (it is damaged or cut short)");
        if (type == "IHDR")
            checkSize(length >= 8 ? bigEndian32(bytes, at + 8) : 0, length >= 8 ? bigEndian32(bytes, at + 12) : 0);
        if (type == "IEND")
            break;
        at += 12 + length;
    }
}

const Ogre::PixelFormat LayersTextures::FORMAT;

LayersTextures::LayersTextures(std::string name, Ogre::uint32 width, Ogre::uint32 height) : name(std::move(name))
{
    map.create(FORMAT, width, height);
    std::memset(map.getData(), 0, map.getSize());
}

LayersTextures::LayersTextures(std::string name, const std::function<void(float)>& progress) : name(name)
{
    try {
        // Group "General" first, then every other group, as the engine's image loading does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Ogre::DataStreamPtr file = Ogre::ResourceGroupManager::getSingleton().openResource(name, "General", true);
#pragma GCC diagnostic pop
        // The signature and the header chunk's size: a picture too large is refused as such.
        unsigned char first[24] = {};
        const bool png = file->read(first, 24) == 24 && PngReader::signature(first);
        file->seek(0);
        if (png) {
            const std::string header(reinterpret_cast<const char*>(first), 24);
            if (header.compare(12, 4, "IHDR") == 0)
                checkSize(bigEndian32(header, 16), bigEndian32(header, 20));
            loadPng([&file](unsigned char* into, std::size_t bytes) { return file->read(into, bytes); }, progress);
        } else {
            const std::string bytes = file->getAsString();
            load(bytes);
        }
        file->close();
    } catch (const Ogre::Exception& e) {
        WorldFile::raiseUnreadable("layer image", name, "General", e, "LayersTextures::LayersTextures");
    }
}

namespace {

// The engine's pixel format of what a PNG file holds, as its codec reports it.
Ogre::PixelFormat fileFormatOf(const PngReader::Header& header)
{
    const bool wide = header.bitDepth == 16;
    switch (header.colourType) {
    case PNG_COLOR_TYPE_GRAY:
        return header.alpha ? Ogre::PF_BYTE_LA : wide ? Ogre::PF_L16 : Ogre::PF_L8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return wide ? Ogre::PF_SHORT_RGBA : Ogre::PF_BYTE_LA;
    case PNG_COLOR_TYPE_PALETTE:
        return header.alpha ? Ogre::PF_BYTE_RGBA : Ogre::PF_BYTE_RGB;
    case PNG_COLOR_TYPE_RGB:
        return header.alpha ? (wide ? Ogre::PF_SHORT_RGBA : Ogre::PF_BYTE_RGBA) : wide ? Ogre::PF_SHORT_RGB : Ogre::PF_BYTE_RGB;
    default:
        return wide ? Ogre::PF_SHORT_RGBA : Ogre::PF_BYTE_RGBA;
    }
}

} // namespace

void LayersTextures::loadPng(const std::function<std::size_t(unsigned char*, std::size_t)>& source,
                             const std::function<void(float)>& progress)
{
    // Decoded into a buffer of its own: what cannot be used leaves the map as it was.
    Ogre::uchar* buffer = nullptr;
    PngReader::Header header;
    try {
        header = PngReader::read(source, MAX_LAYER_SIDE, [&buffer](const PngReader::Header& h) {
            buffer = OGRE_ALLOC_T(Ogre::uchar, Ogre::PixelUtil::getMemorySize(h.width, h.height, 1, FORMAT),
                                  Ogre::MEMCATEGORY_GENERAL);
            return buffer;
        }, progress);
    } catch (const std::exception& e) {
        if (buffer)
            OGRE_FREE(buffer, Ogre::MEMCATEGORY_GENERAL);
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, e.what(), "LayersTextures::loadPng");
    } catch (...) {
        if (buffer)
            OGRE_FREE(buffer, Ogre::MEMCATEGORY_GENERAL);
        throw;
    }
    // The image takes the buffer over.
    map.loadDynamicImage(buffer, header.width, header.height, 1, FORMAT, true);
    fileFormat = fileFormatOf(header);
}

void LayersTextures::load(const std::string& bytes)
{
    checkPng(bytes);
    if (bytes.size() >= 8 && PngReader::signature(reinterpret_cast<const unsigned char*>(bytes.data()))) {
        std::size_t at = 0;
        return loadPng([&bytes, &at](unsigned char* into, std::size_t wanted) {
            const std::size_t n = std::min(wanted, bytes.size() - at);
            std::memcpy(into, bytes.data() + at, n);
            at += n;
            return n;
        });
    }
    std::string extension;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        extension = name.substr(dot + 1);
    Ogre::DataStreamPtr stream(
        new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size(), false, true));
    // Decoded aside: what cannot be used leaves the map as it was.
    Ogre::Image decoded;
    decoded.load(stream, extension);
    if (decoded.getDepth() != 1 || decoded.getNumFaces() != 1)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "it is not a flat two-dimensional image");
    const Ogre::PixelFormat format = decoded.getFormat();
    const Ogre::uint32 w = decoded.getWidth(), h = decoded.getHeight();
    const size_t size = Ogre::PixelUtil::getMemorySize(w, h, 1, FORMAT);
    Ogre::uchar* buffer = OGRE_ALLOC_T(Ogre::uchar, size, Ogre::MEMCATEGORY_GENERAL);
    try {
        Ogre::PixelUtil::bulkPixelConversion(decoded.getPixelBox(), Ogre::PixelBox(w, h, 1, FORMAT, buffer));
    } catch (...) {
        OGRE_FREE(buffer, Ogre::MEMCATEGORY_GENERAL);
        throw;
    }
    // Without an alpha channel the fourth layer has no weight (the conversion gives opaque).
    if (!Ogre::PixelUtil::hasAlpha(format))
        for (size_t i = 3; i < size; i += 4)
            buffer[i] = 0;
    // The image takes the buffer over.
    map.loadDynamicImage(buffer, w, h, 1, FORMAT, true);
    fileFormat = format;
}

Ogre::PixelFormat LayersTextures::savedFormat(const Ogre::Image& weights, Ogre::PixelFormat fileFormat)
{
    bool alphaSet = false;
    const Ogre::uchar* data = weights.getData();
    for (size_t i = 3; i < weights.getSize() && !alphaSet; i += 4)
        alphaSet = data[i] != 0;
    return savedFormat(alphaSet, fileFormat);
}

Ogre::PixelFormat LayersTextures::savedFormat(bool alphaSet, Ogre::PixelFormat fileFormat)
{
    // Formats that hold four or three 8-bit weights exactly (not greys, not packed or wider ones).
    const bool bytes = Ogre::PixelUtil::getComponentType(fileFormat) == Ogre::PCT_BYTE &&
                       !Ogre::PixelUtil::isCompressed(fileFormat) && !Ogre::PixelUtil::isLuminance(fileFormat) &&
                       Ogre::PixelUtil::getNumElemBytes(fileFormat) == Ogre::PixelUtil::getComponentCount(fileFormat);
    const size_t channels = Ogre::PixelUtil::getComponentCount(fileFormat);
    if (bytes && channels == 4 && Ogre::PixelUtil::hasAlpha(fileFormat))
        return fileFormat;
    if (alphaSet)
        return FORMAT;
    return bytes && channels == 3 ? fileFormat : Ogre::PF_BYTE_RGB;
}

std::string LayersTextures::encodeWeights(const Ogre::Image& weights, Ogre::PixelFormat fileFormat, const std::string& path)
{
    const Ogre::PixelFormat format = savedFormat(weights, fileFormat);
    Ogre::Image file(format, weights.getWidth(), weights.getHeight());
    Ogre::PixelUtil::bulkPixelConversion(weights.getPixelBox(), file.getPixelBox());
    return encode(file, path);
}

std::string LayersTextures::fileBytes(const std::string& path) const { return encodeWeights(map, fileFormat, path); }

Ogre::Image LayersTextures::getCropImage(size_t offsetX, size_t offsetY, size_t width, size_t height)
{
    return cropImage(&map, offsetX, offsetY, width, height);
}

Ogre::Image LayersTextures::getCropImage(const Ogre::Image* source, size_t offsetX, size_t offsetY, size_t width,
                                         size_t height)
{
    return cropImage(source, offsetX, offsetY, width, height);
}

void LayersTextures::save() { save("Media/" + name, SafeFile::KEEP_BACKUP); }

std::string LayersTextures::encode(Ogre::Image& image, const std::string& path)
{
    std::string extension;
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos)
        extension = path.substr(dot + 1);
    try {
        return image.encode(extension)->getAsString();
    } catch (const Ogre::Exception& e) {
        throw std::runtime_error(path + ": cannot encode the image (" + e.getDescription() + ")");
    }
}

void LayersTextures::save(const std::string& path, SafeFile::Backup backup)
{
    // Encoded in memory with the engine's codec for the file's extension, then swapped in whole.
    SafeFile::replace(path, fileBytes(path), backup);
}
