#pragma once

#include "LayersTextures.h"
#include "MyPlane.h"
#include "PageShape.h"
#include "StronaData.h"
#include "Terrain.h"
#include "World.h"

#include <OgreColourValue.h>
#include <OgreMaterial.h>
#include <OgrePrerequisites.h>

#include <vector>

class GroundTextures;

// One terrain page: a 1000 x 1000 square of the ground grid with its own mesh, node, entity,
// material and blend-weight texture, all named after the page id. Heights come from the
// heightmap, blend weights from the page's square of the layer map.
class Strona : public MyPlane {
public:
    Strona(Ogre::SceneNode* bigPlain, Terrain* terrain, LayersTextures* layers, bool showBox);
    virtual ~Strona();

    void setPlainSize(int blockSize, int nrbatch);
    void setAmbient(Ogre::ColourValue ambient);
    Ogre::ColourValue getAmbient();
    // The linear fog the page is drawn with (off when `on` is false); a built page's material
    // follows at once.
    struct Fog {
        bool on = false;
        Ogre::ColourValue colour = Ogre::ColourValue::White;
        Ogre::Real start = 0;
        Ogre::Real end = 0;
        bool operator==(const Fog& o) const
        {
            return on == o.on && colour == o.colour && start == o.start && end == o.end;
        }
    };
    void setFog(const Fog& fog);
    // The ground layers the material blends (their textures and tiling), kept by the caller;
    // without them the page draws today's three default layers.
    void setGround(const World* world, const GroundTextures* textures);

    // Builds the page at grid (x, y): 1 on success, -1 outside the heightmap or on an engine failure.
    int add(int x, int y);
    // A new identity record for grid (x, y); the caller owns it.
    StronaData* createId(int x, int y);
    // Re-reads the vertex heights from the heightmap, recomputes the vertex normals and the
    // skirts and updates the bounds.
    void refresh();
    // The same after the samples of `changed` (page or not) were changed: only the vertices whose
    // height or normal that moves (the rectangle and the ring of samples around it) are rewritten,
    // and the skirts when it reaches a border; the bounds are worked out anew.
    void refresh(const World::Rect& changed);
    // Chooses the page's vertex grid, given the grids of the pages across its borders (skirt
    // order): a page with a neighbour on another grid has skirts. A built page whose grid
    // changes, or that gains or loses its skirts, gets a new mesh and entity under the same
    // names, with its material and heights, and returns true; a change of neighbours alone
    // only sets the skirts' depths.
    bool setLevel(Level level, const Borders& neighbours);
    // The layout of the mesh the page has now (its sample, grid, neighbours' grids and skirts).
    PageShape::Layout shapeLayout() const;
    // Takes the heights of a whole mesh worked out elsewhere (by the page builder) for `layout`:
    // a page whose grid or skirts differ from it gets a new mesh and entity under the same names
    // first, as setLevel gives it; then every vertex's height and normal and the bounds are
    // written, exactly as refresh() writes them.
    void takeMesh(const PageShape::Layout& layout, const PageShape::Mesh& mesh);
    // Builds the page's material, or tears it down and builds it anew.
    void refreshMaterial();
    // After a paint stroke, an undo or a redo: when the page's square of the layer map is not what
    // its blend texture shows (a stroke's disc reaches one to four of the nine pages), the square
    // and its mipmap levels are written over the texture; the material is kept. A page without
    // a material, or whose texture cannot take the square, gets refreshMaterial().
    void refreshWeights();
    // Whether the blend textures show the page's current squares of the layer images.
    bool showsLayerSquare() const;
    // The page's square of the layer image `map` (the first when null; ramie pixels a side);
    // where it reaches past the map's edges, the edge pixels repeat.
    Ogre::Image layerSquare(const Ogre::Image* map = nullptr) const;
    void setBoundingBox(bool show);

    Ogre::SceneNode* bigPlain;
    Ogre::SceneNode* cn0;
    Ogre::Entity* p0;
    int xLocalPos;
    int yLocalPos;
    StronaData* ob;
    bool showBox;
    Ogre::MaterialPtr mat;
    Terrain* terrain;
    LayersTextures* layers;
    Ogre::ColourValue ambient;
    Fog fog;
    // The world whose ground layers and second layer image the page draws (none: the default
    // three layers).
    const World* world = nullptr;
    const GroundTextures* groundTextures = nullptr;
    // While the page shows a stand-in (a coarse mesh or its previous grid), the layout its exact
    // mesh is being built for and the number of that build; the page manager keeps them.
    bool waiting = false;
    PageShape::Layout wanted;
    unsigned long ticket = 0;
    // Puts `fog` into the material's two passes.
    void applyFog();

private:
    bool insideHeightmap();
    // Creates the entity on the page's mesh, or takes the one of that name left in the scene.
    void createEntity();
    // Replaces the mesh and entity by new ones of the current grid and skirts, keeping the
    // material and the node.
    void replaceMesh();

    // Rewrites the grid vertices whose samples lie in `samples` (all of them when null).
    void rewrite(const World::Rect* samples);

    // A texture of `square` with its mipmap levels, named `name`: the page's texture of that name
    // written over when it can take it, else made anew.
    Ogre::TexturePtr weightTexture(const std::string& name, const Ogre::Image& square);
    // The second layer image's map when the page draws more than four layers, else null.
    const Ogre::Image* moreWeights() const;
    // Fingerprints of the layer-image squares the blend textures were made from (0: none, or
    // they hold the whole map), and the unit of the second one (0: none). A 64-bit hash of each
    // square in place of a copy of it: 20 kB less for each page.
    static std::size_t fingerprint(const Ogre::Image& square);
    std::size_t shownWeights = 0;
    std::size_t shownWeights2 = 0;
    unsigned short moreWeightsUnit = 0;
    // The lowest skirt vertex as last written.
    float skirtLow = 0;
    Ogre::SceneManager* sceneManager();
};
