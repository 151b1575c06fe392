#include "Stronicowanie.h"

#include <OgreException.h>
#include <OgreLogManager.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace Ogre {

Stronicowanie::Stronicowanie(SceneNode* bigPlain)
    : bigPlain(bigPlain), last_x(1), last_y(1), radius(5), showBoxes(false), planeWeight(1000), planeElements(50),
      terrain(nullptr), layers(nullptr), layerId(0), sphareNode(nullptr), ambient(1, 1, 1, 1)
{
}

Stronicowanie::~Stronicowanie()
{
    removeAllPlanes();
    delete layers;
    delete terrain;
}

void Stronicowanie::loadTerrain(std::string name, int w, int h)
{
    ::Terrain* loaded = new ::Terrain();
    try {
        loaded->loadTerrainData(name, w, h);
    } catch (...) {
        delete loaded;
        throw;
    }
    delete terrain;
    terrain = loaded;
}

void Stronicowanie::loadLayers(std::string name)
{
    LayersTextures* loaded = new LayersTextures(name);
    delete layers;
    layers = loaded;
}

::Terrain* Stronicowanie::getTerrainPtr() { return terrain; }

LayersTextures* Stronicowanie::getLayersTexturesPtr() { return layers; }

bool Stronicowanie::dodajStrone(Vector3 pos)
{
    const std::pair<int, int> cell = getPlaneXY(static_cast<int>(pos.x), static_cast<int>(pos.z));
    if (cell.first == last_x && cell.second == last_y)
        return true;
    last_x = static_cast<Real>(cell.first);
    last_y = static_cast<Real>(cell.second);

    try {
        for (int i = cell.first - radius; i <= cell.first + radius; ++i) {
            for (int j = cell.second - radius; j <= cell.second + radius; ++j) {
                if (findPlaneOnList(i, j) || getDistanceToPlayerPos(i, j) >= radius)
                    continue;
                std::unique_ptr<Strona> page(new Strona(bigPlain, terrain, layers, showBoxes));
                page->setAmbient(ambient);
                page->setPlainSize(planeWeight, planeElements);
                // Pages that cannot be built are dropped and tried again on a later cell change.
                if (page->add(i, j) >= 0)
                    lista.push_back(page.release());
            }
        }
        removeOldPlanes();
    } catch (Exception& e) {
        LogManager::getSingleton().logMessage(e.getFullDescription());
    }
    return true;
}

std::pair<int, int> Stronicowanie::getPlaneXY(int x, int z)
{
    const float cx = static_cast<float>(x) / static_cast<float>(planeWeight);
    const float cz = static_cast<float>(z) / static_cast<float>(planeWeight);
    return std::make_pair(static_cast<int>(std::round(cx)), static_cast<int>(std::round(cz)));
}

bool Stronicowanie::findPlaneOnList(int i, int j) { return getPlaneFromList(i, j) != nullptr; }

Strona* Stronicowanie::getPlaneFromList(int i, int j)
{
    for (Strona* page : lista)
        if (page->xLocalPos == i && page->yLocalPos == j)
            return page;
    return nullptr;
}

Real Stronicowanie::getDistanceToPlayerPos(int i, int j) { return Vector2(last_x - i, last_y - j).length(); }

void Stronicowanie::removeOldPlanes()
{
    for (auto it = lista.begin(); it != lista.end();) {
        if (getDistanceToPlayerPos((*it)->xLocalPos, (*it)->yLocalPos) > 2 * radius) {
            delete *it;
            it = lista.erase(it);
        } else {
            ++it;
        }
    }
}

void Stronicowanie::removeAllPlanes()
{
    for (Strona* page : lista)
        delete page;
    lista.clear();
}

void Stronicowanie::refreshAllPlanes()
{
    for (Strona* page : lista)
        page->refresh();
}

void Stronicowanie::setAllBoundinBoxes(bool show)
{
    showBoxes = show;
    for (Strona* page : lista)
        page->setBoundingBox(show);
}

void Stronicowanie::setSelectedLayer(int layer) { layerId = layer; }

int Stronicowanie::getSelectedLayer() { return layerId; }

void Stronicowanie::setAmbient(ColourValue ambient) { this->ambient = ambient; }

ColourValue Stronicowanie::getAmbient() { return ambient; }

String Stronicowanie::getNamePref(int i, int j)
{
    std::ostringstream id;
    id << "x:" << (j * planeElements + terrain->getHeight() / 2) << "y:"
       << (i * planeElements + terrain->getWidth() / 2);
    return id.str();
}

} // namespace Ogre
