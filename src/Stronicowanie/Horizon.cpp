/*
 * Draws the ground beyond the detailed pages as coarse tiles, with holes where pages stand, from a
 * reduced copy of the world's heights and layer weights. World changes are only queued; frame()
 * replans the tiles when the viewer enters another page cell, then lets work() do small pieces
 * until the time budget is spent. work() takes its queues in a fixed order (material, copy,
 * textures, vertices, triangles), so later stages read what earlier ones updated. A change of
 * pages is planned at once, so that existing tiles open and close their holes with it.
 */
#include "Horizon.h"

#include "GroundTextures.h"
#include "HorizonTile.h"
#include "Stronicowanie.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <OgreTimer.h>

#include <algorithm>
#include <cmath>

const Ogre::Real Horizon::DEFAULT_VIEW_DISTANCE = 40000;
// In seconds: 0.004 gives the pieces of work about 4 ms a frame.
const Ogre::Real Horizon::FRAME_BUDGET = 0.004f;
const char* const Horizon::MATERIAL = "Horizon/Ground";

namespace {

const Ogre::String& group() { return Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME; }

// The texture names are fixed, as is the material's, and Ogre refuses a second resource of the
// same name in a group, so two horizons cannot exist side by side.
const char* const WEIGHTS = "Horizon/Weights";
const char* const MORE_WEIGHTS = "Horizon/MoreWeights";
// World units of a page side.
const Ogre::Real PAGE_UNITS = 1000;
// A tile's grid spacing grows with its distance: about this share of the distance.
const Ogre::Real SPACING_SHARE = 1.0f / 20;
// Tiles farther than this share of the view distance are dropped.
const Ogre::Real DROP_SHARE = 1.5f;
// Copy rows taken anew in one piece of work.
const long ROWS_A_PIECE = 32;

// Division rounding towards minus infinity, for positive b. Plain division would put samples -1
// and 1 both in tile 0; with b = 80, -1 gives -(80 / 80) = -1 and -80 gives -(159 / 80) = -1.
long divDown(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The average colour of texture `name`: its smallest mipmap level, averaged (what the pages show
// of it from far away); grey when it cannot be read.
Ogre::ColourValue averageColour(const std::string& name)
{
    try {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(name, group());
        if (!texture)
            return Ogre::ColourValue(0.5f, 0.5f, 0.5f);
        texture->load();
        // Mipmap levels count from 0, the full size, so the number of mipmaps is also the index of
        // the smallest one.
        Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, texture->getNumMipmaps());
        Ogre::Image image(Ogre::PF_BYTE_RGBA, buffer->getWidth(), buffer->getHeight());
        buffer->blitToMemory(image.getPixelBox());
        double sum[3] = {0, 0, 0};
        const std::size_t pixels = std::size_t(buffer->getWidth()) * buffer->getHeight();
        const Ogre::uchar* p = image.getData();
        for (std::size_t i = 0; i < pixels; ++i)
            for (int k = 0; k < 3; ++k)
                sum[k] += p[i * 4 + k];
        // Brings the byte sums to 0..1; the maximum with 1 avoids a division by zero for an image
        // without pixels.
        const double scale = 1.0 / (255.0 * double(std::max<std::size_t>(pixels, 1)));
        return Ogre::ColourValue(float(sum[0] * scale), float(sum[1] * scale), float(sum[2] * scale));
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage("Horizon: cannot read texture " + name + ": " + e.getDescription());
        return Ogre::ColourValue(0.5f, 0.5f, 0.5f);
    }
}

// The smallest area holding both.
HorizonCopy::Area joined(const HorizonCopy::Area& a, const HorizonCopy::Area& b)
{
    // An empty area must not take part in the minimum and maximum: the corners of NOTHING would
    // stretch the result to sample 0.
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.m0, b.m0), std::min(a.n0, b.n0), std::max(a.m1, b.m1), std::max(a.n1, b.n1)};
}

// Area bounds are inclusive, so a last sample before the first means that nothing is held.
const HorizonCopy::Area NOTHING{0, 0, -1, -1};

} // namespace

// The copy is made first, since the tile range and the material are worked out from it. The
// horizon registers as a listener last, when all that a change refers to exists.
Horizon::Horizon(Ogre::SceneNode* parent, World* world, const GroundTextures* textures, Ogre::Real viewDistance)
    : mParent(parent), mWorld(world), mTextures(textures), mViewDistance(viewDistance), mCopy(new HorizonCopy(*world)),
      mViewer(Ogre::Vector3::ZERO), mViewerCell(0, 0), mTextureDue(NOTHING), mAmbient(1, 1, 1, 1)
{
    mSide = HorizonTile::side(*mCopy);
    // Tile ti spans the samples ti * mSide to (ti + 1) * mSide and shares its border samples with
    // its neighbours. Hence the - 1 for the last tile: with a side of 80 and a last sample of 160,
    // 159 / 80 gives tile 1, where 160 would add a tile beyond the copy.
    mTiFirst = divDown(mCopy->firstM(), mSide);
    mTiLast = divDown(mCopy->lastM() - 1, mSide);
    mTjFirst = divDown(mCopy->firstN(), mSide);
    mTjLast = divDown(mCopy->lastN() - 1, mSide);
    buildMaterial();
    mWorld->addListener(this);
}

Horizon::~Horizon()
{
    // Taken down in the reverse order of use: no more notifications, then the tiles that show the
    // material, then the material, then the textures its pass holds.
    mWorld->removeListener(this);
    mTiles.clear();
    Ogre::MaterialManager::getSingleton().remove(mMaterial->getHandle());
    mMaterial.reset();
    Ogre::TextureManager::getSingleton().remove(mWeights->getHandle());
    Ogre::TextureManager::getSingleton().remove(mMoreWeights->getHandle());
}

// Runs from the constructor and again whenever the ground layers change or the second layer image
// comes or goes. The material itself is created once; later calls renew its textures, colours and
// masks, so the tiles keep using it.
void Horizon::buildMaterial()
{
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // The weight textures hold the whole copy; without layers 5 to 8 the second is one pixel.
    const bool more = !mCopy->moreWeights().empty();
    const Ogre::uint32 w = Ogre::uint32(mCopy->columns()), h = Ogre::uint32(mCopy->rows());
    // Makes the texture unless one of that size is there already, and tells whether it did. The
    // old one is removed before the new one is created because both go by the same name.
    auto make = [&](Ogre::TexturePtr& texture, const char* name, Ogre::uint32 width, Ogre::uint32 height) {
        if (texture && texture->getWidth() == width && texture->getHeight() == height)
            return false;
        if (texture)
            textures.remove(texture->getHandle());
        texture = textures.createManual(name, group(), Ogre::TEX_TYPE_2D, width, height, 0, Ogre::PF_BYTE_RGBA);
        return true;
    };
    make(mWeights, WEIGHTS, w, h);
    // The single pixel is cleared only when newly made, as writeWeightTextures() skips a texture
    // that is not as wide as the copy.
    if (make(mMoreWeights, MORE_WEIGHTS, more ? w : 1, more ? h : 1) && !more) {
        const Ogre::uint32 none = 0;
        mMoreWeights->getBuffer()->blitFromMemory(Ogre::PixelBox(1, 1, 1, Ogre::PF_BYTE_RGBA, const_cast<Ogre::uint32*>(&none)));
    }
    writeWeightTextures({mCopy->firstM(), mCopy->firstN(), mCopy->lastM(), mCopy->lastN()});

    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (!mMaterial) {
        mMaterial = materials.create(MATERIAL, group());
        mMaterial->setReceiveShadows(false);
        Ogre::Pass* pass = mMaterial->getTechnique(0)->getPass(0);
        pass->setVertexProgram("HorizonVP");
        pass->setFragmentProgram("HorizonFP");
        for (int unit = 0; unit < 2; ++unit) {
            Ogre::TextureUnitState* state = pass->createTextureUnitState();
            state->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
            state->setTextureFiltering(Ogre::TFO_BILINEAR);
        }
        Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
        params->setNamedAutoConstant("ambient", Ogre::GpuProgramParameters::ACT_AMBIENT_LIGHT_COLOUR, 0);
        params->setNamedConstant("weights", 0);
        params->setNamedConstant("moreWeights", 1);
        // The copy's samples lie at the texels' centres.
        const Ogre::Real unit = Ogre::Real(mCopy->step() * HorizonCopy::SAMPLE_UNITS);
        // Scale in the first two components, offset in the last two: sample m lies at m * unit and
        // lands on (m - firstM + 0.5) / w. With a first sample of -100 and 201 columns, sample
        // -100 gets 0.5 / 201, the centre of the first texel.
        pass->getVertexProgramParameters()->setNamedConstant(
            "weightsPlace", Ogre::Vector4(1 / (unit * w), 1 / (unit * h), (0.5f - mCopy->firstM()) / w, (0.5f - mCopy->firstN()) / h));
        pass->setAmbient(mAmbient);
    }
    Ogre::Pass* pass = mMaterial->getTechnique(0)->getPass(0);
    // Set on every call, since make() may have replaced either texture.
    pass->getTextureUnitState(0)->setTexture(mWeights);
    pass->getTextureUnitState(1)->setTexture(mMoreWeights);

    // Each layer's average colour; as on the pages, fewer than three layers repeat their last.
    static const GroundLayers defaults;
    const GroundLayers& list = mWorld->groundLayers().size() > 0 ? mWorld->groundLayers() : defaults;
    Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
    for (std::size_t i = 0; i < GroundLayers::MAX_LAYERS; ++i) {
        // Every colour constant gets a value, also those past the end of the list; the masks below
        // switch off the layers that are not there.
        const std::size_t layer = std::min(i, list.size() - 1);
        const std::string& name = mTextures ? mTextures->textureFor(layer) : list.at(layer).texture;
        params->setNamedConstant("layerColour" + std::to_string(i), averageColour(name));
    }
    // Three layers weight red, green and blue only, as the pages do.
    auto used = [&](std::size_t layer) { return Ogre::Real(layer < std::max<std::size_t>(list.size(), 3) ? 1 : 0); };
    // Five layers give (1, 1, 1, 1) and (1, 0, 0, 0). Without second weights the second mask is
    // all zero, whatever the list says.
    params->setNamedConstant("layerMask", Ogre::Vector4(used(0), used(1), used(2), list.size() > 3 ? used(3) : 0));
    params->setNamedConstant("layerMask2", Ogre::Vector4(used(4), used(5), used(6), used(7)) * (more ? 1.0f : 0.0f));
    // Fog set earlier is written into the pass here, because setFog() can only remember it while
    // there is no material.
    setFog(mFog);
    mMaterial->load();
}

// Copies one rectangle of the copy's weights into both textures. The area is in copy samples,
// bounds included, and must lie inside the copy; the offsets are counted from its first sample, so
// with a first sample of -100, sample -98 is texel 2.
void Horizon::writeWeightTextures(const HorizonCopy::Area& area)
{
    if (area.empty())
        return;
    const std::size_t columns = std::size_t(mCopy->columns());
    const std::size_t w = std::size_t(area.m1 - area.m0 + 1), h = std::size_t(area.n1 - area.n0 + 1);
    const std::size_t left = std::size_t(area.m0 - mCopy->firstM()), top = std::size_t(area.n0 - mCopy->firstN());
    std::vector<Ogre::uint8> block(w * h * 4);
    auto upload = [&](const std::vector<std::uint8_t>& source, const Ogre::TexturePtr& texture) {
        if (source.empty() || texture->getWidth() != columns)
            return;
        // The source rows are as wide as the whole copy, so the rectangle is packed row by row
        // into a block without gaps, as the PixelBox expects.
        for (std::size_t y = 0; y < h; ++y)
            std::copy_n(&source[((top + y) * columns + left) * 4], w * 4, &block[y * w * 4]);
        texture->getBuffer()->blitFromMemory(Ogre::PixelBox(Ogre::uint32(w), Ogre::uint32(h), 1, Ogre::PF_BYTE_RGBA, block.data()),
                                             Ogre::Box(Ogre::uint32(left), Ogre::uint32(top), Ogre::uint32(left + w),
                                                       Ogre::uint32(top + h)));
    };
    upload(mCopy->weights(), mWeights);
    upload(mCopy->moreWeights(), mMoreWeights);
}

// Only notes what has changed, so a brush stroke with many small changes costs little here; work()
// reads the world later. The samples are turned into the area of the copy they affect.
void Horizon::worldChanged(const World::Rect& samples, World::Data what)
{
    switch (what) {
    case World::HEIGHTS:
        mHeightAreas.push_back(mCopy->reached(samples));
        break;
    case World::LAYERS:
        mWeightAreas.push_back(mCopy->reached(samples));
        break;
    case World::GROUND:
        mMaterialDue = true;
        break;
    }
}

void Horizon::followPages(Ogre::Stronicowanie& pages)
{
    pages.onPagesChanged = [this, &pages] {
        std::vector<std::pair<int, int>> cells;
        for (const Strona* page : pages.lista)
            cells.emplace_back(page->xLocalPos, page->yLocalPos);
        setPages(cells);
    };
    // Called once by hand to take in the pages already listed.
    pages.onPagesChanged();
}

void Horizon::setPages(const std::vector<std::pair<int, int>>& cells)
{
    std::set<std::pair<int, int>> pages(cells.begin(), cells.end());
    // An unchanged set of pages needs no new plan; the order and repeats of the cells don't
    // matter.
    if (pages == mPages)
        return;
    mPages.swap(pages);
    plan();
}

// Horizontal distance from the viewer to the nearest point of the tile, 0 when the viewer is over
// it. For a tile from x = 0 to 8000 and a viewer at x = 10000, dx is 2000. The viewer's height is
// left out.
Ogre::Real Horizon::distanceTo(long ti, long tj) const
{
    const Ogre::Real x0 = mCopy->xOf(ti * mSide), x1 = mCopy->xOf((ti + 1) * mSide);
    const Ogre::Real z0 = mCopy->zOf(tj * mSide), z1 = mCopy->zOf((tj + 1) * mSide);
    const Ogre::Real dx = std::max({x0 - mViewer.x, Ogre::Real(0), mViewer.x - x1});
    const Ogre::Real dz = std::max({z0 - mViewer.z, Ogre::Real(0), mViewer.z - z1});
    return std::sqrt(dx * dx + dz * dz);
}

// One bit for each page cell of the tile, set where a page stands: column c of row r is bit c +
// CELLS * r. The mask has 64 bits, so CELLS must not exceed 8.
Ogre::uint64 Horizon::holesOf(long ti, long tj) const
{
    Ogre::uint64 holes = 0;
    for (long r = 0; r < HorizonTile::CELLS; ++r)
        for (long c = 0; c < HorizonTile::CELLS; ++c)
            if (mPages.count({int(ti * HorizonTile::CELLS + c), int(tj * HorizonTile::CELLS + r)}))
                holes |= Ogre::uint64(1) << (c + HorizonTile::CELLS * r);
    return holes;
}

// The widest grid step, in copy samples, that suits the tile's distance. It must divide the tile's
// side so that the grid ends on the border, and with holes also a page's side so that their edges
// fall on grid lines. With 100 units a sample, a side of 80 and a distance of 12000, the spacing
// is 600: steps up to 6 fit, and 5 is the largest divisor.
long Horizon::strideFor(long ti, long tj, bool holes) const
{
    const Ogre::Real spacing = distanceTo(ti, tj) * SPACING_SHARE;
    const Ogre::Real unit = Ogre::Real(mCopy->step() * HorizonCopy::SAMPLE_UNITS);
    long best = 1;
    for (long s = 1; s <= mSide; ++s) {
        if (mSide % s != 0 || (holes && mCopy->perPage() % s != 0))
            continue;
        if (Ogre::Real(s) * unit <= std::max(spacing, unit))
            best = s;
    }
    return best;
}

// Decides which tiles are wanted for the current viewer and pages. Missing tiles are only queued
// for work() to build, while existing ones are shown, hidden or dropped right here.
void Horizon::plan()
{
    mPlanned = true;
    const Ogre::Real tileUnits = Ogre::Real(mSide * mCopy->step() * HorizonCopy::SAMPLE_UNITS);
    // The square of tiles around the viewer, cut to the world; the distance test in the loop then
    // rounds off its corners.
    const long ti0 = std::max(mTiFirst, long(std::floor((mViewer.x - mViewDistance) / tileUnits)));
    const long ti1 = std::min(mTiLast, long(std::floor((mViewer.x + mViewDistance) / tileUnits)));
    const long tj0 = std::max(mTjFirst, long(std::floor((mViewer.z - mViewDistance) / tileUnits)));
    const long tj1 = std::min(mTjLast, long(std::floor((mViewer.z + mViewDistance) / tileUnits)));
    std::set<TileKey> wanted;
    for (long tj = tj0; tj <= tj1; ++tj) {
        for (long ti = ti0; ti <= ti1; ++ti) {
            if (distanceTo(ti, tj) >= mViewDistance)
                continue;
            const TileKey key(ti, tj);
            wanted.insert(key);
            auto found = mTiles.find(key);
            if (found == mTiles.end()) {
                mTrianglesDue.insert(key);
                continue;
            }
            HorizonTile& tile = *found->second;
            const Ogre::uint64 holes = holesOf(ti, tj);
            const long stride = strideFor(ti, tj, holes != 0);
            // The hole follows the pages at once (no frame shows a page and a tile over it);
            // a change of stride alone waits for its turn.
            if (holes != tile.holes() || !tile.hasTriangles())
                tile.writeTriangles(stride, holes);
            else if (stride != tile.stride())
                mTrianglesDue.insert(key);
            tile.setVisible(true);
        }
    }
    // Tiles out of view are hidden, and dropped once well beyond it (a flight over a big world
    // would otherwise keep every tile it passed).
    for (auto it = mTiles.begin(); it != mTiles.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        if (distanceTo(it->first.first, it->first.second) > DROP_SHARE * mViewDistance) {
            // The queued rewrite goes with the tile. Tiles that are merely hidden stay in the
            // queue, so they are up to date when they are shown again.
            mVerticesDue.erase(it->first);
            it = mTiles.erase(it);
            continue;
        }
        it->second->setVisible(false);
        ++it;
    }
    // Tiles queued by an earlier plan that the viewer has left behind meanwhile are not built.
    for (auto it = mTrianglesDue.begin(); it != mTrianglesDue.end();)
        it = wanted.count(*it) ? std::next(it) : mTrianglesDue.erase(it);
}

// Does one piece of work and tells whether there was one; false means that all queues are empty.
// Each piece takes its entry off the queue, so repeated calls come to an end.
bool Horizon::work()
{
    if (mMaterialDue) {
        mMaterialDue = false;
        buildMaterial();
        return true;
    }
    // Copy rows first, a band at a time; the tiles over them follow.
    for (auto* areas : {&mHeightAreas, &mWeightAreas}) {
        if (areas->empty())
            continue;
        HorizonCopy::Area& area = areas->front();
        // A copy, because the area it is cut from may be erased below. An area of rows 0 to 99
        // goes in bands 0-31, 32-63, 64-95 and 96-99, and leaves the queue with the last one.
        HorizonCopy::Area band = area;
        band.n1 = std::min(area.n1, area.n0 + ROWS_A_PIECE - 1);
        area.n0 = band.n1 + 1;
        if (area.empty())
            areas->erase(areas->begin());
        if (band.empty())
            return true;
        if (areas == &mHeightAreas) {
            mCopy->takeHeights(band);
            // Normals reach one copy sample further.
            for (long tj = divDown(band.n0 - 1, mSide); tj <= divDown(band.n1 + 1, mSide); ++tj)
                for (long ti = divDown(band.m0 - 1, mSide); ti <= divDown(band.m1 + 1, mSide); ++ti)
                    if (mTiles.count({ti, tj}))
                        mVerticesDue.insert({ti, tj});
        } else {
            const bool hadMore = !mCopy->moreWeights().empty();
            mCopy->takeWeights(band);
            // Compares whether there were second weights before and after taking the band.
            if (hadMore != !mCopy->moreWeights().empty()) {
                // The second layer image came or went: the whole copy and the material anew.
                mWeightAreas.clear();
                // This covers the weight areas just cleared, and buildMaterial() uploads the whole
                // copy, so no texture area stays due.
                mCopy->takeWeights({mCopy->firstM(), mCopy->firstN(), mCopy->lastM(), mCopy->lastN()});
                mTextureDue = NOTHING;
                buildMaterial();
                return true;
            }
            // Bands are gathered into one rectangle, uploaded once no copy rows are waiting any
            // more.
            mTextureDue = joined(mTextureDue, band);
        }
        return true;
    }
    if (!mTextureDue.empty()) {
        writeWeightTextures(mTextureDue);
        mTextureDue = NOTHING;
        return true;
    }
    // Reached only when the copy is up to date. As the queue is a set, a tile touched by several
    // bands is rewritten once.
    if (!mVerticesDue.empty()) {
        const TileKey key = *mVerticesDue.begin();
        mVerticesDue.erase(mVerticesDue.begin());
        auto found = mTiles.find(key);
        if (found != mTiles.end())
            found->second->writeVertices();
        return true;
    }
    if (!mTrianglesDue.empty()) {
        // The nearest tile first.
        auto nearest = std::min_element(mTrianglesDue.begin(), mTrianglesDue.end(), [this](const TileKey& a, const TileKey& b) {
            return distanceTo(a.first, a.second) < distanceTo(b.first, b.second);
        });
        const TileKey key = *nearest;
        mTrianglesDue.erase(nearest);
        // A new key gives an empty pointer, filled just below; a tile that only changes its stride
        // is already there.
        std::unique_ptr<HorizonTile>& tile = mTiles[key];
        if (!tile)
            tile.reset(new HorizonTile(mParent->getCreator(), mParent, *mCopy, key.first, key.second, MATERIAL));
        // Worked out anew, since the pages and the viewer may have changed after the tile was
        // queued.
        const Ogre::uint64 holes = holesOf(key.first, key.second);
        tile->writeTriangles(strideFor(key.first, key.second, holes != 0), holes);
        tile->setVisible(distanceTo(key.first, key.second) < mViewDistance);
        return true;
    }
    return false;
}

void Horizon::frame(const Ogre::Vector3& viewer, Ogre::Real budget)
{
    // Rounded down, not towards zero, so that x = -1 falls in cell -1 and crossing the origin
    // counts as a change of cell.
    const std::pair<long, long> cell(long(std::floor(viewer.x / PAGE_UNITS)), long(std::floor(viewer.z / PAGE_UNITS)));
    mViewer = viewer;
    if (!mPlanned || cell != mViewerCell) {
        mViewerCell = cell;
        plan();
    }
    Ogre::Timer timer;
    // The time is checked after each piece, so at least one is done per frame even with no budget,
    // and the last one may run over it.
    while (work() && Ogre::Real(timer.getMicroseconds()) < budget * 1e6f) {
    }
}

// Plans and works off everything in one go, however long it takes, for callers that need the
// complete horizon at once.
void Horizon::finish(const Ogre::Vector3& viewer)
{
    mViewer = viewer;
    mViewerCell = {long(std::floor(viewer.x / PAGE_UNITS)), long(std::floor(viewer.z / PAGE_UNITS))};
    plan();
    while (work()) {
    }
}

bool Horizon::pending() const
{
    // Must name the same queues as work(), or a wait on it would end too early or never.
    return mMaterialDue || !mHeightAreas.empty() || !mWeightAreas.empty() || !mTextureDue.empty() || !mVerticesDue.empty() ||
           !mTrianglesDue.empty();
}

void Horizon::setAmbient(const Ogre::ColourValue& ambient)
{
    mAmbient = ambient;
    if (mMaterial)
        mMaterial->getTechnique(0)->getPass(0)->setAmbient(ambient);
}

void Horizon::setFog(const Strona::Fog& fog)
{
    mFog = fog;
    if (!mMaterial)
        return;
    Ogre::GpuProgramParametersSharedPtr params = mMaterial->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    // The end is kept at least one unit beyond the start, so the range never becomes zero or
    // negative: start 500 and end 500 give 501.
    params->setNamedConstant("fogRange", Ogre::Vector4(fog.start, std::max(fog.end, fog.start + 1), fog.on ? 1 : 0, 0));
    params->setNamedConstant("fogColour", fog.colour);
}

// The list holds for the moment only, as a later plan() may hide or drop tiles.
std::vector<Ogre::Entity*> Horizon::shownEntities() const
{
    std::vector<Ogre::Entity*> shown;
    for (const auto& entry : mTiles)
        if (entry.second->visible())
            shown.push_back(entry.second->entity());
    return shown;
}

std::vector<Ogre::Entity*> Horizon::entities() const
{
    std::vector<Ogre::Entity*> all;
    for (const auto& entry : mTiles)
        all.push_back(entry.second->entity());
    return all;
}
