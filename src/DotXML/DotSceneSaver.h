#pragma once

#include <OgreString.h>

class TiXmlElement;

namespace Ogre {

class SceneManager;
class SceneNode;

// Writes the editable part of the scene (every node tree under the root node except the
// terrain's "Kafle") and the ambient colour as a dotScene file that DotSceneLoader reads back.
class DotSceneSaver {
public:
    explicit DotSceneSaver(SceneManager* smg);
    virtual ~DotSceneSaver();

    // Replaces "Media/scene.xml" (relative to the working folder) without ever leaving a torn
    // file; raises std::runtime_error "<path>: <reason>" when it cannot, the old file untouched.
    void saveSceneToXML();
    void saveSceneToXML(const String& path);
    // The document the save writes.
    String sceneToXML();

    void getEnvironment(TiXmlElement* elm);
    void getNodes(SceneNode* ok, int lvl, TiXmlElement* elm);
    void getMovableObjects(SceneNode* ok, int lvl, TiXmlElement* elm);

    SceneManager* mSceneMgr;
};

} // namespace Ogre
