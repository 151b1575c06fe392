/*
 * Turns a world position into a page cell and rebuilds the existing pages in a square block around
 * it, either geometry or weights. A default-constructed object has no page manager, and run() then
 * does nothing.
 */
#include "PageRefresh.h"

#include "Stronicowanie.h"

#include <OgreException.h>
#include <OgreLogManager.h>

#include <cmath>

PageRefresh::PageRefresh() : pages(nullptr), x(0), z(0), block(AROUND_STROKE), heights(true) {}

PageRefresh::PageRefresh(Ogre::Stronicowanie* pages, int x, int z, Block block, bool heights)
    : pages(pages), x(x), z(z), block(block), heights(heights)
{
}

void PageRefresh::run() const
{
    if (!pages)
        return;
    const std::pair<int, int> cell = pages->getPlaneXY(x, z);
    // These offsets give four pages per axis: cell 5 covers 3 to 6.
    int from = -2;
    int to = 1;
    if (block == AROUND_STROKE) {
        // The half-width grows with the paging radius: 3.5 gives 1 and a 3 x 3 block, 7 gives 2
        // and 5 x 5.
        const int n = int(std::lround(double(pages->radius) / 3.5));
        from = -n;
        to = n;
    }
    try {
        for (int i = cell.first + from; i <= cell.first + to; ++i) {
            for (int j = cell.second + from; j <= cell.second + to; ++j) {
                Strona* page = pages->getPlaneFromList(i, j);
                if (!page)
                    continue;
                if (heights)
                    page->refresh();
                else
                    page->refreshWeights();
            }
        }
    } catch (Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage(e.getFullDescription());
    }
}
