/*
 * Turns the live scene graph into the text of a dotScene document and writes it to disk.
 * sceneToXML builds the tree: the ambient colour and the kept environment settings first, then the
 * nodes, nested as they are in the engine, then the kept free light and camera. The kept settings
 * travel as XML text in the user bindings of the scene's root node, so keepUnedited has to run
 * before a save for them to be written back. Elements made with new pass to LinkEndChild, which
 * takes ownership, while InsertEndChild stores a copy.
 */
#include "DotSceneSaver.h"

#include "MySceneNode.h"
#include "SafeFile.h"

#include <Ogre.h>
#include <tinyxml.h>

#include <iomanip>
#include <memory>
#include <sstream>

namespace Ogre {

namespace {

String real(Real value) { return StringConverter::toString(value); }

// Attenuation factors are small; they keep nine fixed decimals.
String fixed9(Real value)
{
    std::ostringstream out;
    // The classic locale keeps the decimal mark a point whatever the global locale is. A factor of
    // 0.0000045 comes out as 0.000004500.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(9) << value;
    return out.str();
}

// Bit number of single-bit query flags. Flags of several bits give their lowest bit and no
// flags give 0, the loader's default.
int queryFlagBit(uint32 flags)
{
    // Flags 12 (binary 1100) fail the test for bits 0 and 1 and give 2. The constant is unsigned
    // so that the shift to bit 31 stays defined.
    for (int bit = 0; bit < 32; ++bit) {
        if (flags & (1u << bit))
            return bit;
    }
    return 0;
}

void setVector(TiXmlElement* element, const Vector3& v)
{
    element->SetAttribute("x", real(v.x));
    element->SetAttribute("y", real(v.y));
    element->SetAttribute("z", real(v.z));
}

// Leaves alpha out: lights are written without it, and the loader reads a missing "a" as 1.
// getEnvironment adds it for the ambient colour itself.
void setColour(TiXmlElement* element, const ColourValue& c)
{
    element->SetAttribute("r", real(c.r));
    element->SetAttribute("g", real(c.g));
    element->SetAttribute("b", real(c.b));
}

const char* const UNEDITED_KEY = "DotScene/unedited";
// Both name lists serve keeping and writing back, so a name added here takes part in both.
// "colourAmbient" must stay out, since getEnvironment writes the live value and a kept copy would
// stand beside it.
const char* const KEPT_IN_ENVIRONMENT[] = {"fog", "skyBox", "skyDome", "skyPlane", "clipping", "colourBackground"};
const char* const KEPT_IN_SCENE[] = {"light", "camera"};

// The kept elements of the last loaded scene file, inside a "kept" element with an
// "environment" child; null when nothing was kept.
std::unique_ptr<TiXmlElement> keptElements(SceneManager* sceneMgr)
{
    const Any& any = sceneMgr->getRootSceneNode()->getUserObjectBindings().getUserAny(UNEDITED_KEY);
    if (any.isEmpty())
        return nullptr;
    TiXmlDocument doc;
    doc.Parse(any_cast<String>(any).c_str());
    if (doc.Error() || !doc.RootElement())
        return nullptr;
    // The document owns its root and dies on return, so the caller gets a clone of its own.
    return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(doc.RootElement()->Clone()));
}

// Appends copies of the children of `from` named `names`, in the order they stand there.
template <size_t N>
void appendCopies(const TiXmlElement* from, const char* const (&names)[N], TiXmlElement* to)
{
    // Null stands for nothing kept, and then nothing is added.
    if (!from)
        return;
    for (const TiXmlElement* e = from->FirstChildElement(); e; e = e->NextSiblingElement()) {
        for (const char* name : names) {
            if (String(e->Value()) == name)
                to->InsertEndChild(*e);
        }
    }
}

} // namespace

// Collects copies under a "kept" element and stores them as text under one key, so a later load
// into the same manager replaces what the earlier one kept. sceneRoot must not be null. The result
// does not depend on the loader's document afterwards.
void DotSceneSaver::keepUnedited(SceneManager* sceneMgr, const TiXmlElement* sceneRoot)
{
    // Only the occurrences the loader acts on: the first "environment" and, of the root's
    // free light and camera, the first of each.
    TiXmlElement kept("kept");
    TiXmlElement environment("environment");
    const TiXmlElement* loadedEnvironment = sceneRoot->FirstChildElement("environment");
    for (const char* name : KEPT_IN_ENVIRONMENT) {
        if (const TiXmlElement* e = loadedEnvironment ? loadedEnvironment->FirstChildElement(name) : nullptr)
            environment.InsertEndChild(*e);
    }
    // Added even when empty, so that getEnvironment finds its copies apart from the light and
    // camera, which sit directly under "kept".
    kept.InsertEndChild(environment);
    for (const char* name : KEPT_IN_SCENE) {
        if (const TiXmlElement* e = sceneRoot->FirstChildElement(name))
            kept.InsertEndChild(*e);
    }
    TiXmlPrinter printer;
    kept.Accept(&printer);
    sceneMgr->getRootSceneNode()->getUserObjectBindings().setUserAny(UNEDITED_KEY, Any(String(printer.Str())));
}

DotSceneSaver::DotSceneSaver(SceneManager* smg) : mSceneMgr(smg) {}

DotSceneSaver::~DotSceneSaver() {}

// Only reads the scene. Autosaver::snapshot calls it as well while editing goes on, so it must not
// change anything.
String DotSceneSaver::sceneToXML()
{
    TiXmlDocument doc;
    TiXmlElement* scene = new TiXmlElement("scene");
    getEnvironment(scene);
    TiXmlElement* nodes = new TiXmlElement("nodes");
    getNodes(mSceneMgr->getRootSceneNode(), 0, nodes);
    scene->LinkEndChild(nodes);
    // The free light and camera go directly under the root, beside "nodes", which is where
    // keepUnedited looks for them on the next load.
    const std::unique_ptr<TiXmlElement> kept = keptElements(mSceneMgr);
    appendCopies(kept.get(), KEPT_IN_SCENE, scene);
    doc.LinkEndChild(scene);

    // The printer lays the document out as TiXmlDocument::SaveFile does.
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    doc.Accept(&printer);
    return printer.Str();
}

void DotSceneSaver::saveSceneToXML() { SafeFile::replace("Media/scene.xml", sceneToXML(), SafeFile::KEEP_BACKUP); }

void DotSceneSaver::saveSceneToXML(const String& path) { SafeFile::replace(path, sceneToXML()); }

void DotSceneSaver::getEnvironment(TiXmlElement* elm)
{
    const ColourValue ambient = mSceneMgr->getAmbientLight();
    TiXmlElement* environment = new TiXmlElement("environment");
    TiXmlElement* colour = new TiXmlElement("colourAmbient");
    setColour(colour, ambient);
    colour->SetAttribute("a", real(ambient.a));
    environment->LinkEndChild(colour);
    // The ambient colour above comes from the engine because it is the live value; the other
    // settings are copied from what was loaded.
    const std::unique_ptr<TiXmlElement> kept = keptElements(mSceneMgr);
    appendCopies(kept ? kept->FirstChildElement("environment") : nullptr, KEPT_IN_ENVIRONMENT, environment);
    elm->LinkEndChild(environment);
}

// Writes each child of ok as an element of elm, then recurses into it, so parents enclose their
// children. A node that is skipped takes its whole subtree with it. The level is only passed down
// and does not reach the document.
void DotSceneSaver::getNodes(SceneNode* ok, int lvl, TiXmlElement* elm)
{
    for (Node* child : ok->getChildren()) {
        auto* sceneNode = dynamic_cast<SceneNode*>(child);
        // "Ogre/" names are the engine's own nodes (the shadow cameras'), rebuilt by it.
        if (!sceneNode || child->getName() == "Kafle" || StringUtil::startsWith(child->getName(), "Ogre/", false))
            continue;

        TiXmlElement* node = new TiXmlElement("node");
        node->SetAttribute("name", child->getName());
        // A node of another class gives null here and is written without "joint"; the attribute
        // appears only when it is set.
        auto* mine = dynamic_cast<MySceneNode*>(child);
        if (mine && mine->isJoint())
            node->SetAttribute("joint", 1);

        // Position, scale and rotation are relative to the parent node, and the nesting of the
        // elements restores that relation on loading.
        TiXmlElement* position = new TiXmlElement("position");
        setVector(position, child->getPosition());
        node->LinkEndChild(position);
        TiXmlElement* scale = new TiXmlElement("scale");
        setVector(scale, child->getScale());
        node->LinkEndChild(scale);
        const Quaternion& q = child->getOrientation();
        TiXmlElement* rotation = new TiXmlElement("rotation");
        rotation->SetAttribute("qx", real(q.x));
        rotation->SetAttribute("qy", real(q.y));
        rotation->SetAttribute("qz", real(q.z));
        rotation->SetAttribute("qw", real(q.w));
        node->LinkEndChild(rotation);

        getMovableObjects(sceneNode, lvl + 1, node);
        getNodes(sceneNode, lvl + 1, node);
        elm->LinkEndChild(node);
    }
}

// Writes the entities and lights hung on one node into its element; objects of other types add
// nothing. The comparison with the factory's type name is what makes each static_cast valid.
void DotSceneSaver::getMovableObjects(SceneNode* ok, int, TiXmlElement* elm)
{
    for (MovableObject* object : ok->getAttachedObjects()) {
        const String& type = object->getMovableType();
        if (type == EntityFactory::FACTORY_TYPE_NAME) {
            auto* entity = static_cast<Entity*>(object);
            TiXmlElement* element = new TiXmlElement("entity");
            element->SetAttribute("name", entity->getName());
            element->SetAttribute("meshFile", entity->getMesh()->getName());
            // The document holds a bit number, not the mask: a mask of 4 is written as 2.
            element->SetAttribute("queryflag", queryFlagBit(entity->getQueryFlags()));
            element->SetAttribute("visible", entity->getVisible() ? 1 : 0);
            element->SetAttribute("castShadows", entity->getCastShadows() ? 1 : 0);
            if (entity->getNumSubEntities() > 0) {
                TiXmlElement* subentities = new TiXmlElement("subentities");
                // Materials are stored per index, so a part whose material differs from the mesh's
                // own keeps it.
                for (unsigned int i = 0; i < entity->getNumSubEntities(); ++i) {
                    TiXmlElement* sub = new TiXmlElement("subentity");
                    sub->SetAttribute("index", int(i));
                    sub->SetAttribute("materialName", entity->getSubEntity(i)->getMaterialName());
                    subentities->LinkEndChild(sub);
                }
                element->LinkEndChild(subentities);
            }
            elm->LinkEndChild(element);
        } else if (type == LightFactory::FACTORY_TYPE_NAME) {
            auto* light = static_cast<Light*>(object);
            TiXmlElement* element = new TiXmlElement("light");
            element->SetAttribute("name", light->getName());
            switch (light->getType()) {
            case Light::LT_DIRECTIONAL: element->SetAttribute("type", "directional"); break;
            case Light::LT_SPOTLIGHT: element->SetAttribute("type", "spot"); break;
            default: element->SetAttribute("type", "point"); break;
            }
            element->SetAttribute("castShadows", light->getCastShadows() ? 1 : 0);

            TiXmlElement* diffuse = new TiXmlElement("colourDiffuse");
            setColour(diffuse, light->getDiffuseColour());
            element->LinkEndChild(diffuse);
            TiXmlElement* specular = new TiXmlElement("colourSpecular");
            setColour(specular, light->getSpecularColour());
            element->LinkEndChild(specular);

            // The linear and quadratic factors go through fixed9 because they are small; range and
            // constant use the ordinary conversion.
            TiXmlElement* attenuation = new TiXmlElement("lightAttenuation");
            attenuation->SetAttribute("range", real(light->getAttenuationRange()));
            attenuation->SetAttribute("constant", real(light->getAttenuationConstant()));
            attenuation->SetAttribute("linear", fixed9(light->getAttenuationLinear()));
            attenuation->SetAttribute("quadratic", fixed9(light->getAttenuationQuadric()));
            element->LinkEndChild(attenuation);
            elm->LinkEndChild(element);
        }
    }
}

} // namespace Ogre
