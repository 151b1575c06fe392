#include "Strona.h"

#include "DataConnectSing.h"
#include "DataConnector.h"
#include "Flags.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreHardwareVertexBuffer.h>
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
        Ogre::TextureManager::getSingleton().remove("AlphaBlendTexture" + ob->id, defaultGroup());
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

Ogre::SceneManager* Strona::sceneManager() { return DataConnectSing::getSingleton()->getDataConnector()->mSceneMgr; }

bool Strona::insideHeightmap()
{
    return ob && ob->posX >= 0 && ob->posY >= 0 && ob->posX <= terrain->getWidth() - 1 &&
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

        try {
            p0 = scene->createEntity("GroundEntity" + id, "ground" + id,
                                     Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
            p0->setQueryFlags(Ogre::Flags::GROUND_OBJ);
            p0->setCastShadows(true);
        } catch (Ogre::Exception&) {
            p0 = scene->getEntity("GroundEntity" + id);
            p0->setQueryFlags(Ogre::Flags::GROUND_OBJ);
        }

        cn0->setPosition(Ogre::Vector3(static_cast<Ogre::Real>(x * ramiePixel + ramiePixel / 2), 0,
                                       static_cast<Ogre::Real>(y * ramiePixel + ramiePixel / 2)));

        refresh();
        refreshMaterial();

        Ogre::MeshPtr mesh = p0->getMesh();
        mesh->setAutoBuildEdgeLists(true);
        mesh->buildEdgeList();
        mesh->prepareForShadowVolume();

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

void Strona::refresh()
{
    if (!insideHeightmap() || !p0)
        return;

    try {
        Ogre::MeshPtr mesh = p0->getMesh();
        Ogre::SubMesh* sub = mesh->getSubMesh(mesh->getNumSubMeshes() - 1);
        Ogre::VertexData* vertexData = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;

        const Ogre::VertexElement* posElem =
            vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
        Ogre::HardwareVertexBufferSharedPtr vbuf =
            vertexData->vertexBufferBinding->getBuffer(posElem->getSource());

        unsigned char* vertex = static_cast<unsigned char*>(vbuf->lock(Ogre::HardwareBuffer::HBL_NORMAL));

        const int half = ramiePixel / 2;
        const int columns = terrain->getWidth();
        const int rows = terrain->getHeight();
        float maxHei = 0;
        float minHei = 0;
        for (size_t i = 0; i < vertexData->vertexCount; ++i, vertex += vbuf->getVertexSize()) {
            float* pos;
            posElem->baseVertexPointerToElement(vertex, &pos);
            // The heightmap sample under this vertex; columns follow x, rows follow z.
            const int column = static_cast<int>(ob->posX + (half + pos[0]) / ramiePixel * ramie);
            const int row = static_cast<int>(ob->posY + (half + pos[2]) / ramiePixel * ramie);
            if (column < columns && row < rows) {
                pos[1] = static_cast<float>(terrain->getPixel(column, row));
                maxHei = std::max(maxHei, pos[1]);
                minHei = std::min(minHei, pos[1]);
            }
        }
        vbuf->unlock();

        if (maxHei == 0 && minHei == 0)
            maxHei = 2;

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

void Strona::refreshMaterial()
{
    if (!ob || !p0)
        return;
    try {
        const Ogre::String& id = ob->id;
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();

        bool rebuilt = false;
        if (mat) {
            discardMaterial(mat);
            textures.remove("AlphaBlendTexture" + id, defaultGroup());
            mat.reset();
            rebuilt = true;
        }
        mat = materials.create("Mat" + id, defaultGroup());

        Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
        pass->setVertexProgram("TerrainVP");
        pass->setFragmentProgram("TerrainFP");

        Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
        params->setNamedConstant("alpha", 0);
        params->setNamedConstant("texture0", 1);
        params->setNamedConstant("texture1", 2);
        params->setNamedConstant("texture2", 3);
        params->setNamedAutoConstant("ambient", Ogre::GpuProgramParameters::ACT_AMBIENT_LIGHT_COLOUR, 0);

        {
            // The page's square of the layer map; at the map's high edges the whole map comes back.
            Ogre::Image crop = layers->getCropImage(ob->posX, ob->posY, ramie, ramie);

            Ogre::TextureUnitState* alpha = pass->createTextureUnitState();
            alpha->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
            Ogre::TexturePtr texture = textures.loadImage("AlphaBlendTexture" + id, defaultGroup(), crop,
                                                          Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, false,
                                                          crop.getFormat(), false);
            alpha->setTexture(texture);
            // A half-turn lines the crop's low corner up with the page's texture coordinates.
            alpha->setTextureRotate(Ogre::Radian(3.1415f));
        }

        Ogre::TextureUnitState* unit = pass->createTextureUnitState("Dirt.jpg", 0);
        unit->setTextureScale(0.2f, 0.2f);
        unit = pass->createTextureUnitState("terr_rock6.jpg", 0);
        unit->setTextureScale(0.25f, 0.25f);
        unit = pass->createTextureUnitState("grass_1024.jpg", 0);
        unit->setTextureScale(0.25f, 0.25f);

        Ogre::Pass* lighting = mat->getTechnique(0)->createPass();
        lighting->setAmbient(ambient);
        lighting->setSceneBlending(Ogre::SBT_MODULATE);
        lighting->setDiffuse(1, 1, 1, 1);

        if (rebuilt)
            p0->setMaterial(mat);
        p0->setCastShadows(false);
    } catch (Ogre::Exception& e) {
        logException("Exception: Terrain - material0", e);
    }
}

void Strona::setBoundingBox(bool show)
{
    showBox = show;
    if (cn0)
        cn0->showBoundingBox(show);
}
