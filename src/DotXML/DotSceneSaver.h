#pragma once

#include <OgreString.h>

class TiXmlElement;

namespace Ogre {

class SceneManager;
class SceneNode;

// Writes the editable part of the scene (every node tree under the root node except the
// terrain's "Kafle" and the engine's own "Ogre/" nodes), the ambient colour and the settings
// kept from the scene file as a dotScene file that DotSceneLoader reads back.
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

    // Settings the editor never changes (fog, sky, background, clipping, and the light and camera
    // that hang on no node) are written back as the scene file had them rather than rebuilt from
    // the engine, which cannot give all of them back. The loader hands over the file's root
    // element; the copies live in the user bindings of the scene's root node.
    static void keepUnedited(SceneManager* sceneMgr, const TiXmlElement* sceneRoot);

    void getEnvironment(TiXmlElement* elm);
    void getNodes(SceneNode* ok, int lvl, TiXmlElement* elm);
    void getMovableObjects(SceneNode* ok, int lvl, TiXmlElement* elm);

    SceneManager* mSceneMgr;
};

} // namespace Ogre
