#pragma once

namespace Ogre {
class Stronicowanie;
}

// Which terrain pages an edit rebuilt, so that undo and redo rebuild the same ones: the block
// around a brush stroke (3 x 3 for the usual paging radius) or the 4 x 4 block of an imprint,
// their geometry or their materials.
class PageRefresh {
public:
    enum Block { AROUND_STROKE, BLOCK_4X4 };

    PageRefresh();
    PageRefresh(Ogre::Stronicowanie* pages, int x, int z, Block block, bool heights);

    // Rebuilds the listed pages of the block; pages not built are skipped. Engine failures are
    // logged like the brush's own refresh.
    void run() const;

    Ogre::Stronicowanie* pages;
    int x;
    int z;
    Block block;
    bool heights;
};
