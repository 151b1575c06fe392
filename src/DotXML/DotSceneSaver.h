#pragma once

#include <OgreString.h>

class TiXmlElement;

namespace Ogre {

class Entity;
class KeptElement;
class Light;
class MovableObject;
class SceneManager;
class SceneNode;

// Writes the editable part of the scene (every node tree under the root node except the
// terrain's "Kafle" and the engine's own "Ogre/" nodes), the ambient colour and what the scene
// file held as a dotScene file that DotSceneLoader reads back.
//
// An object the loader built is written from the element it was built from (KeptElement): its
// attributes and children as the file had them, rewritten only where the engine's value now
// differs from what the text reads as, and its nodes, entities and lights from the scene (those
// deleted are left out, those inserted added). What the loader could not build is written back
// as it was. Objects made in code are written from the engine alone. A wandering figure's node
// is written at its home (its initial state), not where the walk has taken it.
class DotSceneSaver {
public:
    explicit DotSceneSaver(SceneManager* smg);
    virtual ~DotSceneSaver();

    // Replaces "Media/scene.xml" (relative to the working folder) without ever leaving a torn
    // file; raises std::runtime_error "<path>: <reason>" when it cannot, the old file untouched.
    // The no-argument save keeps the file it replaces as "scene.xml.bak".
    void saveSceneToXML();
    void saveSceneToXML(const String& path);
    // The document the save writes.
    String sceneToXML();

    // Writers for a scene without a kept "scene" element: its ambient colour, and the nodes below
    // `ok` and the entities and lights on it.
    void getEnvironment(TiXmlElement* elm);
    void getNodes(SceneNode* ok, int lvl, TiXmlElement* elm);
    void getMovableObjects(SceneNode* ok, int lvl, TiXmlElement* elm);

    SceneManager* mSceneMgr;

private:
    TiXmlElement* sceneElement(const KeptElement& kept);
    // A node's element; the scene's root node is the "nodes" element.
    TiXmlElement* nodeElement(SceneNode* node);
    TiXmlElement* keptNodeElement(SceneNode* node, const KeptElement& kept, bool root);
    // Null for objects other than entities and lights (not saved).
    TiXmlElement* objectElement(MovableObject* object);
    TiXmlElement* keptEntityElement(Entity* entity, const KeptElement& kept);
    TiXmlElement* keptLightElement(Light* light, const KeptElement& kept);
};

} // namespace Ogre
