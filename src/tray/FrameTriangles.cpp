#include "FrameTriangles.h"

#include <OgreRenderSystem.h>
#include <OgreRenderTarget.h>

size_t FrameTriangles::count(Ogre::RenderSystem* renderSystem)
{
    size_t triangles = 0;
    if (!renderSystem)
        return triangles;
    Ogre::RenderSystem::RenderTargetIterator targets = renderSystem->getRenderTargetIterator();
    while (targets.hasMoreElements()) {
        const Ogre::RenderTarget* target = targets.getNext();
        // Targets that were not drawn this frame (switched off) keep the figures of their last update.
        if (target->isActive())
            triangles += target->getStatistics().triangleCount;
    }
    return triangles;
}
