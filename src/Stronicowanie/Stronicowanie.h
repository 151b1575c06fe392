#pragma once

#include "LayersTextures.h"
#include "MyRaycast.h"
#include "Strona.h"
#include "Terrain.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <list>
#include <string>
#include <utility>

namespace Ogre {

// The page manager: keeps the terrain pages around the viewer alive (built when closer than
// `radius` cells, destroyed when farther than 2 x `radius`), and owns the heightmap and the
// layer map the pages are made from.
class Stronicowanie : public MyRaycast {
public:
    explicit Stronicowanie(SceneNode* bigPlain);
    // Destroys every page and both stores.
    ~Stronicowanie();

    Stronicowanie(const Stronicowanie&) = delete;
    Stronicowanie& operator=(const Stronicowanie&) = delete;

    // A missing file raises the engine's exception to the caller.
    void loadTerrain(std::string name, int w, int h);
    void loadLayers(std::string name);
    ::Terrain* getTerrainPtr();
    LayersTextures* getLayersTexturesPtr();

    // Builds and destroys pages when `pos` has entered another cell; always true.
    bool dodajStrone(Vector3 pos);
    // Grid cell of whole world coordinates: x / planeWeight and z / planeWeight rounded to the
    // nearest whole number, halves away from zero.
    std::pair<int, int> getPlaneXY(int x, int z);
    bool findPlaneOnList(int i, int j);
    Strona* getPlaneFromList(int i, int j);
    // Distance of cell (i, j) from the last processed cell, in cells.
    Real getDistanceToPlayerPos(int i, int j);
    void removeOldPlanes();
    void removeAllPlanes();
    void refreshAllPlanes();
    void setAllBoundinBoxes(bool show);

    // 0 heights, 1..3 the red, green, blue channel of the layer map.
    void setSelectedLayer(int layer);
    int getSelectedLayer();
    void setAmbient(ColourValue ambient);
    ColourValue getAmbient();
    // The id page (i, j) gets.
    String getNamePref(int i, int j);

    SceneNode* bigPlain;
    std::list<Strona*> lista;
    Real last_x;
    Real last_y;
    int radius;
    bool showBoxes;
    const int planeWeight;
    const int planeElements;
    ::Terrain* terrain;
    LayersTextures* layers;
    int layerId;
    SceneNode* sphareNode;
    ColourValue ambient;
};

} // namespace Ogre
