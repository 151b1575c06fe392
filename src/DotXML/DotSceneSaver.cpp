/*
 * Builds the dotScene text of the live scene in a TinyXML tree and hands the finished string to
 * SafeFile. sceneToXML starts at the root scene node: a record kept there from a load leads
 * through sceneElement and the kept writers, otherwise the tree is written from engine values
 * alone. In a record, a part that is null marks a slot to be filled from an object now in the
 * scene, and the other parts are copied. The update helpers then touch only attributes whose text
 * no longer reads as the engine's value. The records are read and never modified, so the same
 * scene can be saved repeatedly.
 */
#include "DotSceneSaver.h"

#include "DotSceneLoader.h"
#include "KeptElement.h"
#include "ListenerEntity.h"
#include "MySceneNode.h"
#include "SafeFile.h"

#include <Ogre.h>
#include <tinyxml.h>

#include <cctype>
#include <iomanip>
#include <map>
#include <sstream>
#include <vector>

namespace Ogre {

namespace {

// Also the default formatter of updateReal, so new and rewritten values look alike unless a caller
// passes fixed9.
String real(Real value) { return StringConverter::toString(value); }

// Attenuation factors are small; they keep nine fixed decimals.
String fixed9(Real value)
{
    // The classic locale keeps the decimal separator a point whatever the global locale is. A
    // factor of 0.0000045 comes out as 0.000004500.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(9) << value;
    return out.str();
}

// Bit number of single-bit query flags. Flags of several bits give their lowest bit and no
// flags give 0, the loader's default.
int queryFlagBit(uint32 flags)
{
    // Goes from the lowest bit up, so flags of 12 (bits 2 and 3) give 2. The unsigned 1u keeps the
    // shift into bit 31 well defined.
    for (int bit = 0; bit < 32; ++bit) {
        if (flags & (1u << bit))
            return bit;
    }
    return 0;
}

// Serves positions and scales alike. SetAttribute replaces a value that is already there.
void setVector(TiXmlElement* element, const Vector3& v)
{
    element->SetAttribute("x", real(v.x));
    element->SetAttribute("y", real(v.y));
    element->SetAttribute("z", real(v.z));
}

// Alpha is left out on purpose of the callers: a missing "a" reads as 1, and those that need
// another alpha set it after this call.
void setColour(TiXmlElement* element, const ColourValue& c)
{
    element->SetAttribute("r", real(c.r));
    element->SetAttribute("g", real(c.g));
    element->SetAttribute("b", real(c.b));
}

// Writes the quaternion form only. On an element that may hold an axis or angle form,
// updateRotation removes those attributes first.
void setRotation(TiXmlElement* element, const Quaternion& q)
{
    element->SetAttribute("qx", real(q.x));
    element->SetAttribute("qy", real(q.y));
    element->SetAttribute("qz", real(q.z));
    element->SetAttribute("qw", real(q.w));
}

// Must stay the inverse of lightTypeOf: a name that did not read back as the same type would make
// keptLightElement rewrite the type at each save.
const char* lightTypeName(Light::LightTypes type)
{
    switch (type) {
    case Light::LT_DIRECTIONAL: return "directional";
    case Light::LT_SPOTLIGHT: return "spot";
    default: return "point";
    }
}

// A light's type as the loader reads the attribute (a light it does not name stays a point).
Light::LightTypes lightTypeOf(const String& text)
{
    // The match is exact, case included, and an empty text falls through to point.
    if (text == "directional")
        return Light::LT_DIRECTIONAL;
    if (text == "spot")
        return Light::LT_SPOTLIGHT;
    return Light::LT_POINT;
}

// The attribute rewrites of kept elements: each attribute is written again only when the
// engine's value differs from what its text reads as (`absent` when there is no text), so
// values nobody changed keep the file's own text.
void updateReal(TiXmlElement* element, const char* name, Real value, Real absent, String (*format)(Real) = real)
{
    // The comparison is exact, so the text has to go through the loader's own parser. With the
    // text "1.50", a value of 1.5 leaves it alone and a value of 2 replaces it. A missing
    // attribute is added only when the value differs from `absent`.
    const char* text = element->Attribute(name);
    if (value != (text ? DotSceneLoader::parseReal(text) : absent))
        element->SetAttribute(name, format(value));
}

void updateBool(TiXmlElement* element, const char* name, bool value, bool absent)
{
    // Compares meanings, not spelling: a missing attribute counts as `absent`, and a text such as
    // "yes" reads as false and stays while the value is false.
    if (value == DotSceneLoader::getAttribBool(element, name, absent))
        return;
    // The file's own way of writing truth: words or digits.
    const char* text = element->Attribute(name);
    // The first character decides: "true" turns into "false", but "1" into 0. A missing or empty
    // text gets digits. The cast is needed because isalpha is undefined for negative char values.
    if (text && std::isalpha(static_cast<unsigned char>(*text)))
        element->SetAttribute(name, value ? "true" : "false");
    else
        element->SetAttribute(name, value ? 1 : 0);
}

// A missing component counts as 0 for a scale too, as parseVector3 reads it. An element with only
// x="2" therefore gains y and z when the vector is (2, 1, 1), and nothing when it is (2, 0, 0).
void updateVector(TiXmlElement* element, const Vector3& v)
{
    updateReal(element, "x", v.x, 0);
    updateReal(element, "y", v.y, 0);
    updateReal(element, "z", v.z, 0);
}

// Unlike setColour this covers alpha, which is added only when it is not 1.
void updateColour(TiXmlElement* element, const ColourValue& c)
{
    updateReal(element, "r", c.r, 0);
    updateReal(element, "g", c.g, 0);
    updateReal(element, "b", c.b, 0);
    updateReal(element, "a", c.a, 1);
}

// A changed rotation is written whole as a quaternion, whatever form the file gave it.
void updateRotation(TiXmlElement* element, const Quaternion& q)
{
    // The node normalises what the loader gives it once more.
    Quaternion read = DotSceneLoader::parseQuaternion(element);
    read.normalise();
    // All four components must match exactly. The negated quaternion is the same turn but counts
    // as changed here.
    if (read == q)
        return;
    // All forms go before the new one is written, so that no old axis or angle attribute is left
    // to contradict it. Removing an attribute that is not there does nothing.
    for (const char* name : {"qx", "qy", "qz", "qw", "axisX", "axisY", "axisZ", "angle", "angleX", "angleY", "angleZ"})
        element->RemoveAttribute(name);
    setRotation(element, q);
}

void updateName(TiXmlElement* element, const KeptElement& kept, const String& name)
{
    const char* text = element->Attribute("name");
    // An unchanged name returns here. Past the next test, the name was either given to an element
    // that had none or differs from the file's.
    if (text && name == text)
        return;
    // The name the loader made up for an element without one stays unwritten.
    if ((!text || !*text) && name == kept.loadedName)
        return;
    element->SetAttribute("name", name);
}

// Whether a kept element has a child element of that name.
bool hasPart(const KeptElement& kept, const char* name)
{
    // Null parts are slots for rebuilt objects and are passed over. The ToElement test keeps a
    // comment or text whose value happens to be the same word from counting.
    for (const auto& part : kept.parts()) {
        if (part && part->ToElement() && String(part->Value()) == name)
            return true;
    }
    return false;
}

// A child node that is saved: not the terrain's "Kafle" and not one of the engine's own "Ogre/"
// nodes (the shadow cameras'), rebuilt by it.
SceneNode* savedChild(Node* child)
{
    // Callers skip a null result without descending, so a node refused here takes its whole
    // subtree out of the save. The prefix test is case-sensitive because of the false argument.
    auto* sceneNode = dynamic_cast<SceneNode*>(child);
    if (!sceneNode || child->getName() == "Kafle" || StringUtil::startsWith(child->getName(), "Ogre/", false))
        return nullptr;
    return sceneNode;
}

// Values relative to the parent node. The brace initialisers below rely on this field order.
struct Transform {
    Vector3 position;
    Quaternion orientation;
    Vector3 scale;
};

// Where a save puts a node: where it stands, but a wandering figure's node at its home (the
// initial state the figure walks around), so that saving never moves the world.
Transform savedTransform(SceneNode* node)
{
    // One such entity is enough to switch the whole node to its initial state. With an initial
    // position of (10, 0, 5) and the figure now at (14, 0, 5), the result holds (10, 0, 5). The
    // type is tested first, so npcOf is asked about entities only.
    for (MovableObject* object : node->getAttachedObjects()) {
        if (object->getMovableType() == EntityFactory::FACTORY_TYPE_NAME && ListenerEntity::npcOf(object))
            return {node->getInitialPosition(), node->getInitialOrientation(), node->getInitialScale()};
    }
    return {node->getPosition(), node->getOrientation(), node->getScale()};
}

} // namespace

// Keeps the pointer without owning it: the scene manager must outlive the saver, since each save
// reads from it.
DotSceneSaver::DotSceneSaver(SceneManager* smg) : mSceneMgr(smg) {}

DotSceneSaver::~DotSceneSaver() {}

String DotSceneSaver::sceneToXML()
{
    TiXmlDocument doc;
    // InsertEndChild copies its argument while LinkEndChild takes ownership of the pointer. What
    // stood around the scene element is therefore copied and stays with the record, and the
    // freshly built element is handed over to the document.
    if (const auto kept = KeptElement::sceneOf(mSceneMgr->getRootSceneNode())) {
        for (const auto& part : kept->before)
            doc.InsertEndChild(*part);
        doc.LinkEndChild(sceneElement(*kept));
        for (const auto& part : kept->after)
            doc.InsertEndChild(*part);
    } else {
        // Without a record the ambient colour goes first, then the root node as the "nodes"
        // element with the tree below it.
        TiXmlElement* scene = new TiXmlElement("scene");
        getEnvironment(scene);
        scene->LinkEndChild(nodeElement(mSceneMgr->getRootSceneNode()));
        doc.LinkEndChild(scene);
    }

    // The printer lays the document out as TiXmlDocument::SaveFile does.
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    doc.Accept(&printer);
    return printer.Str();
}

// The text is complete in memory before SafeFile::replace is entered, so a failure while building
// it happens before the file is touched.
void DotSceneSaver::saveSceneToXML() { SafeFile::replace("Media/scene.xml", sceneToXML(), SafeFile::KEEP_BACKUP); }

void DotSceneSaver::saveSceneToXML(const String& path) { SafeFile::replace(path, sceneToXML()); }

// Writes the colour even when it is black, unlike sceneElement, which adds a missing one only for
// another ambient. The new elements belong to `elm` afterwards.
void DotSceneSaver::getEnvironment(TiXmlElement* elm)
{
    const ColourValue ambient = mSceneMgr->getAmbientLight();
    TiXmlElement* environment = new TiXmlElement("environment");
    TiXmlElement* colour = new TiXmlElement("colourAmbient");
    setColour(colour, ambient);
    colour->SetAttribute("a", real(ambient.a));
    environment->LinkEndChild(colour);
    elm->LinkEndChild(environment);
}

// The level argument is ignored. Recursion runs through nodeElement, which for a node without a
// record calls back here for its children.
void DotSceneSaver::getNodes(SceneNode* ok, int, TiXmlElement* elm)
{
    for (Node* child : ok->getChildren()) {
        if (SceneNode* node = savedChild(child))
            elm->LinkEndChild(nodeElement(node));
    }
}

// The level argument is ignored here too, and objects for which objectElement gives null leave no
// trace.
void DotSceneSaver::getMovableObjects(SceneNode* ok, int, TiXmlElement* elm)
{
    for (MovableObject* object : ok->getAttachedObjects()) {
        if (TiXmlElement* element = objectElement(object))
            elm->LinkEndChild(element);
    }
}

// Walks the file's parts in order, filling null slots from the scene and copying the rest, so the
// file's order survives. The caller owns the returned element.
TiXmlElement* DotSceneSaver::sceneElement(const KeptElement& kept)
{
    TiXmlElement* scene = new TiXmlElement(kept.tag());
    SceneNode* root = mSceneMgr->getRootSceneNode();
    const auto nodes = KeptElement::of(root);
    // The lights that hang on no node, by the slot of the file's they fill.
    std::map<int, std::vector<Light*>> freeLights;
    // Attached lights are left to the writers of their nodes, otherwise they would appear twice.
    // Comparing the parent with this record admits only lights whose element stood directly in
    // this scene element. The cast holds because the collection is asked for by the light type.
    for (const auto& entry : mSceneMgr->getMovableObjects(LightFactory::FACTORY_TYPE_NAME)) {
        auto* light = static_cast<Light*>(entry.second);
        const auto own = KeptElement::of(light);
        if (!light->isAttached() && own && own->parent() == &kept)
            freeLights[own->slot()].push_back(light);
    }

    const ColourValue ambient = mSceneMgr->getAmbientLight();
    bool environment = false;
    bool nodesWritten = false;
    const auto& parts = kept.parts();
    for (size_t i = 0; i < parts.size(); ++i) {
        // An empty slot belongs to the root node or to free lights. Indexing freeLights yields an
        // empty list for a slot whose light is gone, and nothing is written for it.
        if (!parts[i]) {
            if (nodes && nodes->parent() == &kept && nodes->slot() == int(i)) {
                scene->LinkEndChild(keptNodeElement(root, *nodes, true));
                nodesWritten = true;
            }
            for (Light* light : freeLights[int(i)])
                scene->LinkEndChild(keptLightElement(light, *KeptElement::of(light)));
            continue;
        }
        // A deep copy, so that the ambient rewrite below changes the output and not the record.
        // ToElement is null for comments and text, which are linked as they are.
        TiXmlNode* copy = parts[i]->Clone();
        TiXmlElement* element = copy->ToElement();
        // The loader reads the first environment's ambient colour; the editor changes it.
        if (element && !environment && String(element->Value()) == "environment") {
            environment = true;
            // Only the components that changed are rewritten.
            if (TiXmlElement* colour = element->FirstChildElement("colourAmbient")) {
                updateColour(colour, ambient);
            } else if (ambient != ColourValue::Black) {
                // A black ambient with alpha 1 never gets here, so an environment that lacked the
                // element stays without it.
                TiXmlElement* added = new TiXmlElement("colourAmbient");
                setColour(added, ambient);
                added->SetAttribute("a", real(ambient.a));
                element->LinkEndChild(added);
            }
        }
        scene->LinkEndChild(copy);
    }
    if (!environment && ambient != ColourValue::Black) {
        // This element can live on the stack because both insert calls below copy it, whereas its
        // child must come from the heap since LinkEndChild takes it over.
        TiXmlElement added("environment");
        TiXmlElement* colour = new TiXmlElement("colourAmbient");
        setColour(colour, ambient);
        colour->SetAttribute("a", real(ambient.a));
        added.LinkEndChild(colour);
        // Puts the environment in front of everything else. InsertBeforeChild needs an existing
        // child to refer to, hence the other branch for an empty scene element.
        if (scene->FirstChild())
            scene->InsertBeforeChild(scene->FirstChild(), added);
        else
            scene->InsertEndChild(added);
    }
    // A file without "nodes" gets one for the groups inserted since.
    if (!nodesWritten)
        scene->LinkEndChild(nodeElement(root));
    return scene;
}

// Decides for each node by itself whether a record or the engine is the source, so loaded and
// newly made nodes can be mixed at any depth.
TiXmlElement* DotSceneSaver::nodeElement(SceneNode* node)
{
    const bool root = node == mSceneMgr->getRootSceneNode();
    if (const auto kept = KeptElement::of(node))
        return keptNodeElement(node, *kept, root);

    TiXmlElement* element = new TiXmlElement(root ? "nodes" : "node");
    // The "nodes" element made here carries neither name, transform nor attached objects, only the
    // child nodes.
    if (root) {
        getNodes(node, 0, element);
        return element;
    }
    element->SetAttribute("name", node->getName());
    auto* mine = dynamic_cast<MySceneNode*>(node);
    // Written only when set, since a missing "joint" counts as false.
    if (mine && mine->isJoint())
        element->SetAttribute("joint", 1);

    const Transform t = savedTransform(node);
    TiXmlElement* position = new TiXmlElement("position");
    setVector(position, t.position);
    element->LinkEndChild(position);
    TiXmlElement* scale = new TiXmlElement("scale");
    setVector(scale, t.scale);
    element->LinkEndChild(scale);
    TiXmlElement* rotation = new TiXmlElement("rotation");
    setRotation(rotation, t.orientation);
    element->LinkEndChild(rotation);

    getMovableObjects(node, 1, element);
    getNodes(node, 1, element);
    return element;
}

// Works in three steps: write every object and child into a slot list or the rest list, add
// transform elements the file lacked, then walk the file's parts and append the rest. Each element
// made ends up linked exactly once.
TiXmlElement* DotSceneSaver::keptNodeElement(SceneNode* node, const KeptElement& kept, bool root)
{
    TiXmlElement* element = new TiXmlElement(kept.tag());
    // The root node's element takes neither a name nor a joint flag from the engine.
    if (!root) {
        updateName(element, kept, node->getName());
        if (auto* mine = dynamic_cast<MySceneNode*>(node))
            updateBool(element, "joint", mine->isJoint(), false);
    }

    // The node's objects and child nodes as they are now: each in the slot of the element it was
    // built from, the others (made since, or moved here) after the file's children.
    const auto& parts = kept.parts();
    std::map<int, std::vector<TiXmlElement*>> inSlots;
    std::vector<TiXmlElement*> others;
    // A slot is used only if it lies in this very record, is in range and is really empty. An
    // element filed under any other slot would never be reached by the walk below and would be
    // lost, so it goes to the rest list.
    auto place = [&](TiXmlElement* written, const std::shared_ptr<const KeptElement>& own) {
        if (own && own->parent() == &kept && own->slot() >= 0 && size_t(own->slot()) < parts.size() &&
            !parts[own->slot()])
            inSlots[own->slot()].push_back(written);
        else
            others.push_back(written);
    };
    for (MovableObject* object : node->getAttachedObjects()) {
        if (TiXmlElement* written = objectElement(object))
            place(written, KeptElement::of(object));
    }
    for (Node* child : node->getChildren()) {
        if (SceneNode* saved = savedChild(child))
            place(nodeElement(saved), KeptElement::of(saved));
    }

    const Transform t = savedTransform(node);
    // A tracking node's turn follows its target: the file's rotation stays as it is.
    const bool tracking = node->getAutoTrackTarget() != nullptr;
    // Transform elements the file did not have, once the node has left what the load gave it
    // (the defaults, or a look target's turn).
    const Transform loaded = kept.hasLoadedTransform
                                 ? Transform{kept.loadedPosition, kept.loadedOrientation, kept.loadedScale}
                                 : Transform{Vector3::ZERO, Quaternion::IDENTITY, Vector3::UNIT_SCALE};
    // Added ahead of the file's parts. A node that loaded at (0, 0, 0) without this element and
    // now stands at (3, 0, 0) gets one with x 3, while one still at the origin gets none.
    if (!hasPart(kept, "position") && t.position != loaded.position) {
        TiXmlElement* added = new TiXmlElement("position");
        setVector(added, t.position);
        element->LinkEndChild(added);
    }
    // A tracking node gets no element here, because its present turn is only the result of where
    // its target is.
    if (!hasPart(kept, "rotation") && !tracking && t.orientation != loaded.orientation) {
        TiXmlElement* added = new TiXmlElement("rotation");
        setRotation(added, t.orientation);
        element->LinkEndChild(added);
    }
    // With no loaded transform recorded, the comparison is with unit scale rather than zero.
    if (!hasPart(kept, "scale") && t.scale != loaded.scale) {
        TiXmlElement* added = new TiXmlElement("scale");
        setVector(added, t.scale);
        element->LinkEndChild(added);
    }

    // The loader reads the first of each transform element; a value the node still has from the
    // load keeps its text whatever it reads as.
    bool position = false, rotation = false, scale = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i]) {
            // A slot that nothing fills adds nothing, which is how a deleted object disappears
            // from the file.
            const auto filled = inSlots.find(int(i));
            if (filled != inSlots.end()) {
                for (TiXmlElement* written : filled->second)
                    element->LinkEndChild(written);
            }
            continue;
        }
        TiXmlNode* copy = parts[i]->Clone();
        if (TiXmlElement* part = copy->ToElement()) {
            const String name = part->Value();
            // The flag lets only the first such element be rewritten. A second one is copied as it
            // stands.
            if (name == "position" && !position) {
                position = true;
                // Two tests in a row: a position still equal to the loaded one leaves the text
                // alone, and otherwise updateVector compares each component. Moving a node from
                // (2, 0, 1) to (5, 0, 1) rewrites x only.
                if (!kept.hasLoadedTransform || t.position != kept.loadedPosition)
                    updateVector(part, t.position);
            } else if (name == "rotation" && !rotation) {
                rotation = true;
                // updateRotation may replace the whole form of the element, so it must not run for
                // a node whose turn is unchanged since the load or set by tracking.
                if (!tracking && (!kept.hasLoadedTransform || t.orientation != kept.loadedOrientation))
                    updateRotation(part, t.orientation);
            } else if (name == "scale" && !scale) {
                scale = true;
                if (!kept.hasLoadedTransform || t.scale != kept.loadedScale)
                    updateVector(part, t.scale);
            }
        }
        element->LinkEndChild(copy);
    }
    // Linking passes ownership to the element, so nothing from the list needs deleting.
    for (TiXmlElement* written : others)
        element->LinkEndChild(written);
    return element;
}

TiXmlElement* DotSceneSaver::objectElement(MovableObject* object)
{
    // The type name selects the branch and is what makes the static casts below valid. Within a
    // branch a record takes precedence over writing from the engine.
    const String& type = object->getMovableType();
    const auto kept = KeptElement::of(object);
    if (type == EntityFactory::FACTORY_TYPE_NAME) {
        auto* entity = static_cast<Entity*>(object);
        if (kept)
            return keptEntityElement(entity, *kept);
        TiXmlElement* element = new TiXmlElement("entity");
        element->SetAttribute("name", entity->getName());
        element->SetAttribute("meshFile", entity->getMesh()->getName());
        // The file holds a bit number, not the mask: flags of 8 are written as 3.
        element->SetAttribute("queryflag", queryFlagBit(entity->getQueryFlags()));
        element->SetAttribute("visible", entity->getVisible() ? 1 : 0);
        element->SetAttribute("castShadows", entity->getCastShadows() ? 1 : 0);
        if (entity->getNumSubEntities() > 0) {
            TiXmlElement* subentities = new TiXmlElement("subentities");
            // Each sub-entity is listed with its current material, and the index ties the entry to
            // its place in the mesh.
            for (unsigned int i = 0; i < entity->getNumSubEntities(); ++i) {
                TiXmlElement* sub = new TiXmlElement("subentity");
                sub->SetAttribute("index", int(i));
                sub->SetAttribute("materialName", entity->getSubEntity(i)->getMaterialName());
                subentities->LinkEndChild(sub);
            }
            element->LinkEndChild(subentities);
        }
        return element;
    }
    if (type == LightFactory::FACTORY_TYPE_NAME) {
        auto* light = static_cast<Light*>(object);
        if (kept)
            return keptLightElement(light, *kept);
        TiXmlElement* element = new TiXmlElement("light");
        element->SetAttribute("name", light->getName());
        element->SetAttribute("type", lightTypeName(light->getType()));
        element->SetAttribute("castShadows", light->getCastShadows() ? 1 : 0);

        TiXmlElement* diffuse = new TiXmlElement("colourDiffuse");
        setColour(diffuse, light->getDiffuseColour());
        element->LinkEndChild(diffuse);
        TiXmlElement* specular = new TiXmlElement("colourSpecular");
        setColour(specular, light->getSpecularColour());
        element->LinkEndChild(specular);

        // The range and constant use the normal format. The two small factors go through fixed9.
        TiXmlElement* attenuation = new TiXmlElement("lightAttenuation");
        attenuation->SetAttribute("range", real(light->getAttenuationRange()));
        attenuation->SetAttribute("constant", real(light->getAttenuationConstant()));
        attenuation->SetAttribute("linear", fixed9(light->getAttenuationLinear()));
        attenuation->SetAttribute("quadratic", fixed9(light->getAttenuationQuadric()));
        element->LinkEndChild(attenuation);
        return element;
    }
    return nullptr;
}

// Name, mesh, shadow and query flags are compared with the file's text, then the children follow
// unchanged.
TiXmlElement* DotSceneSaver::keptEntityElement(Entity* entity, const KeptElement& kept)
{
    TiXmlElement* element = new TiXmlElement(kept.tag());
    updateName(element, kept, entity->getName());
    const String& mesh = entity->getMesh()->getName();
    const char* meshText = element->Attribute("meshFile");
    if (!meshText || mesh != meshText)
        element->SetAttribute("meshFile", mesh);
    updateBool(element, "castShadows", entity->getCastShadows(), true);
    // The remainder keeps the shift below within 32 bits: a text of "35" gives bit 3. The
    // attribute is kept as long as the entity's flags are exactly that one bit, here 8, and a
    // missing attribute stands for bit 0.
    const unsigned int bit = DotSceneLoader::getAttribUint(element, "queryflag", 0) % 32;
    if (entity->getQueryFlags() != (1u << bit))
        element->SetAttribute("queryflag", queryFlagBit(entity->getQueryFlags()));
    // Sub-entities, user data and the rest: the editor changes none of them.
    for (const auto& part : kept.parts()) {
        // InsertEndChild copies the part, so the record keeps its own. Null slots have nothing to
        // write here.
        if (part)
            element->InsertEndChild(*part);
    }
    return element;
}

// Used for lights on nodes and for free ones, called from objectElement and sceneElement.
// Attributes come first, then the file's children, then elements the file lacked.
TiXmlElement* DotSceneSaver::keptLightElement(Light* light, const KeptElement& kept)
{
    TiXmlElement* element = new TiXmlElement(kept.tag());
    updateName(element, kept, light->getName());
    // A light without a type attribute reads as a point, so a point light gains none.
    if (light->getType() != lightTypeOf(DotSceneLoader::getAttrib(element, "type")))
        element->SetAttribute("type", lightTypeName(light->getType()));
    updateBool(element, "castShadows", light->getCastShadows(), true);
    updateBool(element, "visible", light->getVisible(), true);

    // The first of each element is the one the loader reads.
    bool diffuse = false, specular = false, attenuation = false;
    for (const auto& part : kept.parts()) {
        if (!part)
            continue;
        // Copied before the rewrite, because the update helpers change the element they are given.
        TiXmlNode* copy = part->Clone();
        if (TiXmlElement* e = copy->ToElement()) {
            const String name = e->Value();
            if (name == "colourDiffuse" && !diffuse) {
                diffuse = true;
                updateColour(e, light->getDiffuseColour());
            } else if (name == "colourSpecular" && !specular) {
                specular = true;
                updateColour(e, light->getSpecularColour());
            } else if (name == "lightAttenuation" && !attenuation) {
                attenuation = true;
                // A component missing in the file counts as 0, so a constant of 1 is written out
                // when the element has none.
                updateReal(e, "range", light->getAttenuationRange(), 0);
                updateReal(e, "constant", light->getAttenuationConstant(), 0);
                updateReal(e, "linear", light->getAttenuationLinear(), 0, fixed9);
                updateReal(e, "quadratic", light->getAttenuationQuadric(), 0, fixed9);
            }
        }
        element->LinkEndChild(copy);
    }
    // What the file left at the engine's defaults and the editor has changed since.
    if (!diffuse && light->getDiffuseColour() != ColourValue::White) {
        // The new element has no "a" yet, so updateReal adds one only when alpha is not 1.
        TiXmlElement* added = new TiXmlElement("colourDiffuse");
        setColour(added, light->getDiffuseColour());
        updateReal(added, "a", light->getDiffuseColour().a, 1);
        element->LinkEndChild(added);
    }
    // The untouched value is black here but white for diffuse. Each test must match the engine's
    // default, or every light without the element would gain one.
    if (!specular && light->getSpecularColour() != ColourValue::Black) {
        TiXmlElement* added = new TiXmlElement("colourSpecular");
        setColour(added, light->getSpecularColour());
        updateReal(added, "a", light->getSpecularColour().a, 1);
        element->LinkEndChild(added);
    }
    // One changed factor is enough to write all four, because a component missing from the element
    // would read as 0 and not as its default. Changing only the range to 500 thus also writes a
    // constant of 1.
    if (!attenuation && (light->getAttenuationRange() != 100000 || light->getAttenuationConstant() != 1 ||
                         light->getAttenuationLinear() != 0 || light->getAttenuationQuadric() != 0)) {
        TiXmlElement* added = new TiXmlElement("lightAttenuation");
        added->SetAttribute("range", real(light->getAttenuationRange()));
        added->SetAttribute("constant", real(light->getAttenuationConstant()));
        added->SetAttribute("linear", fixed9(light->getAttenuationLinear()));
        added->SetAttribute("quadratic", fixed9(light->getAttenuationQuadric()));
        element->LinkEndChild(added);
    }
    return element;
}

} // namespace Ogre
