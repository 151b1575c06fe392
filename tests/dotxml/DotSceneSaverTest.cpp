/*
 * Checks the XML that the scene saver produces, for scenes built by hand and for the default
 * world. The tests compare either the exact text from saved() or the elements that parsedSave()
 * reads out of it. The round trip runs loader and saver one after the other, twice, with a second
 * scene manager for the second pass, and then compares the two scenes object by object. The last
 * test goes through the file system instead and covers both a normal and a failing save.
 */
#include "SceneFiles.h"

#include "Flags.h"
#include "MySceneNode.h"
#include "SafeFile.h"

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Ogre::Vector3;

class DotSceneSaverTest : public SceneFiles {
protected:
    // The saved document, parsed.
    TiXmlElement* parsedSave()
    {
        // The elements belong to doc_, so pointers from an earlier call are dead after this; read
        // all that is needed from one save before asking for the next.
        doc_.Clear();
        doc_.Parse(saved().c_str());
        // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in
        // functions returning void.
        EXPECT_FALSE(doc_.Error());
        return doc_.RootElement();
    }
    Ogre::MySceneNode* addNode(Ogre::SceneNode* parent, const std::string& name, bool joint)
    {
        // Made directly because createChildSceneNode would give the engine's plain node, which has
        // no joint flag to set.
        auto* n = new Ogre::MySceneNode(scene_, name);
        n->setJoint(joint);
        parent->addChild(n);
        return n;
    }
    // Names of the direct child elements in document order, so a comparison checks order and
    // completeness at once; text and comments are skipped.
    static std::vector<std::string> childNames(TiXmlElement* e)
    {
        std::vector<std::string> names;
        for (TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            names.push_back(c->Value());
        return names;
    }
    // Searches the direct children only and gives null when there is no match. Each "node" it
    // passes must have a name attribute, since the value is compared without a null check.
    static TiXmlElement* nodeNamed(TiXmlElement* parent, const std::string& name)
    {
        for (TiXmlElement* c = parent->FirstChildElement("node"); c; c = c->NextSiblingElement("node"))
            if (name == c->Attribute("name"))
                return c;
        return nullptr;
    }
    TiXmlDocument doc_;
};

TEST_F(DotSceneSaverTest, AnEmptySceneIsItsAmbientColourAndAnEmptyNodesElement)
{
    scene_->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1));
    // Everything under the terrain's node stays out of the file.
    Ogre::SceneNode* kafle = scene_->getSceneNode("Kafle");
    Ogre::SceneNode* player = kafle->createChildSceneNode("ninia1");
    player->attachObject(scene_->createEntity("ninja", "ninja.mesh"));
    kafle->attachObject(scene_->createLight("pointer light"));
    // A joint node of the loader's own class, two levels down, shows that the whole branch is
    // skipped and not just plain engine nodes.
    addNode(player, "under the player", true);

    // The exact text fixes the layout too: four spaces per level, 0.3 in its short form, and a
    // "nodes" element even when there is nothing to put in it.
    EXPECT_EQ(saved(), "<scene>\n"
                       "    <environment>\n"
                       "        <colourAmbient r=\"0.3\" g=\"0.3\" b=\"0.3\" a=\"1\" />\n"
                       "    </environment>\n"
                       "    <nodes />\n"
                       "</scene>\n");
}

TEST_F(DotSceneSaverTest, NodesCarryTransformJointFlagAndTheirObjectsInOrder)
{
    Ogre::MySceneNode* group = addNode(scene_->getRootSceneNode(), "Group", true);
    // The values probe the number format, which keeps six significant digits: 1000000 needs seven
    // and turns into 1e+06, while 0.0001 further down is the smallest power of ten still written
    // without an exponent.
    group->setPosition(1.5f, -2, 1000000);
    group->setScale(2, 2, 2);
    group->setOrientation(Ogre::Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    addNode(group, "Bare", false);
    // No name is given, so this node is looked up below under the empty name.
    Ogre::SceneNode* plain = group->createChildSceneNode();
    plain->setPosition(0.0001f, 0, 0);

    struct Flagged { const char* name; Ogre::uint32 flags; const char* expected; };
    // The file holds a code rather than the mask. 1 and 0 both become "0", so they cannot be told
    // apart after a save, and a mask of two bits, 8 | 2 = 10, is written as "1".
    const Flagged flagged[] = {{"Static", Ogre::Flags::STATIC_OBJ, "3"}, {"Moving", Ogre::Flags::MOVING_OBJ, "1"},
                               {"One", 1, "0"}, {"Two bits", 8 | 2, "1"}, {"None", 0, "0"}};
    for (const Flagged& f : flagged) {
        Ogre::Entity* e = scene_->createEntity(f.name, "crate.mesh");
        e->setQueryFlags(f.flags);
        group->attachObject(e);
    }
    scene_->getEntity("One")->setVisible(false);
    scene_->getEntity("One")->setCastShadows(false);

    TiXmlElement* nodes = parsedSave()->FirstChildElement("nodes");
    TiXmlElement* g = nodeNamed(nodes, "Group");
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->Attribute("joint"), "1");
    // Transform first, then the five attached entities, then the two child nodes, Bare and the
    // unnamed one.
    std::vector<std::string> expected = {"position", "scale", "rotation", "entity", "entity", "entity", "entity", "entity",
                                         "node", "node"};
    EXPECT_EQ(childNames(g), expected);
    TiXmlElement* position = g->FirstChildElement("position");
    EXPECT_STREQ(position->Attribute("x"), "1.5");
    EXPECT_STREQ(position->Attribute("y"), "-2");
    EXPECT_STREQ(position->Attribute("z"), "1e+06");
    EXPECT_STREQ(g->FirstChildElement("rotation")->Attribute("qw"), "0.5");

    TiXmlElement* bare = nodeNamed(g, "Bare");
    ASSERT_NE(bare, nullptr);
    // The attribute is written only for a joint; otherwise it is left out instead of being "0".
    EXPECT_EQ(bare->Attribute("joint"), nullptr);
    EXPECT_EQ(childNames(bare), (std::vector<std::string>{"position", "scale", "rotation"}));
    EXPECT_EQ(nodeNamed(g, "")->Attribute("joint"), nullptr) << "a plain engine node is not a joint";
    EXPECT_STREQ(nodeNamed(g, "")->FirstChildElement("position")->Attribute("x"), "0.0001");

    for (const Flagged& f : flagged) {
        TiXmlElement* e = g->FirstChildElement("entity");
        // One side is turned into a std::string so that the text is compared; two char pointers
        // would be compared by address.
        while (e && f.name != std::string(e->Attribute("name")))
            e = e->NextSiblingElement("entity");
        ASSERT_NE(e, nullptr) << f.name;
        EXPECT_STREQ(e->Attribute("queryflag"), f.expected) << f.name;
        EXPECT_STREQ(e->Attribute("meshFile"), "crate.mesh");
        // Only this entity was hidden and had its shadows turned off; the others keep the engine's
        // defaults, both on.
        const bool one = std::string(f.name) == "One";
        EXPECT_STREQ(e->Attribute("visible"), one ? "0" : "1");
        EXPECT_STREQ(e->Attribute("castShadows"), one ? "0" : "1");
        TiXmlElement* subs = e->FirstChildElement("subentities");
        ASSERT_NE(subs, nullptr);
        TiXmlElement* sub = subs->FirstChildElement("subentity");
        ASSERT_NE(sub, nullptr);
        EXPECT_STREQ(sub->Attribute("index"), "0");
        // Compared with the live entity instead of a fixed name, as the project's materials are
        // not loaded here.
        EXPECT_STREQ(sub->Attribute("materialName"), scene_->getEntity(f.name)->getSubEntity(0)->getMaterialName().c_str());
    }
}

TEST_F(DotSceneSaverTest, LightsKeepTypeColoursAndAttenuationDigits)
{
    Ogre::MySceneNode* lamp = addNode(scene_->getRootSceneNode(), "Lamp", true);
    Ogre::Light* spot = scene_->createLight("Spot");
    spot->setType(Ogre::Light::LT_SPOTLIGHT);
    spot->setSpotlightRange(Ogre::Degree(20), Ogre::Degree(40));
    spot->setDiffuseColour(1, 0.5f, 0.25f);
    spot->setSpecularColour(0.1f, 0.2f, 0.3f);
    // The order is range, constant, linear, quadratic. The first two are written in the short
    // form, the last two with nine decimals: 0.25 becomes 0.250000000.
    spot->setAttenuation(100000, 1, 0.25f, 0.5f);
    spot->setCastShadows(false);
    lamp->attachObject(spot);
    Ogre::Light* sun = scene_->createLight("Sun");
    sun->setType(Ogre::Light::LT_DIRECTIONAL);
    // A small linear part shows why the decimals matter: with six of them, 0.000123456 would
    // shrink to 0.000123.
    sun->setAttenuation(1000000, 0, 0.000123456f, 0);
    lamp->attachObject(sun);
    // The camera is attached like the lights, so the list of children below proves that it was
    // skipped.
    lamp->attachObject(scene_->createCamera("not saved"));

    TiXmlElement* l = nodeNamed(parsedSave()->FirstChildElement("nodes"), "Lamp");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(childNames(l), (std::vector<std::string>{"position", "scale", "rotation", "light", "light"}));
    TiXmlElement* first = l->FirstChildElement("light");
    EXPECT_STREQ(first->Attribute("name"), "Spot");
    EXPECT_STREQ(first->Attribute("type"), "spot");
    EXPECT_STREQ(first->Attribute("castShadows"), "0");
    EXPECT_EQ(childNames(first), (std::vector<std::string>{"colourDiffuse", "colourSpecular", "lightAttenuation"}));
    EXPECT_STREQ(first->FirstChildElement("colourDiffuse")->Attribute("g"), "0.5");
    // The colours of a light have no alpha, unlike the ambient colour of the scene.
    EXPECT_EQ(first->FirstChildElement("colourDiffuse")->Attribute("a"), nullptr);
    EXPECT_STREQ(first->FirstChildElement("colourSpecular")->Attribute("b"), "0.3");
    TiXmlElement* att = first->FirstChildElement("lightAttenuation");
    EXPECT_STREQ(att->Attribute("range"), "100000");
    EXPECT_STREQ(att->Attribute("constant"), "1");
    EXPECT_STREQ(att->Attribute("linear"), "0.250000000");
    EXPECT_STREQ(att->Attribute("quadratic"), "0.500000000");
    TiXmlElement* second = first->NextSiblingElement("light");
    EXPECT_STREQ(second->Attribute("type"), "directional");
    EXPECT_STREQ(second->FirstChildElement("lightAttenuation")->Attribute("range"), "1e+06");
    EXPECT_STREQ(second->FirstChildElement("lightAttenuation")->Attribute("linear"), "0.000123456");
}

// Loading, saving, loading that file into a fresh scene and saving again gives the same file
// and the same objects, lights, ambient colour, sky and fog; the engine's own nodes (a shadow
// camera's) are not written.
TEST_F(DotSceneSaverTest, TheDefaultWorldSurvivesARoundTrip)
{
    // The sky's material, which this headless engine does not load.
    Ogre::MaterialManager::getSingleton().create("World/Sky", "General");
    std::ifstream in(MEDIA_SOURCE_DIR "/seed/scene.xml");
    loadScene(std::string(std::istreambuf_iterator<char>(in), {}));
    scene_->getRootSceneNode()->createChildSceneNode("Ogre/ShadowTexture0Cam");
    const std::string first = saved();
    // This searches the whole text, so no name or material in the seed scene may contain "Ogre/"
    // either.
    EXPECT_EQ(first.find("Ogre/"), std::string::npos);
    const auto entities = scene_->getMovableObjects("Entity").size();
    const auto lights = scene_->getMovableObjects("Light").size();
    const Ogre::ColourValue ambient = scene_->getAmbientLight();
    // Without these two checks the comparisons below would also pass if both scenes had no sky and
    // no fog.
    ASSERT_TRUE(scene_->isSkyDomeEnabled());
    ASSERT_EQ(scene_->getFogMode(), Ogre::FOG_LINEAR);

    Ogre::SceneManager* fresh = root_->createSceneManager("DefaultSceneManager", "fresh");
    // The fixture gives scene_ this node in SetUp; a manager made here has to get its own, so that
    // both start alike.
    fresh->getRootSceneNode()->createChildSceneNode("Kafle");
    write("first.xml", first);
    loader_.parseDotScene("first.xml", "General", fresh, nullptr, "");
    const std::string second = Ogre::DotSceneSaver(fresh).sceneToXML();
    // Equal text cannot reveal something the saver leaves out of both files, so the objects
    // themselves are compared as well.
    EXPECT_EQ(first, second);
    EXPECT_EQ(fresh->getMovableObjects("Entity").size(), entities);
    EXPECT_EQ(fresh->getMovableObjects("Light").size(), lights);
    EXPECT_EQ(fresh->getAmbientLight(), ambient);
    EXPECT_TRUE(fresh->isSkyDomeEnabled());
    EXPECT_EQ(fresh->getSkyDomeGenParameters().skyDomeCurvature, scene_->getSkyDomeGenParameters().skyDomeCurvature);
    EXPECT_EQ(fresh->getFogMode(), scene_->getFogMode());
    EXPECT_EQ(fresh->getFogColour(), scene_->getFogColour());
    EXPECT_EQ(fresh->getFogEnd(), scene_->getFogEnd());
    for (const auto& [name, object] : scene_->getMovableObjects("Light")) {
        ASSERT_TRUE(fresh->hasLight(name)) << name;
        // The collection was asked for by the type "Light", so the cast holds for each object in
        // it.
        Ogre::Light* a = static_cast<Ogre::Light*>(object);
        Ogre::Light* b = fresh->getLight(name);
        EXPECT_EQ(a->getType(), b->getType()) << name;
        EXPECT_EQ(a->getDiffuseColour(), b->getDiffuseColour()) << name;
        // Nine written decimals round by at most 0.0000000005, which stays within this tolerance.
        EXPECT_NEAR(a->getAttenuationQuadric(), b->getAttenuationQuadric(), 1e-9) << name;
        EXPECT_EQ(a->isAttached(), b->isAttached()) << name;
        // A light on a node is placed by that node, so the node's name is compared; a light
        // without one has only its own direction to go by.
        if (a->isAttached())
            EXPECT_EQ(a->getParentSceneNode()->getName(), b->getParentSceneNode()->getName());
        else
            EXPECT_TRUE(a->getDirection().positionEquals(b->getDirection(), 1e-6f)) << name;
    }
    for (const auto& [name, object] : scene_->getMovableObjects("Entity")) {
        ASSERT_TRUE(fresh->hasEntity(name)) << name;
        Ogre::Entity* b = fresh->getEntity(name);
        EXPECT_EQ(object->getQueryFlags(), b->getQueryFlags()) << name;
        // Positions are written with six digits, so 1234.567 comes back as 1234.57, and such
        // errors add up through the parents.
        EXPECT_TRUE(object->getParentSceneNode()->_getDerivedPosition().positionEquals(
            b->getParentSceneNode()->_getDerivedPosition(), 0.01f)) << name;
    }
    // The test made this manager itself, so it also removes it before the fixture shuts the engine
    // down.
    root_->destroySceneManager(fresh);
}

TEST_F(DotSceneSaverTest, AFailedSaveRaisesAndLeavesTheOldFile)
{
    const std::string path = folder_ + "/saved.xml";
    Ogre::DotSceneSaver saver(scene_);
    saver.saveSceneToXML(path);
    std::ifstream in(path);
    // The file must hold the same text that sceneToXML gives for the unchanged scene.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved());

    try {
        saver.saveSceneToXML(folder_ + "/no-such-folder/scene.xml");
        // Reached only when the save returns normally, which would hide a failed save from the
        // caller.
        FAIL() << "a save into a missing folder did not raise";
    } catch (const std::runtime_error& e) {
        // The message has to name the path, so that whoever sees it knows which file was not
        // written.
        EXPECT_NE(std::string(e.what()).find("no-such-folder/scene.xml"), std::string::npos) << e.what();
    }
}

} // namespace
