#pragma once

#include "LoadReport.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreString.h>
#include <OgreVector.h>

#include <list>
#include <memory>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace Ogre {

class Entity;
class KeptElement;
class SceneManager;
class SceneNode;
class Light;

// One node property record: node, property, value and type names.
class nodeProperty {
public:
    nodeProperty(const String& node, const String& propertyName, const String& value, const String& type);

    String nodeName;
    String propertyNm;
    String valueName;
    String typeName;
};

// Builds engine objects from dotScene documents: a scene file ("scene" root) into a scene
// manager, or an object template ("node" root) at a given point. Nodes are MySceneNodes hung
// into the tree with addChild (not entered in the manager's registry of named nodes).
//
// Nothing in a document ends a load with an exception: every object that cannot be built is
// logged and skipped, and the rest of the document is still loaded. A document that is not
// well-formed XML is loaded as far as its text goes. Each object built keeps the element it
// came from (KeptElement), and so does the scene's root node for the file's "scene" element:
// DotSceneSaver writes back from them what the editor does not change, the skipped objects too.
class DotSceneLoader {
public:
    DotSceneLoader();
    virtual ~DotSceneLoader();

    // Loads a scene file found by its base name in groupName (or any other group) under
    // pAttachNode (the root node when null); every node name gets sPrependNode in front.
    void parseDotScene(const String& SceneName, const String& groupName, SceneManager* yourSceneMgr,
                       SceneNode* pAttachNode = nullptr, const String& sPrependNode = "");
    // The same for a scene file read from the disk at `path` (a recovered autosave) instead of
    // the resource system; meshes and materials still come from `groupName`.
    void parseDotSceneFile(const String& path, const String& groupName, SceneManager* yourSceneMgr,
                           SceneNode* pAttachNode = nullptr, const String& sPrependNode = "");
    // What the last parseDotScene or parseDotSceneFile read and could not read.
    const LoadReport& lastReport() const;
    // The last scene file was there but could not be read whole (see LoadReport::readInPart).
    bool fileReadInPart() const;

    // Inserts an object template under the root node, its position moved by pos and cut to
    // whole numbers.
    void parseDotNode(const String& SceneName, const String& groupName, SceneManager* yourSceneMgr, Vector3 pos,
                      SceneNode* pAttachNode = nullptr, const String& sPrependNode = "");

    String getProperty(const String& ndNm, const String& prop);
    // Names of every node below ok, depth first, parents before their children.
    std::list<String> getAllNodes(SceneNode* ok);
    void getAllNodes(SceneNode* ok, std::list<String>& names);
    // Names of every light of the last load's scene manager.
    std::list<String> getAllLights();
    bool nameExists(const std::list<String>& list, const String& name);

    std::vector<nodeProperty> nodeProperties;
    std::vector<String> staticObjects;
    std::vector<String> dynamicObjects;

    // Attribute readers: the attribute's text, or the default when it is absent. Reals are
    // read as the longest decimal number at the start of the text (0 when there is none or it
    // is not finite); bools are true only for "true" and "1".
    static String getAttrib(TiXmlElement* XMLNode, const String& parameter, const String& defaultValue = "");
    static Real getAttribReal(TiXmlElement* XMLNode, const String& parameter, Real defaultValue = 0);
    static unsigned int getAttribUint(TiXmlElement* XMLNode, const String& parameter, unsigned int defaultValue = 0);
    static bool getAttribBool(TiXmlElement* XMLNode, const String& parameter, bool defaultValue = false);
    // Compound values; a missing component reads as 0 ("a" of a colour as 1). Rotations come
    // back unit length; one whose components are all (nearly) 0 reads as no rotation.
    static Vector3 parseVector3(TiXmlElement* XMLNode);
    static Quaternion parseQuaternion(TiXmlElement* XMLNode);
    static ColourValue parseColour(TiXmlElement* XMLNode);
    // Reads a real the way the scene format does (see getAttribReal).
    static Real parseReal(const char* text);

protected:
    // Reads the base name of SceneName from m_sGroupName into text; false (logged) when it
    // cannot be read.
    bool readResource(const String& SceneName, String& text);
    // The same and parsed into doc; false (logged) when it cannot be read or parsed.
    bool openDocument(const String& SceneName, ::TiXmlDocument& doc);
    // Parses a scene file's text, as far as it is well-formed, and loads it (the common part of
    // parseDotScene and parseDotSceneFile).
    void parseSceneText(const String& text, const String& groupName, SceneManager* yourSceneMgr,
                        SceneNode* pAttachNode, const String& sPrependNode);
    void parseSceneDocument(::TiXmlDocument& doc, const String& groupName, SceneManager* yourSceneMgr,
                            SceneNode* pAttachNode, const String& sPrependNode);

    void processScene(TiXmlElement* XMLRoot);
    void processNodes(TiXmlElement* XMLNode);
    void processExternals(TiXmlElement* XMLNode);
    void processEnvironment(TiXmlElement* XMLNode);
    void processTerrain(TiXmlElement* XMLNode);
    void processUserDataReference(TiXmlElement* XMLNode, SceneNode* pParent = nullptr);
    void processUserDataReference(TiXmlElement* XMLNode, Entity* pEntity);
    void processOctree(TiXmlElement* XMLNode);
    // The objects made from an element (null when it could not be made, logged); `kept` is the
    // record of the element they stand in, whose slot they fill (null when none).
    Light* processLight(TiXmlElement* XMLNode, SceneNode* pParent, const std::shared_ptr<KeptElement>& kept);
    void processCamera(TiXmlElement* XMLNode, SceneNode* pParent = nullptr);

    SceneNode* processNode(TiXmlElement* XMLNode, SceneNode* pParent, const std::shared_ptr<KeptElement>& kept);
    void processLookTarget(TiXmlElement* XMLNode, SceneNode* pParent);
    void processTrackTarget(TiXmlElement* XMLNode, SceneNode* pParent);
    Entity* processEntity(TiXmlElement* XMLNode, SceneNode* pParent, const std::shared_ptr<KeptElement>& kept);
    void processSubentity(TiXmlElement* XMLNode, Entity* pEntity);
    void processParticleSystem(TiXmlElement* XMLNode, SceneNode* pParent);
    void processBillboardSet(TiXmlElement* XMLNode, SceneNode* pParent);
    void processPlane(TiXmlElement* XMLNode, SceneNode* pParent);

    void processFog(TiXmlElement* XMLNode);
    void processSkyBox(TiXmlElement* XMLNode);
    void processSkyDome(TiXmlElement* XMLNode);
    void processSkyPlane(TiXmlElement* XMLNode);
    void processClipping(TiXmlElement* XMLNode);

    void processLightRange(TiXmlElement* XMLNode, Light* pLight);
    void processLightAttenuation(TiXmlElement* XMLNode, Light* pLight);

    SceneManager* mSceneMgr;
    SceneNode* mAttachNode;
    String m_sGroupName;
    String m_sPrependNode;
    // Nesting depth of the node being built; deeper nodes than the limit are skipped.
    int mDepth;
    // The report of the last scene load, and the one a load in progress counts into (a scratch
    // one while inserting a template).
    LoadReport mReport;
    LoadReport* mCounts;
    // The record of the "scene" element being loaded.
    std::shared_ptr<KeptElement> mScene;
};

} // namespace Ogre
