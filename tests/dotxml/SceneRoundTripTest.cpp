// Loading a scene file and saving it again: what the editor did not change comes back as the
// file had it, what it changed is written, wanderers stay home, and what could not be built
// is kept.
#include "SceneFiles.h"

#include "AmbientEdit.h"
#include "Flags.h"
#include "GroupPresenceEdit.h"
#include "LightEdit.h"
#include "ListenerEntity.h"
#include "NodeTransformEdit.h"
#include "Npc.h"
#include "ShadowsEdit.h"

#include <OgreMeshManager.h>
#include <tinyxml.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

using Ogre::Quaternion;
using Ogre::Vector3;

// Where two documents differ: element names, attribute sets and values, and children (elements,
// text, comments, declarations) in order. Empty when they are the same.
std::string difference(const TiXmlNode* a, const TiXmlNode* b, const std::string& at)
{
    // Both nodes must be of the same kind before anything else is compared. The code below calls
    // ToElement() and ToDeclaration() on b and uses the result without a null check, relying on
    // this test.
    if (a->Type() != b->Type() || std::string(a->Value()) != b->Value())
        return at + ": '" + a->Value() + "' became '" + b->Value() + "'";
    if (const TiXmlElement* ea = a->ToElement()) {
        // Sorted maps make the comparison independent of attribute order, so name="A" id="1" and
        // id="1" name="A" count as the same. Values are compared as text: "32.50" and "32.5"
        // differ.
        std::map<std::string, std::string> before, after;
        for (const TiXmlAttribute* x = ea->FirstAttribute(); x; x = x->Next())
            before[x->Name()] = x->Value();
        for (const TiXmlAttribute* x = b->ToElement()->FirstAttribute(); x; x = x->Next())
            after[x->Name()] = x->Value();
        // count() is asked before operator[], which would insert the missing name: a lost
        // attribute would then be reported as an empty value instead of as nothing, and a lost
        // empty one would not be noticed.
        for (const auto& [name, value] : before) {
            if (!after.count(name) || after[name] != value)
                return at + ": " + name + "=\"" + value + "\" became " +
                       (after.count(name) ? "\"" + after[name] + "\"" : "nothing");
        }
        // The loop above covers what was lost or changed, so this one has to look just for names
        // that a does not have.
        for (const auto& [name, value] : after) {
            if (!before.count(name))
                return at + ": gained " + name + "=\"" + value + "\"";
        }
    }
    // TinyXML keeps a declaration's version and encoding in fields of its own, outside the value
    // and the attributes, so the comparisons above do not see them.
    if (const TiXmlDeclaration* da = a->ToDeclaration()) {
        const TiXmlDeclaration* db = b->ToDeclaration();
        if (std::string(da->Version()) != db->Version() || std::string(da->Encoding()) != db->Encoding())
            return at + ": the declaration changed";
    }
    const TiXmlNode* ca = a->FirstChild();
    const TiXmlNode* cb = b->FirstChild();
    // Both lists advance together. The loop runs while either side has a child, but the body
    // returns as soon as one side is missing, so the step expressions never follow a null pointer.
    for (int i = 0; ca || cb; ++i, ca = ca->NextSibling(), cb = cb->NextSibling()) {
        if (!ca || !cb)
            return at + ": " + (ca ? std::string("lost '") + ca->Value() : std::string("gained '") + cb->Value()) + "'";
        // A child is labelled by its name attribute where it has one, otherwise by its index among
        // the siblings. In the first document below, the position of Village is reported as
        // /scene[2]/nodes[2]/node[Village]/position[0]: the declaration and the comment come
        // before scene, externals and environment before nodes.
        const char* name = ca->ToElement() ? ca->ToElement()->Attribute("name") : nullptr;
        const std::string d = difference(ca, cb, at + "/" + ca->Value() + (name ? "[" + std::string(name) + "]" : "[" + std::to_string(i) + "]"));
        if (!d.empty())
            return d;
    }
    // An empty string travels up through the recursion as "same so far". The first difference
    // found, depth first, ends the whole comparison.
    return "";
}

// Compares two texts by their parsed trees, so indentation and line breaks between elements do not
// count.
std::string difference(const std::string& expected, const std::string& actual)
{
    TiXmlDocument a, b;
    a.Parse(expected.c_str());
    b.Parse(actual.c_str());
    // A text that does not parse must give a non-empty answer. Otherwise two broken documents
    // could pass as equal wherever a test expects an empty difference.
    if (a.Error() || b.Error())
        return "a document is not well-formed";
    return difference(&a, &b, "");
}

// Files in the styles other tools write: nested nodes, user data, several entities per node,
// lights in nodes and at the root, axis/angle rotations, externals, environments, cameras,
// particle systems, planes, look and track targets, and elements and attributes nobody reads.
const char* const OTHER_TOOLS[][2] = {
    {"another editor", R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- written by another tool -->
<scene formatVersion="1.1" author="Somebody" generator="other-tool 2.3" upAxis="y" unitsPerMeter="1">
    <externals>
        <item type="material"><file name="village.material" /></item>
    </externals>
    <environment>
        <colourAmbient r="0.2" g="0.2" b="0.25" />
        <colourBackground r="0.5" g="0.6" b="0.7" />
        <fog mode="linear" linearStart="100" linearEnd="900" expDensity="0.001"><colourDiffuse r="0.9" g="0.9" b="1" /></fog>
        <clipping near="0.5" far="20000" />
        <skyBox material="NotHere/Sky" distance="5000" drawFirst="true" />
        <userDataReference id="env-data" />
    </environment>
    <nodes>
        <node name="Village" id="12" joint="true" isTarget="false" custom="kept">
            <position x="250" y="32.50" z="450" />
            <rotation axisX="0" axisY="1" axisZ="0" angle="90" />
            <scale x="1" y="1" z="1" />
            <userData>
                <property type="STRING" name="owner" data="mayor" />
                <property type="FLOAT" name="weight" data="2.5" />
            </userData>
            <entity name="Village_House" id="13" meshFile="house.mesh" static="true" castShadows="true" receiveShadows="false" queryflag="1" />
            <entity name="Village_Crate" meshFile="crate.mesh" materialName="BaseWhite" castShadows="false">
                <subentities><subentity index="0" materialName="BaseWhiteNoLighting" /></subentities>
                <userDataReference id="crate-data" />
            </entity>
            <node name="Village_Lamp">
                <position x="10" y="0.0" z="-5.25" />
                <rotation qw="1.0" qx="0.0" qy="0.0" qz="0.0" />
                <light name="Village_Lamp_Light" type="point" castShadows="false" powerScale="1.5">
                    <colourDiffuse r="1" g="0.8" b="0.5" />
                    <colourSpecular r="0.3" g="0.25" b="0.2" />
                    <lightAttenuation range="700" constant="1" linear="0.002" quadratic="0.00001" />
                </light>
                <entity name="Village_Lamp_Post" meshFile="lamppost.mesh" />
                <node name="Village_Lamp_Top"><position x="0" y="110" z="0" /><plane name="Glow" distance="0" width="5" height="5"><normal x="0" y="1" z="0" /></plane></node>
            </node>
            <camera name="Village_View" fov="50" projectionType="perspective"><clipping near="1" far="5000" /></camera>
            <particleSystem name="Smoke" file="NoSuchTemplate" />
            <billboardSet name="Signs" material="BaseWhite" />
            <unknownThing a="1"><deeper b="2">some text</deeper></unknownThing>
        </node>
        <node name="Spinner"><rotation angleX="10" angleY="20" angleZ="30" /></node>
        <node name="Looker"><position x="5" y="0" z="5" /><lookTarget relativeTo="world"><position x="0" y="0" z="100" /></lookTarget></node>
        <node name="Follower"><trackTarget nodeName="Village"><localDirection x="0" y="0" z="-1" /></trackTarget></node>
        <node />
    </nodes>
    <light name="Sun" type="directional" castShadows="false"><normal x="0.3" y="-1" z="0.2" /><colourDiffuse r="1" g="0.95" b="0.85" /></light>
    <light name="Moon" type="directional" />
    <camera name="Overview" fov="45"><position x="0" y="500" z="0" /></camera>
    <userDataReference id="scene-data" />
    <terrain worldTexture="t.png" detailTexture="d.png" />
    <octree binFile="scene.octree"><octNode px="0" py="0" pz="0" width="100" height="100" depth="100" /></octree>
</scene>
<!-- end -->
)"},
    {"an exporter of a modelling program", R"(<scene formatVersion="1.0" upAxis="y" unitsPerMeter="1" minOgreVersion="1.4" ogreMaxVersion="2.6.3" author="Scene Exporter" application="3DS Max">
    <environment>
        <colourAmbient r="0.333333" g="0.333333" b="0.333333" />
        <colourBackground r="0" g="0" b="0" />
        <clipping near="0" far="10000" />
    </environment>
    <nodes>
        <node name="Rock01" id="3">
            <position x="-120.5" y="0" z="75" />
            <scale x="0.5" y="0.5" z="0.5" />
            <rotation qx="0" qy="0.382683" qz="0" qw="0.92388" />
            <entity name="Rock01" id="4" meshFile="rock.mesh" castShadows="true" receiveShadows="true">
                <subentities><subentity index="0" materialName="BaseWhite" /></subentities>
            </entity>
            <entity name="Rock01_moss" meshFile="rock.mesh" castShadows="false" />
            <entity name="Rock01_ball" meshFile="sphere.mesh" />
        </node>
        <node name="Spot01" id="5">
            <position x="0" y="200" z="0" />
            <rotation qx="-0.707107" qy="0" qz="0" qw="0.707107" />
            <light name="Spot01" id="6" type="spot" castShadows="true" power="1">
                <colourDiffuse r="1" g="1" b="1" />
                <colourSpecular r="1" g="1" b="1" />
                <lightRange inner="0.5" outer="0.7" falloff="1" />
                <lightAttenuation range="500" constant="0" linear="1" quadratic="0" />
            </light>
        </node>
        <node name="Camera01" id="7"><position x="0" y="50" z="300" /><camera name="Camera01" id="8" fov="0.8"><clipping near="1" far="10000" /></camera></node>
    </nodes>
    <light name="Ambient sun" type="directional" castShadows="false"><normal x="0" y="-1" z="0" /></light>
</scene>
)"},
    {"a game engine's exporter", R"(<scene exported_by="someone" formatVersion="1.0.1" previous_export_time="1700000000.0">
  <nodes>
    <node name="Root">
      <position x="0.000000" y="0.000000" z="0.000000"/>
      <rotation qw="1.000000" qx="0.000000" qy="0.000000" qz="0.000000"/>
      <scale x="1.000000" y="1.000000" z="1.000000"/>
      <game><sensors/><actuators/></game>
      <node name="Branch">
        <position x="1.5" y="2" z="3"/>
        <rotation axisX="1" axisY="0" axisZ="0" angle="45"/>
        <!-- a comment among the children -->
        <node name="Leaf">
          <position x="4" y="5" z="6"/>
          <entity name="Leaf_Tree" meshFile="tree.mesh" ghost="False" physics_type="STATIC" lod="false"/>
          <userData><property name="season" type="str" data="autumn"/></userData>
        </node>
        <entity name="Branch_Pine" meshFile="pine.mesh"/>
        <light name="Branch_Glow" type="radPoint"/>
      </node>
    </node>
  </nodes>
  <externals><item type="material"><file name="scene.material"/></item></externals>
  <environment><colourAmbient r="0.1" g="0.1" b="0.1"/><fog mode="exp" expDensity="0.002"><colourDiffuse r="0.5" g="0.5" b="0.5"/></fog></environment>
</scene>
)"},
};

// Fixture for load and save tests that need more than the one scene_: further scene managers side
// by side, and lookups in the saved XML. Managers made by loadInto belong to the test that asked
// for them, which destroys them through root_.
class SceneRoundTripTest : public SceneFiles {
protected:
    // A scene manager of its own, with the terrain's node as the editor's has, loaded from
    // `text` and brought up to date as by a frame.
    Ogre::SceneManager* loadInto(const std::string& name, const std::string& text)
    {
        // Ogre refuses a second manager with an instance name already in use, so each call needs a
        // name not held by a living manager. The same name also gives the document its file name.
        Ogre::SceneManager* scene = root_->createSceneManager("DefaultSceneManager", name);
        // This node is no part of the document. A round trip that comes back without differences
        // therefore also shows that the saver leaves it out.
        scene->getRootSceneNode()->createChildSceneNode("Kafle");
        write(name + ".scene", text);
        loader_.parseDotScene(name + ".scene", "General", scene, nullptr, "");
        // Ogre updates the scene graph for a camera, so one is made just for this call. It is
        // created after the load and stays unattached.
        scene->_updateSceneGraph(scene->createCamera(name + " camera"));
        return scene;
    }
    // Works on whichever manager it is given, where the inherited saved() is tied to scene_.
    static std::string save(Ogre::SceneManager* scene) { return Ogre::DotSceneSaver(scene).sceneToXML(); }
    // The element of the node at a path of names ("A/B") in a saved document. The document is
    // parsed into doc_ once: elements found in it stay valid until another text is asked about.
    TiXmlElement* savedNode(const std::string& text, const std::string& path)
    {
        // Parsing again would delete the elements handed out before, so a repeated question about
        // the same text must not touch doc_. This lets a test hold pointers to several nodes of
        // one saved text at once.
        if (text != parsed_) {
            doc_.Clear();
            doc_.Parse(text.c_str());
            parsed_ = text;
        }
        TiXmlElement* at = doc_.RootElement() ? doc_.RootElement()->FirstChildElement("nodes") : nullptr;
        std::string rest = path;
        // Each round takes one name off the front of the path. "Village/Village_Lamp" first looks
        // for Village with "Village_Lamp" left over, then for Village_Lamp with nothing left. A
        // name that is not found sets at to null, which ends the loop and is the result.
        while (at && !rest.empty()) {
            const std::string name = rest.substr(0, rest.find('/'));
            rest = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
            TiXmlElement* child = at->FirstChildElement("node");
            // A node without a name is compared as an empty string, because building a string from
            // a null pointer is undefined. The first document has such a node. Among siblings of
            // one name, the first is taken.
            while (child && name != (child->Attribute("name") ? child->Attribute("name") : ""))
                child = child->NextSiblingElement("node");
            at = child;
        }
        return at;
    }
    // Reads an attribute of the first child element with the given tag. A null element, a missing
    // child and a missing attribute all give "(none)", so a test can expect absence with the same
    // comparison it uses for values.
    static std::string attribute(TiXmlElement* element, const char* child, const char* name)
    {
        TiXmlElement* c = element ? element->FirstChildElement(child) : nullptr;
        const char* value = c ? c->Attribute(name) : nullptr;
        return value ? value : "(none)";
    }
    static std::string readFile(const std::string& path)
    {
        // Binary mode keeps the line ends as they are in the file. If the file cannot be opened,
        // the result is an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Owns the elements that savedNode returns, so they must not be deleted or kept beyond the
    // next different text.
    TiXmlDocument doc_;
    // The text doc_ was last parsed from; the two change together in savedNode.
    std::string parsed_;
};

// Each document goes through two round trips. The first must match the source as a tree, since the
// layout of a foreign file may differ; the second must match the first character for character,
// since both texts come from the saver.
TEST_F(SceneRoundTripTest, FilesOfOtherToolsComeBackAsTheyWere)
{
    int n = 0;
    for (const auto& [style, text] : OTHER_TOOLS) {
        Ogre::SceneManager* scene = loadInto("style" + std::to_string(n++), text);
        // The counts show that objects were really built. Without them, a loader that built
        // nothing and a saver that copied the source would pass the comparison too.
        EXPECT_GT(scene->getMovableObjects("Entity").size(), 1u) << style;
        EXPECT_GE(scene->getMovableObjects("Light").size(), 1u) << style;
        const std::string first = save(scene);
        EXPECT_EQ(difference(text, first), "") << style << "\n" << first;
        // And the saved file is a file of the same kind: loaded and saved, it is the same again.
        Ogre::SceneManager* again = loadInto("again" + std::to_string(n), first);
        // n was already incremented when the first manager was named, so style0 is paired with
        // again1. The prefixes keep the names of the two living managers apart.
        EXPECT_EQ(save(again), first) << style;
        EXPECT_EQ(again->getMovableObjects("Entity").size(), scene->getMovableObjects("Entity").size()) << style;
        root_->destroySceneManager(again);
        root_->destroySceneManager(scene);
    }

    // The project's own world, saved as loaded, is the file itself.
    const std::string seed = readFile(MEDIA_SOURCE_DIR "/seed/scene.xml");
    Ogre::SceneManager* world = loadInto("world", seed);
    // Any node that the load adds to the world, or any value it rewrites, shows up here with its
    // path.
    EXPECT_EQ(difference(seed, save(world)), "");
    root_->destroySceneManager(world);
}

// Moves, turns and scales, light and shadow settings, the ambient colour, deleted and inserted
// groups are written; every value nobody changed keeps its text.
TEST_F(SceneRoundTripTest, WhatTheEditorChangesIsWritten)
{
    // The first document suits this test because it mixes texts a plain number formatter would not
    // produce, such as "32.50" and "0.0", with an axis and angle rotation and a node that has no
    // scale.
    loadScene(OTHER_TOOLS[0][1]);
    Ogre::SceneNode* village = node("Village");
    Ogre::SceneNode* lamp = node("Village_Lamp");
    ASSERT_NE(village, nullptr);
    ASSERT_NE(lamp, nullptr);

    // The state before is taken first, because the edit is built after the node has changed and is
    // handed the old state to return to on undo.
    const auto before = NodeTransformEdit::Transform::of(village);
    // Of the three axes x alone changes, from 250 to 260. The y value 32.5 equals the file's
    // "32.50" as a number, which is what the check on the kept text depends on.
    village->setPosition(260, 32.5f, 450);
    village->setOrientation(Quaternion(Ogre::Degree(30), Vector3::UNIT_Y));
    NodeTransformEdit move("move", village, before);
    const auto lampBefore = NodeTransformEdit::Transform::of(lamp);
    lamp->setScale(2, 2, 2);
    NodeTransformEdit grow("scale", lamp, lampBefore);

    Ogre::Light* light = scene_->getLight("Village_Lamp_Light");
    // Range and linear change, 700 to 1500 and 0.002 to 0.003, while constant and quadratic are
    // set to the values they had. The checks below can thus tell changed parts of one element from
    // unchanged ones.
    const LightEdit::State lightBefore = LightEdit::State::of(light);
    light->setDiffuseColour(0.5f, 0.5f, 0.5f);
    light->setAttenuation(1500, 1, 0.003f, 0.00001f);
    light->setCastShadows(true);
    LightEdit relight("light", light, lightBefore);
    // The type changes after the edit was built, and the end of the test sets it back by hand
    // after undoing that edit.
    light->setType(Ogre::Light::LT_SPOTLIGHT);

    Ogre::Entity* house = scene_->getEntity("Village_House");
    // This edit works the other way round from the transform edits: it is built before the change
    // and told by finish() when the change is done.
    ShadowsEdit shadows("shadows", {house});
    house->setCastShadows(false);
    shadows.finish();

    const Ogre::ColourValue ambientBefore = scene_->getAmbientLight();
    scene_->setAmbientLight(Ogre::ColourValue(0.4f, 0.3f, 0.2f));
    AmbientEdit ambient(scene_, ambientBefore);

    // The returned edit is owned here and has to live until its undo at the end, which brings
    // Spinner back.
    std::unique_ptr<GroupPresenceEdit> removed(GroupPresenceEdit::remove("delete", node("Spinner")));
    // The template is copied into the test's folder first, because the loader finds it by name
    // through the "General" group.
    write("House.oxml", readFile(MEDIA_SOURCE_DIR "/objects/House.oxml"));
    loader_.parseDotNode("House.oxml", "General", scene_, Vector3(100.5f, 0, 200.7f), nullptr, "");

    const std::string text = saved();
    // This and the later lookups all pass the same text, so v, l and the inserted node stay valid
    // side by side.
    TiXmlElement* v = savedNode(text, "Village");
    ASSERT_NE(v, nullptr) << text;
    EXPECT_EQ(attribute(v, "position", "x"), "260");
    EXPECT_EQ(attribute(v, "position", "y"), "32.50") << "an axis nobody moved keeps its text";
    EXPECT_EQ(attribute(v, "rotation", "axisY"), "(none)") << "a changed rotation is written as a quaternion";
    EXPECT_EQ(attribute(v, "scale", "x"), "1");
    // No edit touches this attribute and the engine has no setting for it, so it can come just
    // from the document that was loaded.
    EXPECT_EQ(std::string(v->Attribute("custom")), "kept");
    TiXmlElement* l = savedNode(text, "Village/Village_Lamp");
    EXPECT_EQ(attribute(l, "scale", "y"), "2") << "a scale the file lacked is added";
    EXPECT_EQ(attribute(l, "position", "y"), "0.0");
    TiXmlElement* savedLight = l->FirstChildElement("light");
    ASSERT_NE(savedLight, nullptr);
    EXPECT_STREQ(savedLight->Attribute("type"), "spot");
    EXPECT_STREQ(savedLight->Attribute("castShadows"), "true") << "in the file's own way of writing truth";
    EXPECT_STREQ(savedLight->Attribute("powerScale"), "1.5");
    EXPECT_EQ(attribute(savedLight, "colourDiffuse", "g"), "0.5");
    EXPECT_EQ(attribute(savedLight, "colourSpecular", "g"), "0.25");
    EXPECT_EQ(attribute(savedLight, "lightAttenuation", "range"), "1500");
    // A changed value is written anew, here with nine decimals, while the quadratic term beside it
    // keeps the short text of the file because its value is the same.
    EXPECT_EQ(attribute(savedLight, "lightAttenuation", "linear"), "0.003000000");
    EXPECT_EQ(attribute(savedLight, "lightAttenuation", "quadratic"), "0.00001");
    // The first entity of Village is Village_House, as in the source; the crate comes after it.
    TiXmlElement* savedHouse = v->FirstChildElement("entity");
    EXPECT_STREQ(savedHouse->Attribute("castShadows"), "false");
    EXPECT_STREQ(savedHouse->Attribute("static"), "true");
    EXPECT_EQ(savedNode(text, "Spinner"), nullptr) << "a deleted group is not saved";
    TiXmlElement* inserted = savedNode(text, "House");
    ASSERT_NE(inserted, nullptr) << "an inserted group is saved";
    // The template was inserted at x 100.5, and the saved position is 100.
    EXPECT_EQ(attribute(inserted, "position", "x"), "100");
    EXPECT_EQ(inserted, inserted->Parent()->LastChild()) << "inserted groups follow the file's nodes";
    // The entity sits one level down: the lookup goes to the first node inside House and reads its
    // entity.
    EXPECT_EQ(attribute(inserted->FirstChildElement("node"), "entity", "meshFile"), "crate.mesh");

    // The file reads back as the scene was.
    Ogre::SceneManager* fresh = loadInto("fresh", text);
    // The reloaded scene lives in its own manager, so Village is looked for directly among the
    // children of that manager's root. The cast holds because the children of a scene node are
    // scene nodes.
    Ogre::SceneNode* again = nullptr;
    for (Ogre::Node* child : fresh->getRootSceneNode()->getChildren())
        if (child->getName() == "Village")
            again = static_cast<Ogre::SceneNode*>(child);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPosition(), Vector3(260, 32.5f, 450));
    // The rotation has passed through decimal text, so a small angle is allowed instead of exact
    // equality.
    EXPECT_TRUE(again->getOrientation().equals(village->getOrientation(), Ogre::Degree(0.01f)));
    Ogre::Light* light2 = fresh->getLight("Village_Lamp_Light");
    EXPECT_EQ(light2->getType(), Ogre::Light::LT_SPOTLIGHT);
    EXPECT_EQ(light2->getDiffuseColour(), Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(light2->getAttenuationRange(), 1500);
    EXPECT_FLOAT_EQ(light2->getAttenuationLinear(), 0.003f);
    EXPECT_TRUE(light2->getCastShadows());
    EXPECT_FALSE(fresh->getEntity("Village_House")->getCastShadows());
    EXPECT_EQ(fresh->getAmbientLight(), Ogre::ColourValue(0.4f, 0.3f, 0.2f));
    EXPECT_TRUE(fresh->hasEntity("House_Building"));
    // The seven are Village, Village_Lamp, Village_Lamp_Top, Spinner, Looker, Follower and the
    // node without a name. Less Spinner that is 6, and House with its inner node makes 8.
    EXPECT_EQ(loader_.lastReport().nodesLoaded, 8) << "the file's 7 nodes, less the deleted one, and the inserted 2";

    // Undone, the edits leave the file as it was loaded, but for the inserted group.
    move.undo();
    grow.undo();
    relight.undo();
    // LightEdit was built while the light was still a point light, so this line restores the type
    // the document had.
    light->setType(Ogre::Light::LT_POINT);
    shadows.undo();
    ambient.undo();
    // Spinner has to return to its old place among the nodes, not just to the scene, since the
    // comparison below goes by the order of children.
    removed->undo();
    // The inserted group has no edit object here that could undo it, so it is destroyed directly.
    GroupPresenceEdit::destroyGroup(node("House"));
    EXPECT_EQ(difference(OTHER_TOOLS[0][1], saved()), "");
    root_->destroySceneManager(fresh);
}

// A wandering figure's node is saved where the scene put it, not where its walk has taken it
// (which shifted the world at every save); moving it by an edit moves its home.
TEST_F(SceneRoundTripTest, WanderersAreSavedAtTheirHome)
{
    loadScene(R"(<scene><nodes>
        <node name="Wanderer" joint="true">
            <position x="250" y="32.5" z="450" />
            <rotation qx="0" qy="0.707107" qz="0" qw="0.707107" />
            <entity name="Wanderer_Ninja" meshFile="ninja.mesh" queryflag="1" lod="true" />
        </node>
    </nodes></scene>)");
    Ogre::SceneNode* wanderer = node("Wanderer");
    Ogre::Npc* npc = Ogre::ListenerEntity::npcOf(scene_->getEntity("Wanderer_Ninja"));
    ASSERT_NE(npc, nullptr);
    // Ground to walk on (a figure takes no step where there is none).
    Ogre::MeshManager::getSingleton().createPlane("WanderGround", "General", Ogre::Plane(Vector3::UNIT_Y, 0), 4000, 4000,
                                                  8, 8, true, 1, 1, 1, Vector3::UNIT_Z);
    // The ground gets the query flag for ground and lies at 32.5, the height of the figure. It
    // reaches 2000 units from the origin each way, which covers all the walk targets below.
    Ogre::Entity* ground = scene_->createEntity("WanderGroundEntity", "WanderGround");
    ground->setQueryFlags(Ogre::Flags::GROUND_OBJ);
    scene_->getRootSceneNode()->createChildSceneNode(Vector3(0, 32.5f, 0))->attachObject(ground);
    refresh();
    // Sends the figure towards a target and advances it five steps of 0.1, refreshing the scene
    // after each so that the next step starts from current transforms. It need not arrive; it has
    // to leave its place.
    auto walk = [&](const Vector3& target) {
        npc->moveToPoint(target);
        for (int i = 0; i < 5; ++i) {
            npc->movePlayer(0.1f);
            refresh();
        }
    };
    walk(Vector3(180, 0, 570));
    // These two checks give the test its meaning: if the figure had stayed in place or kept its
    // direction, saving the current transform would look the same as saving the home.
    ASSERT_GT(wanderer->getPosition().distance(Vector3(250, 32.5f, 450)), 10) << "the figure did not walk";
    ASSERT_FALSE(wanderer->getOrientation().equals(wanderer->getInitialOrientation(), Ogre::Degree(1)));

    // A null qy means the rotation is not checked in that case.
    struct Expected { const char* when; const char* x; const char* y; const char* z; const char* qy; };
    // Saves anew for each case, so it sees the scene as it is after the latest walk. A failed
    // ASSERT leaves the lambda alone, and the test goes on to the next case.
    auto check = [&](const Expected& e) {
        const std::string text = saved();
        TiXmlElement* w = savedNode(text, "Wanderer");
        ASSERT_NE(w, nullptr) << e.when;
        EXPECT_EQ(attribute(w, "position", "x"), e.x) << e.when;
        EXPECT_EQ(attribute(w, "position", "y"), e.y) << e.when;
        EXPECT_EQ(attribute(w, "position", "z"), e.z) << e.when;
        // The guard is needed because comparing a string with a null pointer is undefined.
        if (e.qy) {
            EXPECT_EQ(attribute(w, "rotation", "qy"), e.qy) << e.when;
        }
    };
    check({"walking", "250", "32.5", "450", "0.707107"});

    // The edit starts from where the user placed the figure, not from where it walked to.
    const auto placed = NodeTransformEdit::Transform::placed(wanderer);
    // The node itself is elsewhere by now, as the walk above was checked to have moved it. An edit
    // starting from the walked position would make undo return the figure to a chance point of its
    // walk.
    EXPECT_EQ(placed.position, Vector3(250, 32.5f, 450));
    // The node is moved first and the edit built from the placed state afterwards, which makes
    // 300, 40, 500 the new home. The walk that follows must not shift it again.
    wanderer->setPosition(300, 40, 500);
    NodeTransformEdit move("move", wanderer, placed);
    walk(Vector3(400, 0, 300));
    check({"moved by the user, walking again", "300", "40", "500", nullptr});
    move.undo();
    check({"undone: home where the scene placed it", "250", "32.5", "450", nullptr});
    move.redo();
    // Walking after the redo shows that the home set by it holds, not just the position of the
    // node at that moment.
    walk(Vector3(0, 0, 0));
    check({"redone", "300", "40", "500", nullptr});
}

// Entities whose mesh is not at hand, nodes nested beyond the loader's depth and lights it could
// not make are not built, but the save writes them back in their place as they were; deleting
// their group deletes them with it.
TEST_F(SceneRoundTripTest, WhatCouldNotBeBuiltIsWrittenBackInItsNode)
{
    // Builds 70 nodes, each inside the one before. They are placed inside Foreign, so Deep1 is the
    // second level of the scene and Deep63 the 64th, the last one built.
    std::string deep, closing;
    for (int level = 1; level <= 70; ++level) {
        deep += "<node name=\"Deep" + std::to_string(level) + "\"><position x=\"1\" y=\"0\" z=\"0\" />";
        closing += "</node>";
    }
    const std::string text = R"(<scene formatVersion="1.0"><nodes>
        <node name="Foreign" joint="true">
            <position x="1" y="2" z="3" />
            <entity name="Here" meshFile="crate.mesh" />
            <entity name="Gone" meshFile="not-in-this-project.mesh" materialName="Their/Material" castShadows="false">
                <subentities><subentity index="0" materialName="Their/Sub" /></subentities>
            </entity>
            <entity name="Unpainted" meshFile="rock.mesh" materialName="Not/Here" />
            <light name="Lamp"><colourDiffuse r="1" g="0" b="0" /></light>
            <node name="Foreign_Inner"><entity name="AlsoGone" meshFile="missing-too.mesh" /></node>
            )" + deep + closing + R"(
            <entity name="Last" meshFile="crate.mesh" />
        </node>
        <node name="Other"><entity name="Other_Crate" meshFile="crate.mesh" /></node>
    </nodes></scene>)";
    // The light's name, and every name the loader could give it instead, are taken.
    scene_->createLight("Lamp");
    // The substitute names end in the engine timer's milliseconds. Taking the next 10000 values
    // blocks them for ten seconds from this reading, and the load below has to reach the light
    // within that time.
    const unsigned long now = Ogre::Root::getSingleton().getTimer()->getMilliseconds();
    for (unsigned long ms = now; ms < now + 10000; ++ms)
        scene_->createLight("Lamp" + Ogre::StringConverter::toString(ms));
    loadScene(text);

    EXPECT_FALSE(scene_->hasEntity("Gone"));
    EXPECT_FALSE(scene_->hasEntity("AlsoGone"));
    EXPECT_EQ(node("Deep64"), nullptr);
    ASSERT_NE(node("Deep63"), nullptr);
    // An entity without its material is built, drawn in the engine's default material.
    ASSERT_TRUE(scene_->hasEntity("Unpainted"));
    // The document names a material that is not there, yet the comparison further down expects
    // that name in the saved text and not BaseWhite.
    EXPECT_EQ(scene_->getEntity("Unpainted")->getSubEntity(0)->getMaterialName(), "BaseWhite");
    const Ogre::LoadReport& report = loader_.lastReport();
    // The two are Gone and AlsoGone. Unpainted lacks just its material, so it is built and not
    // counted.
    EXPECT_EQ(report.entitiesSkipped, 2);
    EXPECT_EQ(report.lightsSkipped, 1);
    EXPECT_EQ(report.nodesSkipped, 7) << "Deep64 to Deep70";
    // Foreign and Other are the 2, Deep1 to Deep63 the 63, and Foreign_Inner the 1.
    EXPECT_EQ(report.nodesLoaded, 2 + 63 + 1);
    EXPECT_FALSE(report.readWhole());

    // The comparison follows the order of children, so Gone has to come back between Here and
    // Unpainted, and the levels from Deep64 on inside Deep63.
    EXPECT_EQ(difference(text, saved()), "");

    std::unique_ptr<GroupPresenceEdit> removed(GroupPresenceEdit::remove("delete", node("Foreign")));
    const std::string without = saved();
    // A plain text search also catches longer names. "Lamp" would match the thousands of lights
    // made above as well, so this shows too that lights the document never had are not saved.
    for (const char* gone : {"Foreign", "Gone", "AlsoGone", "Deep70", "Lamp", "Their/Material"})
        EXPECT_EQ(without.find(gone), std::string::npos) << gone << " in\n" << without;
    // Guards against an empty or broken save, which would pass all the searches above.
    EXPECT_NE(without.find("Other_Crate"), std::string::npos);
    // Undo must bring back the unbuilt parts along with the nodes, each in its old place.
    removed->undo();
    EXPECT_EQ(difference(text, saved()), "");
}

} // namespace
