#pragma once

#include <cstddef>

namespace Ogre {
class RenderSystem;
}

// Triangles drawn in the last frame over every render target. The scene is drawn into the
// compositor's textures (and shadow textures), so the window's own count holds only the final
// screen quad and the GUI.
class FrameTriangles {
public:
    static size_t count(Ogre::RenderSystem* renderSystem);
};
