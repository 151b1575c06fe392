#pragma once

#include "HorizonCopy.h"
#include "Strona.h"
#include "World.h"

#include <OgreColourValue.h>
#include <OgreMaterial.h>
#include <OgrePrerequisites.h>
#include <OgreTexture.h>
#include <OgreVector.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class GroundTextures;
class HorizonTile;

namespace Ogre {
class Stronicowanie;
}

/** The ground beyond the disc of pages, out to the view distance: the world drawn coarsely from
    a copy of its own (HorizonCopy) in tiles of 8 x 8 pages (HorizonTile), finer near the viewer,
    with a hole where pages are listed and skirts hanging down along the hole's border and the
    tiles' borders, so no sky shows between them. All tiles share one material of one pass: the
    pages' lighting (their program's shading by the sun, the ambient colour and the fog, and what
    their second pass adds, the sun and ambient light per vertex) over the layers' average
    colours, blended by a coarse weight texture.

    As a world listener it takes every change into its copy and rebuilds the tiles over it, a
    little each frame (frame()), so a stroke or an undo shows within a frame or a few. Its
    entities carry no query flags (no pick, walk or ground ray finds them) and cast no shadows;
    its nodes hang under the pages' node, which the scene saver skips. */
class Horizon : public World::Listener {
public:
    // The default view distance, in world units.
    static const Ogre::Real DEFAULT_VIEW_DISTANCE;
    // The default time frame() spends on pending work, in seconds.
    static const Ogre::Real FRAME_BUDGET;

    // The horizon of `world` (loaded) under `parent`, drawing the layers' textures of `textures`
    // (kept by the caller), out to `viewDistance` from the viewer. Registers as the world's
    // listener until it is destroyed.
    Horizon(Ogre::SceneNode* parent, World* world, const GroundTextures* textures, Ogre::Real viewDistance);
    ~Horizon();
    Horizon(const Horizon&) = delete;
    Horizon& operator=(const Horizon&) = delete;

    void worldChanged(const World::Rect& samples, World::Data what) override;

    // The cells (i, j) of the listed pages: the horizon leaves exactly these out.
    void setPages(const std::vector<std::pair<int, int>>& cells);
    // Leaves out the pages `pages` lists, now and whenever its list changes (until `pages` is
    // told otherwise: its hook must not outlive the horizon).
    void followPages(Ogre::Stronicowanie& pages);
    // Per frame, with the viewer at `viewer`: follows the viewer's cell and does pending work
    // (re-sampling, tiles to rebuild) for about `budget` seconds, at least one piece of it.
    void frame(const Ogre::Vector3& viewer, Ogre::Real budget = FRAME_BUDGET);
    // Does every piece of pending work now (start-up).
    void finish(const Ogre::Vector3& viewer);
    // Whether work is pending.
    bool pending() const;

    // The ambient reflectance and fog the pages are drawn with.
    void setAmbient(const Ogre::ColourValue& ambient);
    void setFog(const Strona::Fog& fog);

    Ogre::Real viewDistance() const { return mViewDistance; }
    const HorizonCopy& copy() const { return *mCopy; }
    // The entities drawn now.
    std::vector<Ogre::Entity*> shownEntities() const;
    // Every tile's entity, drawn or not.
    std::vector<Ogre::Entity*> entities() const;
    static const char* const MATERIAL;

private:
    typedef std::pair<long, long> TileKey;
    // The tiles to draw around `viewer`, their strides and left-out pages.
    void plan();
    void buildMaterial();
    void writeWeightTextures(const HorizonCopy::Area& area);
    // One piece of pending work; false when there was none.
    bool work();
    Ogre::uint64 holesOf(long ti, long tj) const;
    long strideFor(long ti, long tj, bool holes) const;
    Ogre::Real distanceTo(long ti, long tj) const;

    Ogre::SceneNode* mParent;
    World* mWorld;
    const GroundTextures* mTextures;
    Ogre::Real mViewDistance;
    std::unique_ptr<HorizonCopy> mCopy;
    long mSide;
    long mTiFirst, mTiLast, mTjFirst, mTjLast;
    std::map<TileKey, std::unique_ptr<HorizonTile>> mTiles;
    std::set<std::pair<int, int>> mPages;
    Ogre::Vector3 mViewer;
    std::pair<long, long> mViewerCell;
    bool mPlanned = false;

    // Pending work: copy rows to take anew (heights, weights), tiles whose vertices or
    // triangles are to be written, the weight texture's area to upload.
    std::vector<HorizonCopy::Area> mHeightAreas, mWeightAreas;
    std::set<TileKey> mVerticesDue;
    std::set<TileKey> mTrianglesDue;
    HorizonCopy::Area mTextureDue;
    bool mMaterialDue = false;

    Ogre::MaterialPtr mMaterial;
    Ogre::TexturePtr mWeights, mMoreWeights;
    Ogre::ColourValue mAmbient;
    Strona::Fog mFog;
};
