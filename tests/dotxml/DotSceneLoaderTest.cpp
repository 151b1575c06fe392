/*
 * Runs short scene documents, nearly all written inline as XML, through the dotScene loader and
 * compares the resulting nodes, entities, lights, cameras and log messages with what the format
 * promises. A test hands a document to loadScene, or a template and a point to insert, and then
 * looks the objects up by name. Loads within one test add to the same scene, which is how names
 * from an earlier load come to clash with a later one, while the loader's staticObjects and
 * dynamicObjects lists describe the latest load alone. Trouble in a document is expected as a log
 * message, checked through logged, and not as an exception reaching the test.
 */
#include "SceneFiles.h"

#include "Flags.h"
#include "ListenerEntity.h"
#include "Npc.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using Ogre::Vector3;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DotSceneLoaderTest : public SceneFiles {};

// Yields null both for a null node and for a node of another class, so a lookup that may fail has
// to be asserted before the result is used.
Ogre::MySceneNode* mine(Ogre::SceneNode* node) { return dynamic_cast<Ogre::MySceneNode*>(node); }

TEST_F(DotSceneLoaderTest, NamesAlreadyTakenGetTheTimerSuffix)
{
    // Both entities share the name within one file, so the clash arises during a single load.
    loadScene(R"(<scene><nodes>
        <node name="A"><entity name="E" meshFile="crate.mesh" /><entity name="E" meshFile="crate.mesh" /></node>
    </nodes></scene>)");
    // The scene is not cleared in between: "A" is still taken from the first load, whereas the two
    // lights clash with each other inside this file.
    loadScene(R"(<scene><nodes><node name="A"><light name="L" /></node><node><light name="L" /></node></nodes></scene>)");

    // The checks below index this list, so they rely on the root giving its children in the order
    // they were added, with the fixture's own node at index 0.
    std::vector<std::string> nodeNames;
    for (Ogre::Node* child : scene_->getRootSceneNode()->getChildren())
        nodeNames.push_back(child->getName());
    ASSERT_EQ(nodeNames.size(), 4u); // Kafle, A, A<ms>, an unnamed one
    EXPECT_EQ(nodeNames[1], "A");
    EXPECT_EQ(nodeNames[2].substr(0, 1), "A");
    EXPECT_GT(nodeNames[2].size(), 1u);
    // The search starts at index 1, behind the "A", and finds nothing when the rest is digits:
    // "A1234" passes, "A12x" would not.
    EXPECT_EQ(nodeNames[2].find_first_not_of("0123456789", 1), std::string::npos) << nodeNames[2];
    // A node without a name gets one of its own.
    EXPECT_FALSE(nodeNames[3].empty());
    EXPECT_NE(nodeNames[3], "A");

    // Both entities load; the second one's name carries the suffix.
    const auto& entities = scene_->getMovableObjects("Entity");
    EXPECT_EQ(entities.size(), 2u);
    EXPECT_TRUE(scene_->hasEntity("E"));
    // Two lights "L" in one file: the second gets the suffix, both exist.
    EXPECT_EQ(scene_->getMovableObjects("Light").size(), 2u);
    EXPECT_TRUE(scene_->hasLight("L"));
    EXPECT_EQ(loader_.dynamicObjects.size(), 0u) << "the lists hold the last load only";
}

TEST_F(DotSceneLoaderTest, TemplatesLandOnWholeCoordinatesAroundTheInsertionPoint)
{
    // The fraction is cut towards zero, and from the sum rather than from its parts. In the first
    // case 10.7 + 100.5 = 111.2 gives 111, where cutting first would give 110; -3.9 + 50 = 46.1
    // gives 46. In the third, -10.7 + 0.5 = -10.2 gives -10, not -11, and the unreadable y counts
    // as 0, so -0.9 becomes 0.
    struct Case { const char* position; Vector3 at; Vector3 expected; };
    const Case cases[] = {
        {R"(<position x="10.7" y="0" z="-3.9" />)", Vector3(100.5f, 20.2f, 50), Vector3(111, 20, 46)},
        {"", Vector3(-0.5f, 2.9f, 7), Vector3(0, 2, 7)},
        {R"(<position x="-10.7" y="abc" z="1e3" />)", Vector3(0.5f, -0.9f, 0), Vector3(-10, 0, 1000)},
        // Sums beyond the whole numbers are cut to their range, and that is outside the world.
        {R"(<position x="1e30" y="-1e30" z="0" />)", Vector3(1e30f, 0, 0), Vector3(0, 0, 0)},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name per case keeps the nodes of earlier cases from forcing a suffix, which
        // would make the lookup by name find the wrong node.
        const std::string name = "T" + std::to_string(n++);
        insert("<node name=\"" + name + "\">" + c.position + R"(<node name=")" + name +
                   R"(_child"><position x="5" y="0" z="0" /></node></node>)",
               c.at);
        Ogre::SceneNode* inserted = node(name);
        ASSERT_NE(inserted, nullptr) << name;
        EXPECT_EQ(inserted->getParentSceneNode(), scene_->getRootSceneNode());
        EXPECT_EQ(inserted->getPosition(), c.expected) << name;
        // Only the template's own position moves; its children stay where they are in it.
        EXPECT_EQ(node(name + "_child")->getPosition(), Vector3(5, 0, 0));
    }
    // A template without a "node" element inserts nothing.
    const size_t before = scene_->getRootSceneNode()->numChildren();
    // The root element here is "scene"; the node further down is not searched for.
    insert(R"(<scene><nodes><node name="X" /></nodes></scene>)", Vector3::ZERO);
    EXPECT_EQ(scene_->getRootSceneNode()->numChildren(), before);
}

TEST_F(DotSceneLoaderTest, AMissingMeshKeepsTheNodeAndItsOtherChildren)
{
    // The entity that fails comes first, so the light, the camera and the inner node prove that
    // loading goes on behind it.
    loadScene(R"(<scene><nodes><node name="N" joint="true">
        <entity name="Gone" meshFile="nothing-here.mesh" />
        <light name="NL" />
        <camera name="NC" />
        <node name="Inner" />
    </node></nodes></scene>)");
    EXPECT_TRUE(logged("[DotSceneLoader] Error loading an entity!"));
    Ogre::SceneNode* n = node("N");
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(scene_->hasEntity("Gone"));
    // The name is listed although no such entity exists, so an entry in the list does not
    // guarantee that the scene manager can find the entity.
    EXPECT_EQ(loader_.dynamicObjects, std::vector<std::string>{"Gone"});
    EXPECT_TRUE(scene_->hasLight("NL"));
    EXPECT_TRUE(scene_->hasCamera("NC"));
    // The light and the camera; the entity that failed leaves nothing attached.
    EXPECT_EQ(n->numAttachedObjects(), 2u);
    EXPECT_NE(node("Inner"), nullptr);
}

TEST_F(DotSceneLoaderTest, NodesHoldingLightsAreLightNodes)
{
    loadScene(R"(<scene><nodes>
        <node name="Two"><light name="L1" /><light name="L2" type="spot" /></node>
        <node name="None" joint="1"><entity name="Box" meshFile="crate.mesh" /><node name="Child" joint="yes" /></node>
    </nodes></scene>)");
    ASSERT_NE(mine(node("Two")), nullptr);
    // The spot light loaded last does not change this: a node holding lights gets the same type
    // whether they are point or spot lights.
    EXPECT_EQ(mine(node("Two"))->getTyp(), Ogre::Flags::OMNI_LIGHT);
    EXPECT_FALSE(mine(node("Two"))->isJoint());
    EXPECT_EQ(mine(node("None"))->getTyp(), Ogre::Flags::UNKNOWN);
    // For "joint" the value "1" counts as true and "yes" as false; a node without the attribute,
    // like "Two", is no joint either.
    EXPECT_TRUE(mine(node("None"))->isJoint());
    EXPECT_FALSE(mine(node("Child"))->isJoint());
    EXPECT_EQ(scene_->getLight("L2")->getType(), Ogre::Light::LT_SPOTLIGHT);
    // Loader nodes are not in the manager's registry of named nodes.
    EXPECT_FALSE(scene_->hasSceneNode("Two"));
}

TEST_F(DotSceneLoaderTest, DocumentsThatLoadNothing)
{
    // Calls the loader directly, because the document has to be a file that does not exist.
    loader_.parseDotScene("no-such-scene.xml", "General", scene_, nullptr, "");
    EXPECT_TRUE(logged("[DotSceneLoader] Error creating TiXmlDocument"));
    // The engine's description follows the message.
    auto it = std::find(messages_.begin(), messages_.end(), "[DotSceneLoader] Error creating TiXmlDocument");
    // Stops the test before the next line would read behind the last message.
    ASSERT_NE(it + 1, messages_.end());
    EXPECT_NE((it + 1)->find("no-such-scene.xml"), std::string::npos) << *(it + 1);

    loadScene(R"(<node name="NotAScene" />)");
    EXPECT_TRUE(logged("[DotSceneLoader] Error: Invalid .scene File. Missing <scene>"));
    // The closing tag of "scene" arrives while "node" is still open. It starts at column 35, since
    // 7 + 7 + 20 characters stand before it.
    loadScene("<scene><nodes><node name=\"Broken\"></scene>");
    // Where TinyXML stopped and why.
    EXPECT_TRUE(logged("[DotSceneLoader] The TiXmlDocument reported an error at line 1, column 35: Error reading end tag."));
    EXPECT_EQ(scene_->getRootSceneNode()->numChildren(), 1u); // only Kafle
}

TEST_F(DotSceneLoaderTest, SubEntityMaterialsPairByPosition)
{
    // A mesh with three sub-meshes.
    Ogre::ManualObject* manual = scene_->createManualObject("three");
    // Each begin and end pair makes one section, and convertToMesh turns every section into a
    // sub-mesh of its own.
    for (int i = 0; i < 3; ++i) {
        manual->begin("BaseWhite");
        manual->position(0, 0, 0);
        manual->position(1, 0, float(i));
        manual->position(0, 1, 0);
        manual->end();
    }
    // The mesh is a separate resource, so the manual object can go while the entities below still
    // load it by name.
    manual->convertToMesh("three.mesh");
    scene_->destroyManualObject(manual);

    // "Two" describes fewer sub-entities than the mesh has and "Four" describes more. The index of
    // 7 has no effect: that element is the second one and so sets sub-entity 1.
    loadScene(R"(<scene><nodes><node name="N">
        <entity name="Two" meshFile="three.mesh"><subentities>
            <subentity materialName="BaseWhiteNoLighting" /><subentity index="7" materialName="BaseWhiteNoLighting" />
        </subentities></entity>
        <entity name="Four" meshFile="three.mesh"><subentities>
            <subentity materialName="BaseWhiteNoLighting" /><subentity materialName="BaseWhiteNoLighting" />
            <subentity materialName="BaseWhiteNoLighting" /><subentity materialName="Nonsense" />
        </subentities></entity>
    </node></nodes></scene>)");
    Ogre::Entity* two = scene_->getEntity("Two");
    EXPECT_EQ(two->getSubEntity(0)->getMaterialName(), "BaseWhiteNoLighting");
    EXPECT_EQ(two->getSubEntity(1)->getMaterialName(), "BaseWhiteNoLighting");
    // With no third element in the document, the mesh's own material stays.
    EXPECT_EQ(two->getSubEntity(2)->getMaterialName(), "BaseWhite");
    Ogre::Entity* four = scene_->getEntity("Four");
    // Three is all the mesh has; the fourth element finds no partner and its unknown material does
    // no harm.
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(four->getSubEntity(i)->getMaterialName(), "BaseWhiteNoLighting") << i;
}

TEST_F(DotSceneLoaderTest, AttributeValuesReadAsTheFormatSays)
{
    loadScene(R"(<scene>
      <environment><colourAmbient r="0.25" g=" 0.5x" b="abc" /></environment>
      <nodes>
        <node name="N">
            <position x="1" y="2" z="3" /><position x="9" y="9" z="9" />
            <rotation qx="0" qy="1" qz="0" qw="0" axisX="1" axisY="0" axisZ="0" angle="90" />
            <scale x="2" y="2" z="2" />
            <entity name="Yes" meshFile="crate.mesh" castShadows="yes" queryflag="3" />
            <entity name="One" meshFile="crate.mesh" castShadows="1" queryflag="33" static="true" />
            <entity name="Absent" meshFile="crate.mesh" />
            <light name="Att"><lightAttenuation range="100" linear="0.5" /></light>
        </node>
        <node name="Axis"><rotation axisX="0" axisY="1" axisZ="0" angle="90" /></node>
      </nodes>
      <light name="First" /><light name="Second" />
    </scene>)");
    // " 0.5x" reads as 0.5 and "abc" as 0; alpha is not in the document and comes out as 1.
    EXPECT_EQ(scene_->getAmbientLight(), Ogre::ColourValue(0.25f, 0.5f, 0, 1));
    Ogre::SceneNode* n = node("N");
    // The first of two position elements counts.
    EXPECT_EQ(n->getPosition(), Vector3(1, 2, 3));
    // The constructor takes w first, so this is qy = 1. The quaternion wins over the axis and
    // angle given in the same element, which would have been 90 degrees about x.
    EXPECT_EQ(n->getOrientation(), Ogre::Quaternion(0, 0, 1, 0));
    EXPECT_EQ(n->getScale(), Vector3(2, 2, 2));
    EXPECT_EQ(n->getInitialPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(node("Axis")->getOrientation().equals(
        Ogre::Quaternion(Ogre::Degree(90), Vector3::UNIT_Y), Ogre::Degree(0.01f)));

    // Casting shadows is the default when the attribute is absent, but a value that does not read
    // as true, such as "yes", turns it off.
    EXPECT_FALSE(scene_->getEntity("Yes")->getCastShadows());
    EXPECT_EQ(scene_->getEntity("Yes")->getQueryFlags(), uint32_t(Ogre::Flags::STATIC_OBJ));
    EXPECT_TRUE(scene_->getEntity("One")->getCastShadows());
    EXPECT_EQ(scene_->getEntity("One")->getQueryFlags(), uint32_t(Ogre::Flags::MOVING_OBJ));
    EXPECT_TRUE(scene_->getEntity("Absent")->getCastShadows());
    EXPECT_EQ(scene_->getEntity("Absent")->getQueryFlags(), 1u);
    // The "static" attribute decides the list and not the query flag: "One" is listed as static
    // while its flag is MOVING_OBJ.
    EXPECT_EQ(loader_.staticObjects, std::vector<std::string>{"One"});
    EXPECT_EQ(loader_.dynamicObjects, (std::vector<std::string>{"Yes", "Absent"}));

    Ogre::Light* att = scene_->getLight("Att");
    EXPECT_EQ(att->getAttenuationRange(), 100);
    // Attributes left out are set to 0; they do not keep the engine's default, which is 1 for the
    // constant term.
    EXPECT_EQ(att->getAttenuationConstant(), 0);
    EXPECT_EQ(att->getAttenuationLinear(), 0.5f);
    EXPECT_EQ(att->getAttenuationQuadric(), 0);
    // Only the first light directly under "scene" is made, and it hangs on no node.
    EXPECT_TRUE(scene_->hasLight("First"));
    EXPECT_FALSE(scene_->hasLight("Second"));
    EXPECT_FALSE(scene_->getLight("First")->isAttached());
}

TEST_F(DotSceneLoaderTest, RealsReadTheLeadingNumber)
{
    struct Case { const char* text; float value; };
    // Reading stops at the first character that no longer fits: "1e" has no exponent digits and
    // stays 1, and "-0x10" ends at the x, so hexadecimal is not understood. Infinity, not-a-number
    // and the overflowing "1e999" become 0, which keeps non-finite values from getting in this
    // way.
    const Case cases[] = {{"12abc", 12}, {" 3.5e2x", 350}, {"abc", 0}, {"", 0}, {"-.5", -0.5f}, {"1e", 1},
                          {"-0x10", 0}, {"inf", 0}, {"nan", 0}, {"1e999", 0}, {"+7.", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(Ogre::DotSceneLoader::parseReal(c.text), c.value) << "'" << c.text << "'";
}

TEST_F(DotSceneLoaderTest, FailuresOfOneObjectDoNotEndTheLoad)
{
    // "Looker" names a node that comes later and "Tracker" one that is already loaded; both are
    // expected to fail. The camera with a near distance of 0 is refused by the engine, which
    // demands a positive one.
    loadScene(R"(<scene>
      <environment><skyBox material="NoSuchMaterial" /><colourAmbient r="0.1" g="0.2" b="0.3" /></environment>
      <nodes>
        <node name="Looker"><lookTarget nodeName="Target" /></node>
        <node name="Target" />
        <node name="Tracker"><trackTarget nodeName="Target" /></node>
        <node name="Cams"><camera name="FirstCamera" /><camera name="Twice" /><camera name="Twice" />
            <camera name="Near0"><clipping near="0" far="10" /></camera>
            <particleSystem name="P" file="NoTemplate" /></node>
        <node name="After"><light name="Still" /></node>
      </nodes>
    </scene>)");
    EXPECT_TRUE(logged("[DotSceneLoader] Error processing a look target!"));
    EXPECT_TRUE(logged("[DotSceneLoader] Error processing a track target!"));
    EXPECT_TRUE(logged("[DotSceneLoader] Error creating a camera!"));
    EXPECT_TRUE(logged("[DotSceneLoader] Error creating a particle system!"));
    EXPECT_TRUE(logged("[DotSceneLoader] Error processing a sky box!"));
    // Everything after the failures is there.
    EXPECT_TRUE(scene_->hasCamera("Twice"));
    EXPECT_TRUE(scene_->hasLight("Still"));
    EXPECT_NE(node("After"), nullptr);
    EXPECT_EQ(scene_->getAmbientLight(), Ogre::ColourValue(0.1f, 0.2f, 0.3f));

    // A light name still taken after the suffix (made here by hand) skips that light only.
    loadScene(R"(<scene><nodes><node name="L"><light name="Lamp" /></node></nodes></scene>)");
    ASSERT_TRUE(scene_->hasLight("Lamp"));
    // Every suffix the timer can give in the next 10 seconds is taken.
    const unsigned long now = Ogre::Root::getSingleton().getTimer()->getMilliseconds();
    // Makes 10,000 lights. The time this loop takes counts against the 10 seconds too, as the load
    // below must pick its suffix inside the range.
    for (unsigned long ms = now; ms < now + 10000; ++ms)
        scene_->createLight("Lamp" + Ogre::StringConverter::toString(ms));
    loadScene(R"(<scene><nodes><node name="M"><light name="Lamp" /><entity name="Box" meshFile="crate.mesh" /></node></nodes></scene>)");
    EXPECT_TRUE(scene_->hasEntity("Box"));
    // The node ends up without a light and so is not typed as a light node.
    EXPECT_EQ(mine(node("M"))->getTyp(), Ogre::Flags::UNKNOWN);
}

TEST_F(DotSceneLoaderTest, LodEntitiesAreWanderingFiguresInSecondGear)
{
    // Covers "lod" as true, as false and left out; the first alone is to produce a figure.
    loadScene(R"(<scene><nodes><node name="W">
        <entity name="Walker" meshFile="ninja.mesh" lod="true" queryflag="1" />
        <entity name="Still" meshFile="ninja.mesh" lod="false" />
        <entity name="Plain" meshFile="crate.mesh" />
    </node></nodes></scene>)");
    Ogre::Entity* walker = scene_->getEntity("Walker");
    auto* listener = dynamic_cast<Ogre::ListenerEntity*>(walker->getListener());
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->npc);
    Ogre::Npc* npc = Ogre::ListenerEntity::npcOf(walker);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->getGear(), 2);
    EXPECT_FALSE(npc->movePlayer()) << "a figure starts standing";
    EXPECT_EQ(scene_->getEntity("Still")->getListener(), nullptr);
    EXPECT_EQ(scene_->getEntity("Plain")->getListener(), nullptr);
    // An entity without a listener gives null here, so callers can ask about any entity in the
    // scene, as the count of figures in the default world does.
    EXPECT_EQ(Ogre::ListenerEntity::npcOf(scene_->getEntity("Still")), nullptr);
}

// Values the engine cannot take are made harmless while loading; each case once crashed the
// editor (found by the fuzzer).
TEST_F(DotSceneLoaderTest, ValuesTheEngineCannotTakeAreMadeHarmless)
{
    // The half turn without an axis is as degenerate as the all-zero quaternion: w is the cosine
    // of 90 degrees, practically 0, and x, y and z are 0 as well. In "Huge" the components are
    // finite, but their squares overflow a float, so a plain normalisation would fail.
    loadScene(R"(<scene><nodes>
        <rotation qx="0" qy="0" qz="0" qw="0" />
        <node name="Zero"><rotation qx="0" qy="0" qz="0" qw="0" /></node>
        <node name="HalfTurnNoAxis"><rotation axisX="0" axisY="0" axisZ="0" angle="180" /></node>
        <node name="Huge"><rotation qx="3e38" qy="0" qz="0" qw="3e38" /></node>
        <node name="Far"><position x="3e38" y="0" z="0" /><scale x="3e38" y="1" z="1" />
            <entity name="FarBox" meshFile="crate.mesh" />
            <node name="Inner"><scale x="1e4" y="1e4" z="1e4" /><node name="Innermost"><scale x="1e4" y="1" z="1" /></node></node>
        </node>
        <node name="Shared"><entity name="" meshFile="crate.mesh" /><light name="" /><camera name="" />
            <particleSystem name="" file="none" /><camera name="" /></node>
    </nodes></scene>)");
    refresh();
    // The rotation directly under "nodes" is meant for the root node.
    EXPECT_EQ(scene_->getRootSceneNode()->getOrientation(), Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(node("Zero")->getOrientation(), Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(node("HalfTurnNoAxis")->getOrientation(), Ogre::Quaternion::IDENTITY);
    // Equal w and x normalise to about 0.707 each, the cosine and sine of 45 degrees, which is a
    // turn of 90 degrees about x.
    EXPECT_TRUE(node("Huge")->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(90), Vector3::UNIT_X),
                                                      Ogre::Degree(0.01f)));
    EXPECT_EQ(node("Far")->getPosition(), Vector3::ZERO);
    EXPECT_EQ(node("Far")->getScale(), Vector3::UNIT_SCALE);
    // Acceptable because "Far" was reset to a scale of 1; the limit concerns the product along the
    // parents. For "Innermost" that product would be 1e4 * 1e4 = 1e8 in x.
    EXPECT_EQ(node("Inner")->getScale(), Vector3(1e4f, 1e4f, 1e4f));
    EXPECT_EQ(node("Innermost")->getScale(), Vector3::UNIT_SCALE) << "its scale times its parent's is too much";
    EXPECT_TRUE(logged("[DotSceneLoader] Error: node Far lies outside the world or is scaled beyond it; its position "
                       "and scale are reset!"));
    // Passing true derives the box anew from the node's transform, so an infinite position or
    // scale would show up here.
    EXPECT_TRUE(scene_->getEntity("FarBox")->getWorldBoundingBox(true).isFinite());

    // Objects of one name on one node: each gets a name of its own there.
    Ogre::SceneNode* shared = node("Shared");
    // A set drops duplicates, so four names for four attached objects means that no two share one.
    // The document describes five objects, one of which does not get attached.
    std::set<std::string> names;
    for (Ogre::MovableObject* object : shared->getAttachedObjects())
        names.insert(object->getName());
    EXPECT_EQ(shared->numAttachedObjects(), 4u);
    EXPECT_EQ(names.size(), 4u);
    // Tearing the scene down detaches and destroys each object once.
    scene_->clearScene();
}

TEST_F(DotSceneLoaderTest, TheDefaultWorldLoadsWhole)
{
    std::ifstream in(MEDIA_SOURCE_DIR "/seed/scene.xml");
    // The empty braces stand for the end-of-stream iterator, so the whole file is read. If it
    // could not be opened the text would be empty and the counts below would fail.
    loadScene(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_FALSE(logged("[DotSceneLoader] Error loading an entity!"));
    EXPECT_EQ(scene_->getMovableObjects("Entity").size(), 36u);
    EXPECT_EQ(scene_->getMovableObjects("Light").size(), 3u);
    EXPECT_TRUE(scene_->hasLight("Sun"));
    EXPECT_EQ(scene_->getLight("Sun")->getType(), Ogre::Light::LT_DIRECTIONAL);
    // A click on a lamp post selects its group, whose own node holds the light: the light
    // window is the one that opens for it.
    for (const char* post : {"Lamp_Square_Post", "Lamp_Gate_Post"}) {
        Ogre::MySceneNode* group = Ogre::MyMovableObject::jointNodeOf(scene_->getEntity(post));
        ASSERT_NE(group, nullptr) << post;
        EXPECT_EQ(group->getTyp(), Ogre::Flags::OMNI_LIGHT) << post;
        // Index 0 matters: the light has to be the first object attached to the group's node.
        EXPECT_EQ(group->getAttachedObject(0)->getMovableType(), "Light") << post;
    }
    int figures = 0;
    for (const auto& entity : scene_->getMovableObjects("Entity"))
        figures += Ogre::ListenerEntity::npcOf(entity.second) != nullptr;
    EXPECT_EQ(figures, 3);
}

} // namespace
