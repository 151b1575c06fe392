/*
 * Builds one horizon tile as a mesh, entity and scene node of its own. The vertex layout is fixed
 * at construction: the full grid first, then spare skirt vertices under the page border lines.
 * writeVertices() fills positions, normals and bounds from the copy, while writeTriangles()
 * chooses which of those vertices are used for a stride and a set of left-out pages, so a change
 * of detail rewrites indices only. Nothing is drawn until writeTriangles() has produced triangles
 * and setVisible(true) has been called after it. The scene must outlive the tile, whose destructor
 * gives the objects back to it.
 */
#include "HorizonTile.h"

#include "Flags.h"
#include "HorizonCopy.h"

#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <cmath>
#include <vector>

const long HorizonTile::CELLS;
const float HorizonTile::SKIRT_MARGIN = 5.0f;

namespace {

const Ogre::String& group() { return Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME; }

// Position and normal, three floats each.
const std::size_t FLOATS_PER_VERTEX = 6;

} // namespace

long HorizonTile::side(const HorizonCopy& copy) { return CELLS * copy.perPage(); }

HorizonTile::HorizonTile(Ogre::SceneManager* scene, Ogre::SceneNode* parent, const HorizonCopy& copy, long ti,
                         long tj, const std::string& material)
    : mScene(scene), mCopy(copy), mTi(ti), mTj(tj), mSide(side(copy)), mPerPage(copy.perPage())
{
    // Mesh, entity and node share this name, and Ogre refuses duplicates, so only one tile per
    // (ti, tj) may exist at a time.
    const std::string name = "Horizon/Tile " + std::to_string(ti) + "," + std::to_string(tj);
    mMesh = Ogre::MeshManager::getSingleton().createManual(name, group());
    mMesh->sharedVertexData = new Ogre::VertexData();
    Ogre::VertexData* vertices = mMesh->sharedVertexData;
    Ogre::VertexDeclaration* declaration = vertices->vertexDeclaration;
    declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    declaration->addElement(0, sizeof(float) * 3, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
    // The grid, then a skirt vertex under every vertex of the page border lines along x and z.
    const std::size_t line = std::size_t(mSide + 1);
    // Indices are 16 bits wide, so this count must stay below 65536. With 8 cells and the finest
    // step, 5, a page spans 10 copy samples and a line has 81 vertices: 6561 for the grid and 1458
    // for the skirts, 8019 in all.
    vertices->vertexCount = line * line + 2 * std::size_t(CELLS + 1) * line;
    vertices->vertexBufferBinding->setBinding(
        0, Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
               sizeof(float) * FLOATS_PER_VERTEX, vertices->vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY));
    // The submesh and its material must be in place before createEntity(), which builds its
    // sub-entities from them. With an index count of 0 the tile starts empty.
    Ogre::SubMesh* sub = mMesh->createSubMesh();
    sub->useSharedVertices = true;
    sub->setMaterialName(material, group());
    sub->indexData->indexStart = 0;
    sub->indexData->indexCount = 0;
    writeVertices();
    mMesh->load();

    mEntity = scene->createEntity(name, name, group());
    // Never picked, walked on or cast against, and no shadow caster.
    mEntity->setQueryFlags(Ogre::Flags::NO_QUERY);
    mEntity->setCastShadows(false);
    mEntity->setVisible(false);
    // The same corner that writeVertices() subtracts from every position; both must use xOf() and
    // zOf() of the tile's first sample, or the tile would shift.
    const Ogre::Vector3 origin(copy.xOf(ti * mSide), 0, copy.zOf(tj * mSide));
    mNode = parent->createChildSceneNode(name, origin);
    mNode->attachObject(mEntity);
}

HorizonTile::~HorizonTile()
{
    // Users go before what they use: the entity leaves the node before either is destroyed, and
    // the mesh is removed last.
    mNode->detachAllObjects();
    mScene->destroyEntity(mEntity);
    mScene->destroySceneNode(mNode);
    Ogre::MeshManager::getSingleton().remove(mMesh->getHandle());
}

std::size_t HorizonTile::gridIndex(long u, long v) const { return std::size_t(v) * std::size_t(mSide + 1) + std::size_t(u); }

std::size_t HorizonTile::skirtAlongX(long line, long u) const
{
    const std::size_t row = std::size_t(mSide + 1);
    return row * row + std::size_t(line) * row + std::size_t(u);
}

std::size_t HorizonTile::skirtAlongZ(long line, long v) const
{
    const std::size_t row = std::size_t(mSide + 1);
    return row * row + std::size_t(CELLS + 1) * row + std::size_t(line) * row + std::size_t(v);
}

void HorizonTile::writeVertices()
{
    Ogre::VertexData* vertices = mMesh->sharedVertexData;
    std::vector<float> data(vertices->vertexCount * FLOATS_PER_VERTEX);
    const long m0 = mTi * mSide, n0 = mTj * mSide;
    const float x0 = mCopy.xOf(m0), z0 = mCopy.zOf(n0);
    float lowest = 0, highest = 0;
    bool first = true;
    // The heightmap's normal at a copy sample, by central differences over the copy.
    auto normalAt = [&](long m, long n) {
        // At the copy's edge the outer neighbour is clamped to the edge sample in both position
        // and height, so this becomes a one-sided difference over the shorter span. A span of 0,
        // where both neighbours are the same sample, counts as level.
        const float dxSpan = mCopy.xOf(m + 1) - mCopy.xOf(m - 1), dzSpan = mCopy.zOf(n + 1) - mCopy.zOf(n - 1);
        const float dx = dxSpan > 0 ? (mCopy.height(m + 1, n) - mCopy.height(m - 1, n)) / dxSpan : 0.0f;
        const float dz = dzSpan > 0 ? (mCopy.height(m, n + 1) - mCopy.height(m, n - 1)) / dzSpan : 0.0f;
        return Ogre::Vector3(-dx, 1.0f, -dz).normalisedCopy();
    };
    auto put = [&](std::size_t i, long m, long n, float y, const Ogre::Vector3& normal) {
        float* v = &data[i * FLOATS_PER_VERTEX];
        v[0] = mCopy.xOf(m) - x0;
        v[1] = y;
        v[2] = mCopy.zOf(n) - z0;
        v[3] = normal.x;
        v[4] = normal.y;
        v[5] = normal.z;
        lowest = first ? y : std::min(lowest, y);
        highest = first ? y : std::max(highest, y);
        first = false;
    };
    for (long v = 0; v <= mSide; ++v)
        for (long u = 0; u <= mSide; ++u)
            put(gridIndex(u, v), m0 + u, n0 + v, mCopy.height(m0 + u, n0 + v), normalAt(m0 + u, n0 + v));
    // The lowest heightmap sample along the border from copy sample `from` to `to` (exclusive)
    // on a line of fixed n (alongX) or fixed m.
    auto lowAlong = [&](bool alongX, long fixed, long from, long to) {
        // low(k) already covers the way from k to k + 1, so stopping before `to` still includes
        // the sample at `to`. It also looks along the crossing line, which can only make the skirt
        // deeper.
        float low = alongX ? mCopy.low(from, fixed) : mCopy.low(fixed, from);
        for (long k = from; k < to; ++k)
            low = std::min(low, alongX ? mCopy.low(k, fixed) : mCopy.low(fixed, k));
        return low;
    };
    // A skirt vertex hangs below the page borders it lies on; on the tile's own border below the
    // whole border, since a neighbouring tile may draw it at another stride.
    auto skirtDepthAt = [&](bool alongX, long line, long t) {
        const long fixed = (alongX ? n0 : m0) + line * mPerPage, start = alongX ? m0 : n0;
        float low;
        if (line == 0 || line == CELLS) {
            low = lowAlong(alongX, fixed, start, start + mSide);
        } else {
            // The last vertex, t = mSide, has no page after it and counts to the last one. A
            // vertex on a page corner serves two stretches of border and takes the lower: with 10
            // samples a page, t = 20 looks at 20 to 30 and at 10 to 20.
            const long page = std::min(t / mPerPage, CELLS - 1);
            low = lowAlong(alongX, fixed, start + page * mPerPage, start + (page + 1) * mPerPage);
            if (t % mPerPage == 0 && page > 0)
                low = std::min(low, lowAlong(alongX, fixed, start + (page - 1) * mPerPage, start + page * mPerPage));
        }
        return low - SKIRT_MARGIN;
    };
    for (long line = 0; line <= CELLS; ++line) {
        for (long t = 0; t <= mSide; ++t) {
            const long nx = n0 + line * mPerPage;
            put(skirtAlongX(line, t), m0 + t, nx, skirtDepthAt(true, line, t), normalAt(m0 + t, nx));
            const long mz = m0 + line * mPerPage;
            put(skirtAlongZ(line, t), mz, n0 + t, skirtDepthAt(false, line, t), normalAt(mz, n0 + t));
        }
    }
    vertices->vertexBufferBinding->getBuffer(0)->writeData(0, data.size() * sizeof(float), data.data(), true);

    const float far = mCopy.xOf(m0 + mSide) - x0, deep = mCopy.zOf(n0 + mSide) - z0;
    // A tile wholly beyond the copy in x or z has all its vertices clamped to one edge and an
    // extent of 0 there; the least extents keep the box from going flat.
    const Ogre::AxisAlignedBox box(0, lowest, 0, std::max(far, 1.0f), std::max(highest, lowest + 1), std::max(deep, 1.0f));
    mMesh->_setBounds(box, false);
    mMesh->_setBoundingSphereRadius((box.getMaximum() - box.getMinimum()).length() * 0.5f);
    // The node is created after the constructor's first call here. On later calls it must be told
    // to update, or its world bounds would still come from the old box.
    if (mNode)
        mNode->needUpdate();
}

// The stride must divide mSide, or the last quads would index past the grid. With left-out pages
// it must also divide mPerPage, because held() judges a quad by its low corner alone. Heights are
// not read here, so a changed copy needs writeVertices() as well.
void HorizonTile::writeTriangles(long stride, std::uint64_t holes)
{
    const long m0 = mTi * mSide, n0 = mTj * mSide;
    const bool pagesLeftOut = holes != 0;
    auto held = [&](long u, long v) {
        // A quad's page; a stride beyond a page's samples only comes without left-out pages.
        if (!pagesLeftOut)
            return true;
        // One bit a page, x first: with 8 cells, bit 10 is the page in column 2 of row 1. A set
        // bit means left out.
        const long cell = std::min(u / mPerPage, CELLS - 1) + CELLS * std::min(v / mPerPage, CELLS - 1);
        return !(holes >> cell & 1u);
    };
    // Whether the quad lies on the copy (quads past its last sample would have no area).
    auto onCopy = [&](long u, long v) {
        // A quad that straddles the copy's edge is kept; its outer vertices are already clamped
        // onto the edge, so it just comes out narrower.
        return m0 + u < mCopy.lastM() && m0 + u + stride > mCopy.firstM() && n0 + v < mCopy.lastN() &&
               n0 + v + stride > mCopy.firstN();
    };
    std::vector<Ogre::uint16> indices;
    auto triangle = [&](std::size_t a, std::size_t b, std::size_t c) {
        indices.push_back(Ogre::uint16(a));
        indices.push_back(Ogre::uint16(b));
        indices.push_back(Ogre::uint16(c));
    };
    // A skirt from top edge p -> q down to their skirt vertices pl -> ql, facing `outwards` (the
    // side of the edge away from its quad); p lies at the lower x or z.
    auto skirt = [&](std::size_t p, std::size_t q, std::size_t pl, std::size_t ql, bool flip) {
        // Unflipped, an edge along x faces lower z and an edge along z faces higher x. The low z
        // and high x sides therefore pass false, the other two true; the wrong value would turn
        // the skirt's face towards its own quad.
        if (flip) {
            triangle(p, pl, q);
            triangle(q, pl, ql);
        } else {
            triangle(p, q, pl);
            triangle(q, ql, pl);
        }
    };
    // Where the tile's border is the copy's own edge there is no next tile, so no skirt hangs
    // there.
    const bool lowXTile = m0 > mCopy.firstM(), highXTile = m0 + mSide < mCopy.lastM();
    const bool lowZTile = n0 > mCopy.firstN(), highZTile = n0 + mSide < mCopy.lastN();
    for (long v = 0; v < mSide; v += stride) {
        for (long u = 0; u < mSide; u += stride) {
            if (!held(u, v) || !onCopy(u, v))
                continue;
            const long u1 = u + stride, v1 = v + stride;
            const std::size_t a = gridIndex(u, v), b = gridIndex(u1, v), c = gridIndex(u, v1), d = gridIndex(u1, v1);
            // Counter-clockwise seen from above.
            triangle(a, c, b);
            triangle(b, c, d);
            // Skirts on the quad's sides along page borders that face a left-out page or the
            // next tile.
            const bool lowZLine = v % mPerPage == 0, highZLine = v1 % mPerPage == 0;
            const bool lowXLine = u % mPerPage == 0, highXLine = u1 % mPerPage == 0;
            // The tile border is tested first, so held() is asked only about quads inside the
            // tile. The line number is v / mPerPage, from 0 up to CELLS for the far border.
            // Without left-out pages held() is true throughout, which leaves skirts on the tile's
            // border alone.
            if (lowZLine && (v == 0 ? lowZTile : !held(u, v - 1)))
                skirt(a, b, skirtAlongX(v / mPerPage, u), skirtAlongX(v / mPerPage, u1), false);
            if (highZLine && (v1 == mSide ? highZTile : !held(u, v1)))
                skirt(c, d, skirtAlongX(v1 / mPerPage, u), skirtAlongX(v1 / mPerPage, u1), true);
            if (lowXLine && (u == 0 ? lowXTile : !held(u - 1, v)))
                skirt(a, c, skirtAlongZ(u / mPerPage, v), skirtAlongZ(u / mPerPage, v1), true);
            if (highXLine && (u1 == mSide ? highXTile : !held(u1, v)))
                skirt(b, d, skirtAlongZ(u1 / mPerPage, v), skirtAlongZ(u1 / mPerPage, v1), false);
        }
    }
    mStride = stride;
    mHoles = holes;
    Ogre::IndexData* indexData = mMesh->getSubMesh(0)->indexData;
    // With every page left out or off the copy, the old index buffer is kept but unused, and the
    // entity is hidden at once.
    if (indices.empty()) {
        indexData->indexCount = 0;
        mEntity->setVisible(false);
        return;
    }
    // A buffer is reused while it is large enough and at most twice the need: for 6000 indices one
    // of 9000 stays, and one of 15000 is replaced.
    if (!indexData->indexBuffer || indexData->indexBuffer->getNumIndexes() < indices.size() ||
        indexData->indexBuffer->getNumIndexes() > 2 * indices.size())
        indexData->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
            Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    // The old contents may be discarded only when the write covers the whole buffer.
    indexData->indexBuffer->writeData(0, indices.size() * sizeof(Ogre::uint16), indices.data(),
                                      indexData->indexBuffer->getNumIndexes() == indices.size());
    indexData->indexStart = 0;
    indexData->indexCount = indices.size();
}

// An empty tile stays hidden whatever is asked, so call this again after writeTriangles() has
// given it triangles.
void HorizonTile::setVisible(bool visible) { mEntity->setVisible(visible && mMesh->getSubMesh(0)->indexData->indexCount > 0); }

// The entity's own flag, which says nothing about whether a camera has it in view.
bool HorizonTile::visible() const { return mEntity->getVisible(); }
