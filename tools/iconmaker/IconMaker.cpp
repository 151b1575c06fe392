// Writes the program's icon as 8-bit RGBA PNGs for the desktop's icon theme:
//   OUT/world-editor-256.png, OUT/world-editor-48.png
// Usage: iconmaker OUT
// The output depends on nothing but this program: running it twice gives identical files.

#include "IconPainter.h"

#include <Ogre.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: iconmaker OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        std::filesystem::create_directories(out);

        // A root without a render system, only for the image codec that writes PNG.
        Ogre::LogManager logs;
        logs.createLog("iconmaker.log", true, false, true);
        Ogre::Root root("", "", "");
        root.loadPlugin(std::string(OGRE_PLUGIN_FOLDER) + "/Codec_STBI");

        for (const int size : {256, 48}) {
            const auto rgba = iconmaker::paintIcon(size);
            Ogre::Image image;
            image.create(Ogre::PF_BYTE_RGBA, size, size);
            std::copy(rgba.begin(), rgba.end(), image.getData());
            image.save((out / ("world-editor-" + std::to_string(size) + ".png")).string());
        }
    } catch (const std::exception& e) {
        std::cerr << "iconmaker: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
