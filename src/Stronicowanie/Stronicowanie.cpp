/*
 * Keeps a disc of terrain pages built around the viewer and rebuilds those that a change in the
 * world touches. dodajStrone turns a position into a cell; on a new cell it regrades the listed
 * pages, adds missing ones within the radius and drops those beyond twice the radius. Grids depend
 * on the distance from last_x and last_y, so both are set before a level is worked out. With a
 * builder, reshape sends it samples under a ticket, and takeFinishedPages later matches the
 * finished mesh to its page by cell and ticket. The list owns the pages; pagesByCell and
 * waitingCount have to change along with it.
 */
#include "Stronicowanie.h"

#include "CellWalk.h"
#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "GroundBrush.h"
#include "GroundTextures.h"

#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace Ogre {

// ownWorld is declared before world in the class, so it is already constructed when world takes
// its pointer. With a shared world ownWorld stays null and the destructor leaves that world alone.
Stronicowanie::Stronicowanie(SceneNode* bigPlain, ::World* shared)
    : bigPlain(bigPlain), last_x(1), last_y(1), radius(5), showBoxes(false), planeWeight(1000), planeElements(50),
      layerId(0), sphareNode(nullptr), ambient(1, 1, 1, 1), detail(DETAIL_FULL), fullDetailRadius(1.2f),
      halfDetailRadius(2.3f), cellsChanged(false), cellBlock{0, -1, 0, -1}, ownWorld(shared ? nullptr : new ::World()),
      world(shared ? shared : ownWorld.get())
{
    textures.reset(new GroundTextures());
    // Registered after the textures exist, because worldChanged uses them for a change of the
    // ground list.
    world->addListener(this);
}

Stronicowanie::~Stronicowanie()
{
    // Casts must not reach a page manager that is gone.
    DataConnector* shared = DataConnectSing::getSingleton()->getDataConnector();
    // Another page manager may have taken this slot since, so it is cleared only when it still
    // points here.
    if (shared->ground == this)
        shared->ground = nullptr;
    // The builder's thread is joined before the pages go; what it still held is dropped.
    builder.reset();
    // The builder is already null here, so stopWaiting just clears the waiting marks and has no
    // build to drop.
    removeAllPlanes();
    // The world is still alive at this point even when it is our own: ownWorld is destroyed after
    // the destructor's body.
    world->removeListener(this);
}

void Stronicowanie::loadTerrain(std::string name, int w, int h) { world->loadHeights(name, w, h); }

void Stronicowanie::loadLayers(std::string name) { world->loadLayers(name); }

::Terrain* Stronicowanie::getTerrainPtr() { return world->terrain(); }

LayersTextures* Stronicowanie::getLayersTexturesPtr() { return world->layers(); }

::World* Stronicowanie::getWorld() { return world; }

void Stronicowanie::worldChanged(const ::World::Rect& samples, ::World::Data what)
{
    // A height moves the normals of the samples around it, and a page's skirts hang from its
    // border samples: pages within one sample of the rectangle are rebuilt.
    const long ring = what == ::World::HEIGHTS ? 1 : 0;
    // An engine exception ends the whole pass: it is logged, and the pages not yet reached keep
    // what they show.
    try {
        if (what == ::World::GROUND) {
            // Every page draws the new list's textures; an image refused before is tried again.
            textures->retryRefused();
            // The textures are prepared before the loop, since each refreshed material is to draw
            // the new list.
            textures->prepare(world->groundLayers());
            for (Strona* page : lista)
                page->refreshMaterial();
            return;
        }
        for (Strona* page : lista) {
            if (!page->ob)
                continue;
            // The page's first sample; it reaches planeElements samples on.
            const long c0 = page->ob->posX, r0 = page->ob->posY;
            // Neighbouring pages share their border samples, so both ends of the range count. A
            // page with c0 = 100 reaches sample 150: a height changed at column 151 gives 151 - 1
            // = 150, not above 150, so it is refreshed; a layer change at 151 is skipped.
            if (samples.x1 + ring < c0 || samples.x0 - ring > c0 + planeElements || samples.y1 + ring < r0 ||
                samples.y0 - ring > r0 + planeElements)
                continue;
            if (what == ::World::HEIGHTS) {
                page->refresh(samples);
                // The refresh corrects the mesh on show; a build under way still holds a copy of
                // the old samples and has to be asked for again.
                rebuildIfWaiting(page);
            } else
                page->refreshWeights();
        }
    } catch (Exception& e) {
        LogManager::getSingleton().logMessage(e.getFullDescription());
    }
}

bool Stronicowanie::dodajStrone(Vector3 pos)
{
    // Done before the early return below, so finished meshes go on arriving while the viewer stays
    // in one cell.
    if (builder)
        takeFinishedPages(takeBudgetMs);
    const std::pair<int, int> cell = getPlaneXY(static_cast<int>(pos.x), static_cast<int>(pos.z));
    if (cell.first == last_x && cell.second == last_y)
        return true;
    // Set before any page is looked at: getDistanceToPlayerPos and levelFor both measure from
    // these two.
    last_x = static_cast<Real>(cell.first);
    last_y = static_cast<Real>(cell.second);

    try {
        // Pages already listed get their new grids first; the ones added below get theirs as they
        // are made.
        relevelPages();
        textures->prepare(world->groundLayers());
        const bool standIns = builder != nullptr;
        const MyPlane::Borders coarse{{MyPlane::COARSE, MyPlane::COARSE, MyPlane::COARSE, MyPlane::COARSE}};
        for (int i = cell.first - radius; i <= cell.first + radius; ++i) {
            for (int j = cell.second - radius; j <= cell.second + radius; ++j) {
                // The loops cover a square and this test cuts the disc out of it. With radius 5 an
                // offset of (3, 3) is 4.24 cells away and is built, while (3, 4) is exactly 5 and
                // is not.
                if (findPlaneOnList(i, j) || getDistanceToPlayerPos(i, j) >= radius)
                    continue;
                // The unique_ptr owns the page until it is listed, so a failed add or an exception
                // on the way destroys it.
                std::unique_ptr<Strona> page(new Strona(bigPlain, world->terrain(), world->layers(), showBoxes));
                page->setAmbient(ambient);
                page->setFog(fog);
                page->setGround(world, textures.get());
                page->setPlainSize(planeWeight, planeElements);
                // A stand-in is the cheap coarse grid; the page's own grid follows from the builder.
                if (standIns)
                    page->setLevel(MyPlane::COARSE, coarse);
                else
                    page->setLevel(levelFor(i, j), neighbourLevels(i, j));
                // Pages that cannot be built are dropped and tried again on a later cell change.
                if (page->add(i, j) < 0)
                    continue;
                // From here the list owns the page, and removeOldPlanes or removeAllPlanes deletes
                // it.
                Strona* listed = page.release();
                listPage(listed);
                // Comes after listing, because a finished mesh finds its page through pagesByCell.
                // If the page is to be coarse without skirts, reshape sees that it has that layout
                // already and asks for nothing.
                if (standIns)
                    reshape(listed, wantedLayout(listed));
            }
        }
        // Pages are built closer than the radius but dropped only beyond twice the radius, so
        // walking back and forth over a cell border does not destroy and rebuild the rim.
        removeOldPlanes();
    } catch (Exception& e) {
        LogManager::getSingleton().logMessage(e.getFullDescription());
    }
    // Also reached after a logged exception, as the list may have changed before it was thrown.
    if (onPagesChanged)
        onPagesChanged();
    return true;
}

void Stronicowanie::setBackgroundBuilds(bool on)
{
    if (on && !builder) {
        builder.reset(new PageBuilder());
    } else if (!on && builder) {
        // Needs the builder, so it runs before the reset; after it no page waits for a mesh.
        finishBuilds();
        builder.reset();
        arrived.clear();
    }
}

void Stronicowanie::stopBuilds()
{
    // Pages keep their waiting marks and waitingCount stays as it is, so settle and settleAlong
    // can still make the exact meshes on the calling thread.
    builder.reset();
    arrived.clear();
}

// Each round can send pages back to the builder when their samples have changed, so the rounds are
// limited to four. Pages still waiting after that, or waiting without a builder, are settled from
// the live samples.
void Stronicowanie::finishBuilds()
{
    // A mesh made from samples changed since is built again: the next round takes it.
    for (int round = 0; builder && waitingCount > 0 && round < 4; ++round) {
        builder->wait();
        takeFinishedPages(std::numeric_limits<double>::infinity());
    }
    if (waitingCount > 0) {
        std::vector<Strona*> left;
        for (Strona* page : lista)
            if (page->waiting)
                left.push_back(page);
        for (Strona* page : left)
            settle(page);
    }
}

void Stronicowanie::takeFinishedPages(double budgetMs)
{
    if (!builder)
        return;
    // Moved behind the results left over from earlier calls, which keeps the oldest first.
    std::vector<PageBuilder::Result> more = builder->finished();
    for (PageBuilder::Result& result : more)
        arrived.push_back(std::move(result));
    if (arrived.empty())
        return;
    const auto start = std::chrono::steady_clock::now();
    size_t used = 0;
    while (used < arrived.size()) {
        // The first result is taken whatever the budget. With 2 ms, a first mesh that takes 3 ms
        // ends the call after one, and a budget of 0 still makes progress.
        if (used > 0 && std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= budgetMs)
            break;
        // A reference into arrived, which is why the used entries are erased only after the loop.
        const PageBuilder::Result& result = arrived[used++];
        const auto found = pagesByCell.find(result.key);
        // The page is looked up by cell and not held as a pointer, because it may have been
        // deleted while its mesh was being built.
        Strona* page = found == pagesByCell.end() ? nullptr : found->second;
        // A page dropped or built again since has no use for it.
        if (!page || !page->waiting || page->ticket != result.ticket)
            continue;
        try {
            ::Terrain* t = world->terrain();
            // The mesh was made from a copy; if the live samples differ from it now, the page is
            // sent out again under a new ticket and goes on waiting.
            if (!result.samples.sameAs(t->getTerrainDataPtr(), t->getWidth(), t->getHeight())) {
                buildLater(page, page->wanted);
                continue;
            }
            page->takeMesh(result.layout, result.mesh);
        } catch (Exception& e) {
            LogManager::getSingleton().logMessage(e.getFullDescription());
        }
        // Reached after an exception too: the page then keeps its old mesh but no longer counts as
        // waiting, or waitingCount would stay above zero.
        if (page->waiting && page->ticket == result.ticket) {
            page->waiting = false;
            --waitingCount;
        }
    }
    arrived.erase(arrived.begin(), arrived.begin() + static_cast<std::ptrdiff_t>(used));
}

void Stronicowanie::settleAlong(const Ray& ray)
{
    if (waitingCount == 0)
        return;
    std::vector<Strona*> reached;
    const SceneNode* parent = bigPlain;
    int iLo, iHi, jLo, jHi;
    // Cells line up with world coordinates only while the pages' node is unmoved, unturned and
    // unscaled. Otherwise the ray cannot be matched to cells this way, and every waiting page is
    // taken.
    if (!parent || parent->_getDerivedPosition() != Vector3::ZERO || parent->_getDerivedOrientation() != Quaternion::IDENTITY ||
        parent->_getDerivedScale() != Vector3::UNIT_SCALE) {
        for (Strona* page : lista)
            if (page->waiting)
                reached.push_back(page);
    } else if (listedCells(iLo, iHi, jLo, jHi)) {
        // Page (i, j) covers x from i to i + 1 page sizes and z from j to j + 1.
        const double size = planeWeight;
        const Vector3& o = ray.getOrigin();
        const Vector3& d = ray.getDirection();
        // Origin and direction are both divided by the page size, so the ray is measured in cells
        // while its parameter t keeps its meaning.
        const double u0 = o.x / size, du = d.x / size, v0 = o.z / size, dv = d.z / size;
        double t0 = 0, t1 = std::numeric_limits<double>::max();
        // Page iHi ends at iHi + 1, so these bounds leave one cell of margin on each side: listed
        // cells -2 to 2 cover -2 to 3 and are given as -3 to 4.
        if (CellWalk::span(u0, du, iLo - 1.0, iHi + 2.0, t0, t1) && CellWalk::span(v0, dv, jLo - 1.0, jHi + 2.0, t0, t1)) {
            const double limit = t1;
            CellWalk::walk(u0, du, v0, dv, t0, t1, 0.05, iLo, iHi, jLo, jHi, limit, [&](int i, int j, double, double) {
                Strona* page = pageAt(i, j);
                // The listed pages form a disc and not a full block, so a cell in the block may
                // have no page.
                if (page && page->waiting)
                    reached.push_back(page);
            });
        }
    }
    for (Strona* page : reached)
        settle(page);
}

void Stronicowanie::settle(Strona* page)
{
    if (!page || !page->waiting)
        return;
    try {
        ::Terrain* t = world->terrain();
        // The shape is built within this call on this thread, so it needs no copy of the samples
        // as buildLater does.
        const PageSamples live = PageSamples::live(t->getTerrainDataPtr(), t->getWidth(), t->getHeight());
        page->takeMesh(page->wanted, PageShape(page->wanted, live).build());
    } catch (Exception& e) {
        LogManager::getSingleton().logMessage(e.getFullDescription());
    }
    // Runs after a failure as well, and drops the build still queued for the page, whose result is
    // no longer wanted.
    stopWaiting(page);
}

PageShape::Layout Stronicowanie::wantedLayout(Strona* page)
{
    // Starts from the page's own layout, so whatever else the layout holds is carried over
    // unchanged.
    PageShape::Layout layout = page->shapeLayout();
    layout.level = levelFor(page->xLocalPos, page->yLocalPos);
    layout.across = neighbourLevels(page->xLocalPos, page->yLocalPos);
    // One differing neighbour is enough. A HALF page beside a FULL one gets skirts; with coarse
    // detail all levels are equal and no page has them.
    layout.skirts = std::any_of(layout.across.begin(), layout.across.end(), [&](MyPlane::Level l) { return l != layout.level; });
    return layout;
}

void Stronicowanie::reshape(Strona* page, const PageShape::Layout& wanted)
{
    if (!builder) {
        // A page can still be marked as waiting after stopBuilds; setLevel gives it its grid now,
        // so the mark has to go.
        stopWaiting(page);
        page->setLevel(wanted.level, wanted.across);
        return;
    }
    // The build under way already has this layout; asking again would only throw away its
    // progress.
    if (page->waiting && page->wanted == wanted)
        return;
    // The mesh a page has is kept exact by every refresh: when it has the layout, it is the page.
    if (page->shapeLayout() == wanted) {
        // Happens when the viewer turns back: a FULL page waiting for HALF that is to be FULL
        // again cancels the build and keeps its mesh.
        stopWaiting(page);
        return;
    }
    buildLater(page, wanted);
}

void Stronicowanie::buildLater(Strona* page, const PageShape::Layout& wanted)
{
    if (!builder || !page->ob)
        return;
    // A page that already waits gives up its old build and is not counted twice; waitingCount
    // counts pages, not requests.
    if (page->waiting)
        builder->drop(page->ticket);
    else
        ++waitingCount;
    page->waiting = true;
    page->wanted = wanted;
    // Tickets only grow, so a result of an earlier request for this page no longer matches and is
    // passed over.
    page->ticket = ++lastTicket;
    // The page's square and the ring of samples its border normals read.
    ::Terrain* t = world->terrain();
    const int c0 = page->ob->posX, r0 = page->ob->posY, side = page->ramie;
    // The job carries its own samples, so the builder's thread does not read the heightmap while a
    // brush changes it. For a page at column 100 with side 50 the columns given are 99 and 151.
    builder->submit(PageBuilder::Job{cellKey(page->xLocalPos, page->yLocalPos), page->ticket, wanted,
                                     PageSamples::copy(t->getTerrainDataPtr(), t->getWidth(), t->getHeight(), c0 - 1,
                                                       r0 - 1, c0 + side + 1, r0 + side + 1)});
}

void Stronicowanie::stopWaiting(Strona* page)
{
    if (!page->waiting)
        return;
    // The builder may be gone already. A result that has reached arrived stays there and is
    // skipped later, since the page no longer waits.
    if (builder)
        builder->drop(page->ticket);
    page->waiting = false;
    --waitingCount;
}

void Stronicowanie::rebuildIfWaiting(Strona* page)
{
    if (builder && page->waiting)
        buildLater(page, page->wanted);
}

std::pair<int, int> Stronicowanie::getPlaneXY(int x, int z)
{
    // Divided as floats, because whole-number division would cut towards zero before the rounding:
    // 499 gives 0, 500 gives 1 and -1500 gives -2.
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

long long Stronicowanie::cellKey(int i, int j)
{
    // The row of i fills the upper 32 bits and j, taken as unsigned, the lower, so each pair has
    // its own key: (1, -1) gives 4294967296 + 4294967295 = 8589934591. Multiplying also works for
    // a negative i, where a shift may not be defined.
    return static_cast<long long>(i) * 4294967296LL + static_cast<long long>(static_cast<unsigned int>(j));
}

void Stronicowanie::listPage(Strona* page)
{
    lista.push_back(page);
    pagesByCell[cellKey(page->xLocalPos, page->yLocalPos)] = page;
    // The first page starts the block afresh, whatever an earlier set of pages left in it.
    if (pagesByCell.size() == 1) {
        cellBlock[0] = cellBlock[1] = page->xLocalPos;
        cellBlock[2] = cellBlock[3] = page->yLocalPos;
        cellsChanged = false;
    } else if (!cellsChanged) {
        // Adding a page can only widen the block, so an up-to-date one is simply extended. One
        // marked as changed is left for listedCells to work out.
        cellBlock[0] = std::min(cellBlock[0], page->xLocalPos);
        cellBlock[1] = std::max(cellBlock[1], page->xLocalPos);
        cellBlock[2] = std::min(cellBlock[2], page->yLocalPos);
        cellBlock[3] = std::max(cellBlock[3], page->yLocalPos);
    }
}

Strona* Stronicowanie::pageAt(int i, int j) const
{
    const auto found = pagesByCell.find(cellKey(i, j));
    return found == pagesByCell.end() ? nullptr : found->second;
}

bool Stronicowanie::listedCells(int& iLo, int& iHi, int& jLo, int& jHi) const
{
    if (pagesByCell.empty())
        return false;
    // Dropping a page may shrink the block, which can't be told from the dropped page alone, so
    // all pages are gone through once and the result is kept until the next drop.
    if (cellsChanged) {
        bool first = true;
        for (const auto& entry : pagesByCell) {
            const Strona* page = entry.second;
            if (first) {
                cellBlock[0] = cellBlock[1] = page->xLocalPos;
                cellBlock[2] = cellBlock[3] = page->yLocalPos;
                first = false;
            }
            cellBlock[0] = std::min(cellBlock[0], page->xLocalPos);
            cellBlock[1] = std::max(cellBlock[1], page->xLocalPos);
            cellBlock[2] = std::min(cellBlock[2], page->yLocalPos);
            cellBlock[3] = std::max(cellBlock[3], page->yLocalPos);
        }
        cellsChanged = false;
    }
    iLo = cellBlock[0], iHi = cellBlock[1], jLo = cellBlock[2], jHi = cellBlock[3];
    return true;
}

Real Stronicowanie::getDistanceToPlayerPos(int i, int j) { return Vector2(last_x - i, last_y - j).length(); }

void Stronicowanie::removeOldPlanes()
{
    for (auto it = lista.begin(); it != lista.end();) {
        if (getDistanceToPlayerPos((*it)->xLocalPos, (*it)->yLocalPos) > 2 * radius) {
            // The key and the waiting mark are read from the page, so both steps come before the
            // delete.
            pagesByCell.erase(cellKey((*it)->xLocalPos, (*it)->yLocalPos));
            cellsChanged = true;
            stopWaiting(*it);
            delete *it;
            it = lista.erase(it);
        } else {
            ++it;
        }
    }
}

void Stronicowanie::removeAllPlanes()
{
    for (Strona* page : lista) {
        stopWaiting(page);
        delete page;
    }
    // Results for the deleted pages are thrown away. last_x and last_y stay, so dodajStrone builds
    // again only once the position enters another cell.
    arrived.clear();
    lista.clear();
    pagesByCell.clear();
    cellsChanged = false;
}

void Stronicowanie::refreshAllPlanes()
{
    // Exceptions are not caught here, unlike in worldChanged, and go to the caller.
    for (Strona* page : lista) {
        page->refresh();
        rebuildIfWaiting(page);
    }
}

void Stronicowanie::setAllBoundinBoxes(bool show)
{
    // Kept as well as applied, because dodajStrone hands it to the pages it makes later.
    showBoxes = show;
    for (Strona* page : lista)
        page->setBoundingBox(show);
}

void Stronicowanie::setGroundDetail(GroundDetail newDetail)
{
    detail = newDetail;
    try {
        relevelPages();
    } catch (Exception& e) {
        LogManager::getSingleton().logMessage(e.getFullDescription());
    }
}

Stronicowanie::GroundDetail Stronicowanie::getGroundDetail() { return detail; }

MyPlane::Level Stronicowanie::levelFor(int i, int j)
{
    if (detail == DETAIL_COARSE)
        return MyPlane::COARSE;
    // With the viewer's cell at (0, 0), page (0, 0) has its centre 0.71 away and is FULL, as is
    // (-1, -1); (1, 0) at 1.58 is HALF and (2, 0) at 2.55 is COARSE.
    const Real d = Vector2(i + 0.5f - last_x, j + 0.5f - last_y).length();
    if (d < fullDetailRadius)
        return MyPlane::FULL;
    if (d < halfDetailRadius)
        return MyPlane::HALF;
    return MyPlane::COARSE;
}

MyPlane::Borders Stronicowanie::neighbourLevels(int i, int j)
{
    // Across the page's borders in skirt order: low z, high z, high x, low x.
    return {{levelFor(i, j - 1), levelFor(i, j + 1), levelFor(i + 1, j), levelFor(i - 1, j)}};
}

void Stronicowanie::relevelPages()
{
    if (!builder) {
        for (Strona* page : lista)
            reshape(page, wantedLayout(page));
        return;
    }
    // The builder takes the pages nearest the viewer first: they fill most of the view.
    std::vector<std::pair<Real, Strona*>> byDistance;
    for (Strona* page : lista)
        byDistance.push_back({getDistanceToPlayerPos(page->xLocalPos, page->yLocalPos), page});
    // Sorted by distance alone; pages equally far away keep their order in the list.
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [](const std::pair<Real, Strona*>& a, const std::pair<Real, Strona*>& b) { return a.first < b.first; });
    for (const auto& entry : byDistance)
        reshape(entry.second, wantedLayout(entry.second));
}

void Stronicowanie::setSelectedLayer(int layer) { layerId = layer; }

int Stronicowanie::getSelectedLayer() { return layerId; }

// Only stored, for the pages dodajStrone makes next; the listed pages keep the light they were
// built with.
void Stronicowanie::setAmbient(ColourValue ambient) { this->ambient = ambient; }

ColourValue Stronicowanie::getAmbient() { return ambient; }

std::string Stronicowanie::groundProblems() const
{
    std::string text;
    for (const std::string& problem : world->loadProblems()) {
        LogManager::getSingleton().logMessage("Layer images: " + problem);
        // The line break goes before each problem but the first, so the text has no empty line at
        // either end.
        text += (text.empty() ? "" : "\n") + problem;
    }
    for (const std::string& problem : world->groundLayers().problems) {
        LogManager::getSingleton().logMessage("Ground layers: " + problem);
        text += (text.empty() ? "" : "\n") + problem;
    }
    // The images' problems were logged when they were refused.
    for (const std::string& problem : textures->problems())
        text += (text.empty() ? "" : "\n") + problem;
    return text;
}

void Stronicowanie::setFog(const Strona::Fog& f)
{
    // An unchanged fog costs nothing, so this can be called often without touching the pages.
    if (f == fog)
        return;
    fog = f;
    for (Strona* page : lista)
        page->setFog(fog);
}

// Pages within `radius` cells of the viewer's cell are built; the viewer may stand anywhere in
// its cell, and the disc's rim is a staircase of whole cells.
Real Stronicowanie::discReach() const { return (Real(radius) - 1.5f) * Real(planeWeight); }

// The row, from j, comes first and the column, from i, second. On a 512 x 512 map page (1, -2) has
// row -100 + 256 and column 50 + 256, which gives "x:156y:306".
String Stronicowanie::getNamePref(int i, int j)
{
    std::ostringstream id;
    id << "x:" << (j * planeElements + getTerrainPtr()->getHeight() / 2) << "y:"
       << (i * planeElements + getTerrainPtr()->getWidth() / 2);
    return id.str();
}

Vector2 Stronicowanie::getPixeltoVertexCoords(Real x, Real z)
{
    const int step = planeWeight / planeElements;
    // Floor and not a cast, so points left of the middle go to the sample below them: x = -1 on a
    // map 512 wide gives column 255, where a cast would give 256. The result is not limited to the
    // map.
    const float column = std::floor(static_cast<float>(x) / static_cast<float>(step)) + getTerrainPtr()->getWidth() / 2;
    const float row = std::floor(static_cast<float>(z) / static_cast<float>(step)) + getTerrainPtr()->getHeight() / 2;
    return Vector2(column, row);
}

bool Stronicowanie::groundHeight(Real x, Real z, Real& y)
{
    ::Terrain* t = getTerrainPtr();
    const Real step = Real(planeWeight / planeElements);
    const Real column = x / step + Real(t->getWidth() / 2), row = z / step + Real(t->getHeight() / 2);
    // The last column and row still count as on the map; y is left untouched when the point is
    // outside.
    if (column < 0 || row < 0 || column > Real(t->getWidth() - 1) || row > Real(t->getHeight() - 1))
        return false;
    const long c0 = long(std::floor(column)), r0 = long(std::floor(row));
    short highest = t->getPixel(c0, r0);
    // Looks at the four corners of the sample square. At the map's last column or row the next
    // sample does not exist and is skipped.
    for (long dc = 0; dc <= 1; ++dc)
        for (long dr = 0; dr <= 1; ++dr)
            if (c0 + dc < t->getWidth() && r0 + dr < t->getHeight())
                highest = std::max(highest, t->getPixel(c0 + dc, r0 + dr));
    y = Real(highest);
    return true;
}

void Stronicowanie::mapExtent(Real& minX, Real& maxX, Real& minZ, Real& maxZ)
{
    ::Terrain* t = getTerrainPtr();
    const Real step = Real(planeWeight / planeElements);
    // The middle sample, at half the width rounded down, lies at x = 0. A width of 512 therefore
    // runs from -5120 to 5100, while 513 runs evenly from -5120 to 5120.
    minX = -Real(t->getWidth() / 2) * step;
    maxX = Real(t->getWidth() - 1 - t->getWidth() / 2) * step;
    minZ = -Real(t->getHeight() / 2) * step;
    maxZ = Real(t->getHeight() - 1 - t->getHeight() / 2) * step;
}

void Stronicowanie::drawCircle(long column, long row, long r, int strength)
{
    // Layer 0 stands for the heights, so the ground layers count from 1 and are passed on less
    // one: layer 1 paints index 0. The second map is passed as null when the world has none.
    if (layerId == 0)
        GroundBrush::raise(*getTerrainPtr(), column, row, r, strength);
    else
        GroundBrush::paint(world->layers()->map, world->moreLayers() ? &world->moreLayers()->map : nullptr,
                           world->groundLayers().size(), std::size_t(layerId - 1), column, row, r, strength);
}

void Stronicowanie::refreshInRadius(int x, int z)
{
    const std::pair<int, int> cell = getPlaneXY(x, z);
    // The block grows with the radius: 5 / 3.5 = 1.43 rounds to 1, which makes 3 x 3 pages, and a
    // radius of 9 gives 3 and so 7 x 7.
    const int n = static_cast<int>(std::round(static_cast<double>(radius) / 3.5));
    refreshBlock(cell.first - n, cell.first + n, cell.second - n, cell.second + n, layerId == 0);
}

void Stronicowanie::refreshInRadius(int x, int z, bool terrain)
{
    const std::pair<int, int> cell = getPlaneXY(x, z);
    // A point rounded to corner c lies in page c - 1 or c, as page c runs from c to c + 1. The
    // block adds one page on each side of those two.
    refreshBlock(cell.first - 2, cell.first + 1, cell.second - 2, cell.second + 1, terrain);
}

void Stronicowanie::refreshBlock(int i0, int i1, int j0, int j1, bool heights)
{
    try {
        for (int i = i0; i <= i1; ++i) {
            for (int j = j0; j <= j1; ++j) {
                Strona* page = getPlaneFromList(i, j);
                // Cells without a listed page are passed over, so the block may reach past the
                // edge of the disc.
                if (!page)
                    continue;
                if (heights) {
                    page->refresh();
                    rebuildIfWaiting(page);
                } else
                    page->refreshWeights();
            }
        }
    } catch (Exception& e) {
        LogManager::getSingleton().logMessage(e.getFullDescription());
    }
}

void Stronicowanie::creat3dPointer()
{
    // The scene manager has to be set in the data connector before this call. It refuses a second
    // entity of the same name with an exception, so this can run only once per scene.
    SceneManager* scene = DataConnectSing::getSingleton()->getDataConnector()->mSceneMgr;
    Entity* sphere = scene->createEntity("sphare", "sphere.mesh");
    sphere->setCastShadows(false);
    // Marks the sphere for scene queries, which can then tell it from the ground by its flag.
    sphere->setQueryFlags(Flags::MOVING_OBJ);
    sphere->setMaterialName("Template/Red50");

    // A child of the pages' node, so its position is relative to that node and follows it.
    sphareNode = bigPlain->createChildSceneNode("SphereNode", Vector3::ZERO, Quaternion::IDENTITY);
    sphareNode->attachObject(sphere);
    sphareNode->setScale(15, 15, 15);
    sphareNode->setPosition(0, 0, 0);
}

// Null until creat3dPointer has run.
SceneNode* Stronicowanie::get3dPointer() { return sphareNode; }

} // namespace Ogre
