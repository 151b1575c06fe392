#include "Strona.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"
#include "GroundTextures.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <sstream>

namespace {

const Ogre::String& defaultGroup() { return Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME; }

void logException(const char* context, const Ogre::Exception& e)
{
    Ogre::LogManager::getSingleton().logMessage(context);
    Ogre::LogManager::getSingleton().logMessage(e.getFullDescription());
}

// Strips a material down and takes it out of the material manager.
void discardMaterial(const Ogre::MaterialPtr& mat)
{
    mat->unload();
    if (mat->getNumTechniques() > 0 && mat->getTechnique(0)->getNumPasses() > 0)
        mat->getTechnique(0)->getPass(0)->removeAllTextureUnitStates();
    mat->removeAllTechniques();
    Ogre::MaterialManager::getSingleton().remove(mat->getHandle());
    mat->unload();
}

// The crop with its mipmap chain built here, as 2 x 2 box averages per byte, when the layer map
// has 8-bit channels. The engine then uploads the levels as they are instead of asking the
// driver to generate them, which on a software renderer costs some 0.5 ms per 50 x 50 texture.
// Three-byte pixels become four (alpha 255, which the terrain program does not read): the driver
// keeps such textures with four bytes a pixel and converts three-byte uploads pixel by pixel,
// which cost most of a paint stroke. Other formats come back without levels and get the
// driver's mipmaps.
Ogre::Image withMipmaps(const Ogre::Image& crop)
{
    Ogre::PixelFormat format = crop.getFormat();
    Ogre::Image out;
    if (Ogre::PixelUtil::getComponentType(format) != Ogre::PCT_BYTE || Ogre::PixelUtil::isCompressed(format) ||
        crop.getDepth() != 1 || crop.getNumFaces() != 1) {
        out = crop;
        return out;
    }
    if (Ogre::PixelUtil::getNumElemBytes(format) == 3)
        format = Ogre::PF_BYTE_RGBA;
    const uint32_t w = crop.getWidth(), h = crop.getHeight();
    uint32_t levels = 0;
    const uint32_t wanted = Ogre::TextureManager::getSingleton().getDefaultNumMipmaps();
    while (levels < wanted && ((w >> (levels + 1)) > 0 || (h >> (levels + 1)) > 0))
        ++levels;
    out.create(format, w, h, 1, 1, levels);
    const size_t bpp = Ogre::PixelUtil::getNumElemBytes(format);

    Ogre::PixelUtil::bulkPixelConversion(crop.getPixelBox(), out.getPixelBox(0, 0));

    for (uint32_t level = 1; level <= levels; ++level) {
        const Ogre::PixelBox above = out.getPixelBox(0, level - 1);
        Ogre::PixelBox below = out.getPixelBox(0, level);
        const uint32_t aw = above.getWidth(), ah = above.getHeight();
        for (uint32_t y = 0; y < below.getHeight(); ++y) {
            const uint32_t y0 = std::min(2 * y, ah - 1), y1 = std::min(2 * y + 1, ah - 1);
            for (uint32_t x = 0; x < below.getWidth(); ++x) {
                const uint32_t x0 = std::min(2 * x, aw - 1), x1 = std::min(2 * x + 1, aw - 1);
                const Ogre::uchar* a = above.data + (y0 * above.rowPitch + x0) * bpp;
                const Ogre::uchar* b = above.data + (y0 * above.rowPitch + x1) * bpp;
                const Ogre::uchar* c = above.data + (y1 * above.rowPitch + x0) * bpp;
                const Ogre::uchar* d = above.data + (y1 * above.rowPitch + x1) * bpp;
                Ogre::uchar* o = below.data + (y * below.rowPitch + x) * bpp;
                for (size_t k = 0; k < bpp; ++k)
                    o[k] = static_cast<Ogre::uchar>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
    }
    return out;
}

// Writes the image and its levels over the texture when both have the same size, format and
// levels: creating a texture anew costs the software renderer far more than the copy.
bool writeOver(const Ogre::TexturePtr& texture, const Ogre::Image& image)
{
    if (!texture || !texture->isLoaded() || texture->getWidth() != image.getWidth() ||
        texture->getHeight() != image.getHeight() || texture->getFormat() != image.getFormat() ||
        texture->getNumMipmaps() != image.getNumMipmaps())
        return false;
    for (uint32_t level = 0; level <= image.getNumMipmaps(); ++level)
        texture->getBuffer(0, level)->blitFromMemory(image.getPixelBox(0, level));
    return true;
}

} // namespace

Strona::Strona(Ogre::SceneNode* bigPlain, Terrain* terrain, LayersTextures* layers, bool showBox)
    : bigPlain(bigPlain), cn0(nullptr), p0(nullptr), xLocalPos(0), yLocalPos(0), ob(nullptr), showBox(showBox),
      terrain(terrain), layers(layers), ambient(1, 1, 1, 1)
{
}

Strona::~Strona()
{
    if (p0)
        p0->setVisible(false);
    if (cn0)
        cn0->setVisible(false, false);

    if (mat) {
        discardMaterial(mat);
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        textures.remove("AlphaBlendTexture" + ob->id, defaultGroup());
        if (textures.resourceExists("AlphaBlendTexture2" + ob->id, defaultGroup()))
            textures.remove("AlphaBlendTexture2" + ob->id, defaultGroup());
    }

    if (pMesh) {
        Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
        meshes.unload(pMesh->getName(), pMesh->getGroup());
        meshes.remove(pMesh->getName(), pMesh->getGroup());
    }

    Ogre::SceneManager* scene = sceneManager();
    if (p0)
        scene->destroyEntity(p0);
    if (cn0) {
        cn0->removeAndDestroyAllChildren();
        scene->destroySceneNode(cn0);
    }

    delete ob;
    mat.reset();
    pMesh.reset();
}

void Strona::setPlainSize(int blockSize, int nrbatch)
{
    ramiePixel = blockSize;
    ramie = static_cast<char>(nrbatch);
}

void Strona::setAmbient(Ogre::ColourValue ambient) { this->ambient = ambient; }

Ogre::ColourValue Strona::getAmbient() { return ambient; }

void Strona::setGround(const World* ground, const GroundTextures* textures)
{
    world = ground;
    groundTextures = textures;
}

void Strona::setFog(const Fog& f)
{
    if (f == fog)
        return;
    fog = f;
    applyFog();
}

void Strona::applyFog()
{
    if (!mat || mat->getTechnique(0)->getNumPasses() < 2)
        return;
    // The first pass's program fades the ground to the fog's colour; the lighting pass, which
    // multiplies, fades to white so that the fog's colour is left as it is.
    Ogre::GpuProgramParametersSharedPtr params = mat->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    params->setNamedConstant("fogRange", Ogre::Vector4(fog.start, std::max(fog.end, fog.start + 1), fog.on ? 1 : 0, 0));
    params->setNamedConstant("fogColour", fog.colour);
    mat->getTechnique(0)->getPass(1)->setFog(true, fog.on ? Ogre::FOG_LINEAR : Ogre::FOG_NONE, Ogre::ColourValue::White,
                                             0, fog.start, std::max(fog.end, fog.start + 1));
}

Ogre::SceneManager* Strona::sceneManager() { return DataConnectSing::getSingleton()->getDataConnector()->mSceneMgr; }

bool Strona::insideHeightmap()
{
    // A page that reaches past the map's edge (a partial page) is built; its vertices beyond the
    // edge fold onto it.
    return ob && ob->posX + ramie > 0 && ob->posY + ramie > 0 && ob->posX <= terrain->getWidth() - 1 &&
           ob->posY <= terrain->getHeight() - 1;
}

StronaData* Strona::createId(int x, int y)
{
    const int posY = y * ramie + terrain->getHeight() / 2;
    const int posX = x * ramie + terrain->getWidth() / 2;
    mPlane.normal = Ogre::Vector3::UNIT_Y;
    mPlane.d = 0;

    std::ostringstream id;
    id << "x:" << posY << "y:" << posX;
    StronaData* data = new StronaData();
    data->SetId(id.str());
    data->SetPositionX(posX);
    data->SetPositionY(posY);
    return data;
}

int Strona::add(int x, int y)
{
    xLocalPos = x;
    yLocalPos = y;
    delete ob;
    ob = createId(x, y);
    if (!insideHeightmap())
        return -1;

    try {
        const Ogre::String& id = ob->id;
        Ogre::SceneManager* scene = sceneManager();

        createPlain("ground" + id);

        try {
            cn0 = bigPlain->createChildSceneNode("gr" + id, Ogre::Vector3(0, 1, 0), Ogre::Quaternion::IDENTITY);
        } catch (Ogre::Exception&) {
            // Left over from an earlier page at this place: reuse it.
            cn0 = scene->getSceneNode("gr" + id);
        }

        createEntity();

        cn0->setPosition(Ogre::Vector3(static_cast<Ogre::Real>(x * ramiePixel + ramiePixel / 2), 0,
                                       static_cast<Ogre::Real>(y * ramiePixel + ramiePixel / 2)));

        refresh();
        refreshMaterial();

        // No edge list and no shadow-volume copy: pages cast no shadows (the editor's shadows are
        // texture shadows), and those copies would outweigh the mesh itself.

        try {
            if (mat)
                p0->setMaterial(mat);
            cn0->attachObject(p0);
            return 1;
        } catch (Ogre::Exception&) {
            cn0->attachObject(p0);
            return 1;
        }
    } catch (Ogre::Exception& e) {
        logException("Exception: Add/refresh", e);
        return -1;
    }
}

void Strona::createEntity()
{
    const Ogre::String& id = ob->id;
    try {
        p0 = sceneManager()->createEntity("GroundEntity" + id, "ground" + id,
                                          Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        p0->setQueryFlags(Ogre::Flags::GROUND_OBJ);
        p0->setCastShadows(true);
    } catch (Ogre::Exception&) {
        p0 = sceneManager()->getEntity("GroundEntity" + id);
        p0->setQueryFlags(Ogre::Flags::GROUND_OBJ);
    }
}

bool Strona::setLevel(Level newLevel, const Borders& neighbours)
{
    const bool withSkirts = std::any_of(neighbours.begin(), neighbours.end(), [&](Level l) { return l != newLevel; });
    if (newLevel == level && withSkirts == skirts) {
        if (neighbours != across) {
            across = neighbours;
            refresh();
        }
        return false;
    }
    level = newLevel;
    skirts = withSkirts;
    across = neighbours;
    if (!p0 || !cn0 || !pMesh)
        return false;

    replaceMesh();
    // Heights and bounds once the entity hangs on the node, so that the node's world box
    // (what ray queries test) holds the new entity before the next frame updates the scene.
    refresh();
    return true;
}

void Strona::replaceMesh()
{
    try {
        const Ogre::String& id = ob->id;
        sceneManager()->destroyEntity(p0);
        p0 = nullptr;
        Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
        meshes.unload(pMesh->getName(), pMesh->getGroup());
        meshes.remove(pMesh->getName(), pMesh->getGroup());
        pMesh.reset();

        createPlain("ground" + id);
        createEntity();
        if (mat)
            p0->setMaterial(mat);
        p0->setCastShadows(false);
        cn0->attachObject(p0);
        // Pages never cast shadows, so the rebuilt mesh goes without the edge list and shadow
        // volume copy that `add` prepares (building them for a full grid costs milliseconds).
    } catch (Ogre::Exception& e) {
        logException("Exception: Add/refresh", e);
    }
}

void Strona::takeMesh(const PageShape::Layout& layout, const PageShape::Mesh& shape)
{
    if (!p0 || !cn0 || !pMesh || !ob)
        return;
    const bool rebuild = !shapeLayout().sameMesh(layout);
    level = layout.level;
    skirts = layout.skirts;
    across = layout.across;
    if (rebuild)
        replaceMesh();
    if (!p0)
        return;
    try {
        Ogre::MeshPtr mesh = p0->getMesh();
        Ogre::SubMesh* sub = mesh->getSubMesh(mesh->getNumSubMeshes() - 1);
        Ogre::VertexData* vertexData = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;
        if (vertexData->vertexCount != shape.heights.size())
            return refresh();
        const Ogre::VertexElement* posElem = vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
        const Ogre::VertexElement* normalElem = vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_NORMAL);
        Ogre::HardwareVertexBufferSharedPtr vbuf = vertexData->vertexBufferBinding->getBuffer(posElem->getSource());
        if (normalElem && normalElem->getSource() != posElem->getSource())
            return refresh();
        const size_t stride = vbuf->getVertexSize();
        auto* vertices = static_cast<unsigned char*>(vbuf->lock(Ogre::HardwareBuffer::HBL_NORMAL));
        for (size_t v = 0; v < shape.heights.size(); ++v) {
            float* pos;
            posElem->baseVertexPointerToElement(vertices + v * stride, &pos);
            pos[1] = shape.heights[v];
            if (normalElem) {
                float* normal;
                normalElem->baseVertexPointerToElement(vertices + v * stride, &normal);
                normal[0] = shape.normals[3 * v];
                normal[1] = shape.normals[3 * v + 1];
                normal[2] = shape.normals[3 * v + 2];
            }
        }
        for (const PageShape::Mesh::Fold& fold : shape.folds) {
            float* pos;
            posElem->baseVertexPointerToElement(vertices + fold.vertex * stride, &pos);
            pos[0] = fold.x;
            pos[2] = fold.z;
        }
        vbuf->unlock();
        skirtLow = shape.skirtLow;
        const Ogre::Real half = static_cast<Ogre::Real>(ramiePixel / 2);
        mesh->_setBounds(Ogre::AxisAlignedBox(-half, shape.minHeight, -half, half, shape.maxHeight, half), true);
        cn0->needUpdate(false);
        cn0->showBoundingBox(showBox);
        cn0->_updateBounds();
    } catch (Ogre::Exception& e) {
        logException("Exception: Add strona main-loop", e);
    }
}

void Strona::refresh() { rewrite(nullptr); }

void Strona::refresh(const World::Rect& changed) { rewrite(&changed); }

void Strona::rewrite(const World::Rect* samples)
{
    if (!insideHeightmap() || !p0)
        return;

    try {
        const int n = gridVertices();
        // The grid lines (counted from the low-x and low-z ends) whose samples are in the
        // rectangle or next to it: a sample moves its own vertex and its neighbours' normals.
        int c0 = 0, c1 = n - 1, r0 = 0, r1 = n - 1;
        if (samples) {
            // Lines beyond the map's edge carry the edge's sample: they go with it.
            auto span = [&](int origin, long lo, long hi, long size, int& first, int& last) {
                first = n;
                last = -1;
                for (int k = 0; k < n; ++k) {
                    const long s = std::min(std::max(long(origin + lineSample(level, k)), 0L), size - 1);
                    if (s >= lo - 1 && s <= hi + 1) {
                        first = std::min(first, k);
                        last = k;
                    }
                }
                return first <= last;
            };
            if (!span(ob->posX, samples->x0, samples->x1, terrain->getWidth(), c0, c1) ||
                !span(ob->posY, samples->y0, samples->y1, terrain->getHeight(), r0, r1))
                return;
        }

        Ogre::MeshPtr mesh = p0->getMesh();
        Ogre::SubMesh* sub = mesh->getSubMesh(mesh->getNumSubMeshes() - 1);
        Ogre::VertexData* vertexData = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;

        const Ogre::VertexElement* posElem =
            vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
        Ogre::HardwareVertexBufferSharedPtr vbuf =
            vertexData->vertexBufferBinding->getBuffer(posElem->getSource());
        const Ogre::VertexElement* normalElem =
            vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_NORMAL);
        Ogre::HardwareVertexBufferSharedPtr nbuf;
        if (normalElem)
            nbuf = vertexData->vertexBufferBinding->getBuffer(normalElem->getSource());
        const size_t posStride = vbuf->getVertexSize();
        const size_t normalStride = nbuf ? nbuf->getVertexSize() : 0;

        const int half = ramiePixel / 2;
        const int columns = terrain->getWidth();
        const int rows = terrain->getHeight();
        const PageSamples live = PageSamples::live(terrain->getTerrainDataPtr(), columns, rows);
        const PageShape shape(shapeLayout(), live);
        auto sample = [&](int column, int row) { return shape.sample(column, row); };
        auto onMap = [&](int i) { return shape.onMap(i); };
        auto foldOntoMap = [&](float* pos, int column, int row) { shape.foldOntoMap(pos, column, row); };
        auto normalAt = [&](int column, int row) { return shape.normalAt(column, row); };
        auto columnOf = [&](int i) { return shape.columnOf(i); };
        auto rowOf = [&](int i) { return shape.rowOf(i); };
        auto writeNormal = [&](unsigned char* vertex, const Ogre::Vector3& nv) {
            float* normal;
            normalElem->baseVertexPointerToElement(vertex, &normal);
            normal[0] = nv.x;
            normal[1] = nv.y;
            normal[2] = nv.z;
        };

        // The rows r0..r1 of the grid are one stretch of the buffer: only that is locked (and sent).
        const size_t gridCount = static_cast<size_t>(n) * static_cast<size_t>(n);
        const size_t first = static_cast<size_t>(r0) * n;
        const size_t count = std::min(static_cast<size_t>(r1 - r0 + 1) * n, vertexData->vertexCount - std::min(first, vertexData->vertexCount));
        if (count > 0) {
            auto* positions = static_cast<unsigned char*>(vbuf->lock(first * posStride, count * posStride, Ogre::HardwareBuffer::HBL_NORMAL)) -
                              first * posStride;
            unsigned char* normals = nullptr;
            if (nbuf)
                normals = nbuf == vbuf ? positions
                                       : static_cast<unsigned char*>(nbuf->lock(first * normalStride, count * normalStride,
                                                                                Ogre::HardwareBuffer::HBL_NORMAL)) -
                                             first * normalStride;
            for (int row = r0; row <= r1; ++row) {
                for (int line = c0; line <= c1; ++line) {
                    const size_t i = static_cast<size_t>(row) * n + static_cast<size_t>(n - 1 - line);
                    if (i >= first + count)
                        continue;
                    const int column = columnOf(int(i)), sampleRow = rowOf(int(i));
                    float* pos;
                    posElem->baseVertexPointerToElement(positions + i * posStride, &pos);
                    if (onMap(int(i)))
                        pos[1] = sample(column, sampleRow);
                    else
                        foldOntoMap(pos, column, sampleRow);
                    if (normals)
                        writeNormal(normals + i * normalStride, normalAt(column, sampleRow));
                }
            }
            if (normals && nbuf != vbuf)
                nbuf->unlock();
            vbuf->unlock();
        }

        // The bounds: every grid vertex, and with a grid that skips samples every sample of the
        // page's square, so the box holds the ground at any grid.
        float maxHei = 0;
        float minHei = 0;
        shape.gridBounds(minHei, maxHei);

        // Skirt vertex k hangs below border k / n from its grid vertex; a border's depth follows
        // its whole line, so the skirts are rewritten when the change reaches a border.
        if (skirts && vertexData->vertexCount > gridCount) {
            const bool border = !samples || r0 == 0 || c0 == 0 || r1 == n - 1 || c1 == n - 1;
            if (border) {
                float depth[4];
                for (int e = 0; e < 4; ++e)
                    depth[e] = shape.skirtDepth(e);
                const size_t skirtCount = vertexData->vertexCount - gridCount;
                auto* positions = static_cast<unsigned char*>(vbuf->lock(gridCount * posStride, skirtCount * posStride,
                                                                         Ogre::HardwareBuffer::HBL_NORMAL));
                unsigned char* normals = nullptr;
                if (nbuf)
                    normals = nbuf == vbuf ? positions
                                           : static_cast<unsigned char*>(nbuf->lock(gridCount * normalStride, skirtCount * normalStride,
                                                                                    Ogre::HardwareBuffer::HBL_NORMAL));
                skirtLow = 0;
                for (size_t k = 0; k < skirtCount; ++k) {
                    const int source = skirtSource(static_cast<int>(k));
                    const int column = columnOf(source), row = rowOf(source);
                    float* bottom;
                    posElem->baseVertexPointerToElement(positions + k * posStride, &bottom);
                    if (!onMap(source))
                        foldOntoMap(bottom, column, row);
                    bottom[1] = sample(column, row) - depth[k / static_cast<size_t>(n)];
                    skirtLow = std::min(skirtLow, bottom[1]);
                    if (normals)
                        writeNormal(normals + k * normalStride, normalAt(column, row));
                }
                if (normals && nbuf != vbuf)
                    nbuf->unlock();
                vbuf->unlock();
            }
            minHei = std::min(minHei, skirtLow);
        }

        mesh->_setBounds(Ogre::AxisAlignedBox(static_cast<Ogre::Real>(-half), minHei, static_cast<Ogre::Real>(-half),
                                              static_cast<Ogre::Real>(half), maxHei, static_cast<Ogre::Real>(half)),
                         true);

        if (cn0) {
            cn0->needUpdate(false);
            cn0->showBoundingBox(showBox);
            cn0->_updateBounds();
        }
    } catch (Ogre::Exception& e) {
        logException("Exception: Add strona main-loop", e);
    }
}

PageShape::Layout Strona::shapeLayout() const
{
    PageShape::Layout layout;
    layout.posX = ob->posX;
    layout.posY = ob->posY;
    layout.ramie = ramie;
    layout.ramiePixel = ramiePixel;
    layout.level = level;
    layout.across = across;
    layout.skirts = skirts;
    return layout;
}

void Strona::refreshMaterial()
{
    if (!ob || !p0)
        return;
    try {
        const Ogre::String& id = ob->id;
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();

        shownWeights = shownWeights2 = 0;
        bool rebuilt = false;
        if (mat) {
            discardMaterial(mat);
            mat.reset();
            rebuilt = true;
        }
        mat = materials.create("Mat" + id, defaultGroup());

        static const GroundLayers defaults;
        const GroundLayers& list = world ? world->groundLayers() : defaults;
        // Up to three layers take the program the ground always had; more, its eight-layer form.
        const bool many = list.size() > 3;
        Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
        pass->setVertexProgram(many ? "TerrainVP8" : "TerrainVP");
        pass->setFragmentProgram(many ? "TerrainFP8" : "TerrainFP");

        Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
        params->setNamedAutoConstant("ambient", Ogre::GpuProgramParameters::ACT_AMBIENT_LIGHT_COLOUR, 0);

        // Unit 0: the weights of layers 1 to 4.
        const Ogre::Image square = layerSquare();
        const std::size_t shown = fingerprint(square);
        Ogre::TextureUnitState* alpha = pass->createTextureUnitState();
        alpha->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
        alpha->setTexture(weightTexture("AlphaBlendTexture" + id, square));
        // A half-turn lines the crop's low corner up with the page's texture coordinates.
        alpha->setTextureRotate(Ogre::Radian(3.1415f));
        params->setNamedConstant("alpha", 0);

        // Units 1 on: the ground textures, each repeated by its layer's tiling across the page.
        // Three always (a list of fewer layers repeats its last), else the list's.
        const std::size_t units = many ? list.size() : 3;
        Ogre::Vector4 sideScale(0, 0, 0, 0), tiling[2] = {Ogre::Vector4::ZERO, Ogre::Vector4::ZERO};
        for (std::size_t i = 0; i < units; ++i) {
            const std::size_t layer = std::min(i, list.size() - 1);
            const std::string& texture = groundTextures ? groundTextures->textureFor(layer) : list.at(layer).texture;
            Ogre::TextureUnitState* unit = pass->createTextureUnitState(texture, 0);
            const Ogre::Real times = Ogre::Real(list.at(layer).tiling);
            if (!many) {
                const Ogre::Real scale = list.at(layer).textureScale();
                unit->setTextureScale(scale, scale);
                // Steep slopes take the texture from the side at the density it has from above.
                sideScale[i] = times / Ogre::Real(ramiePixel);
            }
            tiling[i / 4][i % 4] = times;
            params->setNamedConstant("texture" + std::to_string(i), int(i + 1));
        }
        if (many) {
            // Samplers of layers past the list's end point at the first texture, never read.
            for (std::size_t i = units; i < GroundLayers::MAX_LAYERS; ++i)
                params->setNamedConstant("texture" + std::to_string(i), 1);
            params->setNamedConstant("layerCount", Ogre::Real(list.size()));
            params->setNamedConstant("tiling", tiling[0]);
            params->setNamedConstant("tiling2", tiling[1]);
            params->setNamedConstant("pageSpan", Ogre::Real(ramiePixel));
            // The weights of layers 5 to 8 after the textures.
            moreWeightsUnit = 0;
            if (const Ogre::Image* more = moreWeights()) {
                const Ogre::Image square2 = layerSquare(more);
                shownWeights2 = fingerprint(square2);
                Ogre::TextureUnitState* alpha2 = pass->createTextureUnitState();
                alpha2->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
                alpha2->setTexture(weightTexture("AlphaBlendTexture2" + id, square2));
                moreWeightsUnit = pass->getNumTextureUnitStates() - 1;
            }
            params->setNamedConstant("alpha2", int(moreWeightsUnit));
        } else {
            moreWeightsUnit = 0;
            params->setNamedConstant("sideScale", sideScale);
        }

        Ogre::Pass* lighting = mat->getTechnique(0)->createPass();
        lighting->setAmbient(ambient);
        lighting->setSceneBlending(Ogre::SBT_MODULATE);
        lighting->setDiffuse(1, 1, 1, 1);

        applyFog();

        if (rebuilt)
            p0->setMaterial(mat);
        p0->setCastShadows(false);
        shownWeights = shown;
    } catch (Ogre::Exception& e) {
        logException("Exception: Terrain - material0", e);
    }
}

Ogre::TexturePtr Strona::weightTexture(const std::string& name, const Ogre::Image& square)
{
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    const Ogre::Image crop = withMipmaps(square);
    // The page's texture of a material torn down takes the new square when it can.
    Ogre::TexturePtr kept = textures.getByName(name, defaultGroup());
    if (writeOver(kept, crop))
        return kept;
    if (kept)
        textures.remove(kept);
    return textures.loadImage(name, defaultGroup(), crop, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, false,
                              crop.getFormat(), false);
}

const Ogre::Image* Strona::moreWeights() const
{
    if (!world || world->groundLayers().size() <= 4 || !world->moreLayers())
        return nullptr;
    return &world->moreLayers()->map;
}

void Strona::refreshWeights()
{
    if (!mat || !ob)
        return refreshMaterial();
    if (showsLayerSquare())
        return;
    // The material stays as it is; its blend textures get the new squares with their levels. Only
    // a texture that cannot take its square, or a second image the material lacks, needs a new
    // material.
    try {
        const Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
        const Ogre::Image* more = moreWeights();
        if (bool(more) != (moreWeightsUnit != 0))
            return refreshMaterial();
        const Ogre::Image square = layerSquare();
        if (!writeOver(pass->getTextureUnitState(0)->_getTexturePtr(), withMipmaps(square)))
            return refreshMaterial();
        shownWeights = fingerprint(square);
        if (more) {
            const Ogre::Image square2 = layerSquare(more);
            if (!writeOver(pass->getTextureUnitState(moreWeightsUnit)->_getTexturePtr(), withMipmaps(square2)))
                return refreshMaterial();
            shownWeights2 = fingerprint(square2);
        }
        return;
    } catch (Ogre::Exception& e) {
        logException("Exception: Terrain - blend weights", e);
    }
    refreshMaterial();
}

bool Strona::showsLayerSquare() const
{
    if (!ob)
        return false;
    auto shows = [this](std::size_t shown, const Ogre::Image* map) {
        return shown != 0 && shown == fingerprint(layerSquare(map));
    };
    const Ogre::Image* more = moreWeights();
    return shows(shownWeights, nullptr) && (more ? shows(shownWeights2, more) : moreWeightsUnit == 0);
}

std::size_t Strona::fingerprint(const Ogre::Image& square)
{
    const std::size_t h = std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(square.getData()), square.getSize()));
    return h == 0 ? 1 : h;
}

Ogre::Image Strona::layerSquare(const Ogre::Image* map) const
{
    // At the world's edges the square reaches past the map: the edge's weights go on.
    return MyImage::clampedCrop(map ? *map : layers->map, ob->posX, ob->posY, static_cast<size_t>(ramie),
                                static_cast<size_t>(ramie));
}

void Strona::setBoundingBox(bool show)
{
    showBox = show;
    if (cn0)
        cn0->showBoundingBox(show);
}
