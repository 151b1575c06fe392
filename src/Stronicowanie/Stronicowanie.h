#pragma once

#include "LayersTextures.h"
#include "MyRaycast.h"
#include "PageBuilder.h"
#include "Strona.h"
#include "Terrain.h"
#include "World.h"

#include <OgreColourValue.h>
#include <OgreRay.h>
#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

class GroundTextures;

namespace Ogre {

// The page manager: keeps the terrain pages around the viewer alive (built when closer than
// `radius` cells, destroyed when farther than 2 x `radius`) from the world's heightmap and layer
// map, and rebuilds the pages over every change the world reports. With background builds on,
// pages' meshes are worked out on the page builder's thread while stand-ins are drawn, and every
// ray cast that comes to a stand-in gives its page the exact mesh first.
class Stronicowanie : public MyRaycast, public World::Listener {
public:
    // FULL draws the pages near the viewer on every heightmap sample and coarser further away
    // (borders between pages of different grids carry skirts, so the grids leave no slits); COARSE
    // builds every page on the 17 x 17 grid without skirts.
    enum GroundDetail { DETAIL_FULL, DETAIL_COARSE };

    // Pages of `world`; without one, the page manager makes a world of its own.
    explicit Stronicowanie(SceneNode* bigPlain, ::World* world = nullptr);
    // Destroys every page (and the world when it is its own).
    ~Stronicowanie();

    Stronicowanie(const Stronicowanie&) = delete;
    Stronicowanie& operator=(const Stronicowanie&) = delete;

    // Load the world's heightmap and layer image; a missing file raises the engine's exception
    // to the caller.
    void loadTerrain(std::string name, int w, int h);
    void loadLayers(std::string name);
    ::Terrain* getTerrainPtr();
    LayersTextures* getLayersTexturesPtr();
    ::World* getWorld();

    // Rebuilds the listed pages over the changed samples: their geometry for heights (with the
    // ring of samples around whose normals change), their blend weights for layers.
    void worldChanged(const ::World::Rect& samples, ::World::Data what) override;

    // Builds and destroys pages when `pos` has entered another cell; always true. With builds in
    // the background it first takes the pages the builder finished (within takeBudgetMs), and a
    // page it adds or whose grid changes keeps a stand-in until its exact mesh comes: a new page
    // is built at once on the coarse grid without skirts (its exact mesh when that is its grid),
    // a page changing grid keeps the mesh it has.
    bool dodajStrone(Vector3 pos);

    // Whether pages' meshes are worked out on the page builder's thread (off: in the call that
    // needs them, as before). Turning it off first finishes the builds under way.
    void setBackgroundBuilds(bool on);
    bool backgroundBuilds() const { return builder != nullptr; }
    // Waits for every build asked for and gives the pages their exact meshes.
    void finishBuilds();
    // Ends the builder's thread at once (the build under way finishes, the others are dropped)
    // and goes on without it; waiting pages keep their stand-ins until a cast or a change of
    // grid needs them. For the program's end, when the engine may be going.
    void stopBuilds();
    // Gives the pages the meshes the builder has finished, oldest first, until `budgetMs` of the
    // frame is spent (one at least); the rest wait for the next call. A mesh made from samples the
    // world no longer holds is thrown away and its page built again.
    void takeFinishedPages(double budgetMs);
    // Pages that show a stand-in, waiting for their exact mesh.
    size_t pagesWaiting() const { return waitingCount; }
    // Gives every waiting page whose cell the ray passes over its exact mesh at once, so that a
    // cast meets the exact ground and never a stand-in (all waiting pages when the pages' node
    // is moved).
    void settleAlong(const Ray& ray);
    // Gives a waiting page its exact mesh at once, from the live world.
    void settle(Strona* page);
    // How long dodajStrone may spend on finished pages in one call.
    double takeBudgetMs = 2.0;
    // Grid cell of whole world coordinates: x / planeWeight and z / planeWeight rounded to the
    // nearest whole number, halves away from zero.
    std::pair<int, int> getPlaneXY(int x, int z);
    bool findPlaneOnList(int i, int j);
    Strona* getPlaneFromList(int i, int j);
    // The listed page of cell (i, j) or null, found without walking the list (ray casts ask
    // for many cells).
    Strona* pageAt(int i, int j) const;
    // The smallest block of cells holding every listed page; false when none is listed.
    bool listedCells(int& iLo, int& iHi, int& jLo, int& jHi) const;
    // Distance of cell (i, j) from the last processed cell, in cells.
    Real getDistanceToPlayerPos(int i, int j);
    void removeOldPlanes();
    void removeAllPlanes();
    void refreshAllPlanes();
    void setAllBoundinBoxes(bool show);

    // Switches the detail and rebuilds every listed page whose grid changes.
    void setGroundDetail(GroundDetail detail);
    GroundDetail getGroundDetail();
    // The grid page (i, j) gets around the last processed cell: by the distance of the page's
    // centre from that cell's corner (the viewer is within half a page of it), FULL closer than
    // fullDetailRadius cells, HALF closer than halfDetailRadius, COARSE beyond.
    MyPlane::Level levelFor(int i, int j);
    // The grids levelFor gives the pages across the borders of page (i, j), in MyPlane's skirt
    // order (low z, high z, high x, low x): where one differs, the page needs skirts.
    MyPlane::Borders neighbourLevels(int i, int j);
    // Gives every listed page the grid levelFor chooses and its neighbours' grids (with background
    // builds: asks the builder for them, the pages nearest the viewer first).
    void relevelPages();

    // 0 heights, 1..8 the ground layer the brush paints.
    void setSelectedLayer(int layer);
    int getSelectedLayer();
    void setAmbient(ColourValue ambient);
    ColourValue getAmbient();
    // The ground layers' textures as the pages draw them (loaded when the pages are first built
    // and whenever the world's list changes).
    const GroundTextures& groundTextures() const { return *textures; }
    // What the world's layer file and the layers' images held that could not be used, a line
    // each ("" when all was usable); the file's problems also go to the engine log here.
    std::string groundProblems() const;
    // The fog every page is drawn with, now and when built.
    void setFog(const Strona::Fog& fog);
    const Strona::Fog& getFog() const { return fog; }
    // How far from the viewer the disc of pages reaches at least, in world units.
    Real discReach() const;
    // The id page (i, j) gets.
    String getNamePref(int i, int j);

    // Heightmap column and row (as floats) of world point (x, z): floor(x / 20) + columns / 2 and
    // floor(z / 20) + rows / 2 for 20 world units per sample.
    Vector2 getPixeltoVertexCoords(Real x, Real z);
    // The highest of the samples around world point (x, z), so no triangle of the ground there is
    // higher; false off the map.
    bool groundHeight(Real x, Real z, Real& y);
    // The map's extent in world units: the x and z of its first and last samples.
    void mapExtent(Real& minX, Real& maxX, Real& minZ, Real& maxZ);
    // One brush disc of radius r samples around (column, row) on the selected layer: raise /
    // lower for layer 0, paint for layers 1..3 (GroundBrush). Nothing is redrawn.
    void drawCircle(long column, long row, long r, int strength);
    // After a stroke at whole world coordinates (x, z): rebuilds the 3 x 3 pages around the
    // cell of (x, z), heights for layer 0, materials otherwise.
    void refreshInRadius(int x, int z);
    // Rebuilds the 4 x 4 block from two cells below to one above the cell of (x, z): heights when
    // `terrain` is true, materials otherwise.
    void refreshInRadius(int x, int z, bool terrain);
    // The red sphere marking where objects go; made once, after both stores are loaded.
    void creat3dPointer();
    SceneNode* get3dPointer();

    SceneNode* bigPlain;
    std::list<Strona*> lista;
    Real last_x;
    Real last_y;
    int radius;
    Strona::Fog fog;
    std::unique_ptr<GroundTextures> textures;
    bool showBoxes;
    const int planeWeight;
    const int planeElements;
    int layerId;
    SceneNode* sphareNode;
    ColourValue ambient;
    GroundDetail detail;
    Real fullDetailRadius;
    Real halfDetailRadius;

    // Hook for what follows the listed pages (the horizon's hole): called after dodajStrone
    // built and dropped pages for a new cell.
    std::function<void()> onPagesChanged;

private:
    static long long cellKey(int i, int j);
    void listPage(Strona* page);

    // Every listed page by cell, kept with `lista`; the block of listed cells is worked out again
    // after pages are dropped.
    std::unordered_map<long long, Strona*> pagesByCell;
    mutable bool cellsChanged;
    mutable int cellBlock[4];

    std::unique_ptr<::World> ownWorld;
    ::World* world;

    // The layout page (i, j) is to get at the viewer's cell.
    PageShape::Layout wantedLayout(Strona* page);
    // Gives `page` the layout `wanted`: at once without builds in the background; else a build
    // with a copy of the page's samples (the ring around them included) replacing any build the
    // page waited for, or none when the page's mesh already has it.
    void reshape(Strona* page, const PageShape::Layout& wanted);
    void buildLater(Strona* page, const PageShape::Layout& wanted);
    void stopWaiting(Strona* page);
    // Rebuilds a page that waits for a build after its samples changed: the build under way was
    // made from the samples before.
    void rebuildIfWaiting(Strona* page);
    std::unique_ptr<PageBuilder> builder;
    std::vector<PageBuilder::Result> arrived;
    unsigned long lastTicket = 0;
    size_t waitingCount = 0;

    // Refreshes the listed pages of the block [i0, i1] x [j0, j1].
    void refreshBlock(int i0, int i1, int j0, int j1, bool heights);
};

} // namespace Ogre
