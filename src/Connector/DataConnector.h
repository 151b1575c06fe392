#pragma once

#include <OgreVector.h>
#include <cstdint>
#include <memory>

namespace Ogre {
class SceneManager;
class Camera;
class MyMovableObject;
class Stronicowanie;
class DotSceneLoader;
class DotSceneSaver;
}
class EditHistory;
class GroundFollower;
class InstanceObstacles;

// The one record through which the editor's parts find one another. It owns nothing it
// points to and lives until the process ends.
class DataConnector {
public:
    DataConnector();
    ~DataConnector();
    DataConnector(const DataConnector&) = delete;
    DataConnector& operator=(const DataConnector&) = delete;

    // The selection is forgotten when the scene manager it was made in is destroyed, so that it
    // never points into a scene that has gone.
    void setMov(Ogre::MyMovableObject* m);
    void setMovNull();
    Ogre::MyMovableObject* getMov();
    // Back to the state of a new record, for a process that starts the editor more than once.
    void reset();

    Ogre::MyMovableObject* mov;
    // 0 none yet, 1 walk, 2 texture painting, 3 height editing, 4 object editing
    std::uint32_t freeMode;
    std::uint32_t painSize;
    std::int32_t painHeight;
    Ogre::SceneManager* mSceneMgr;
    Ogre::DotSceneLoader* scLoader;
    Ogre::DotSceneSaver* scSaver;
    // Screen position (x, y pixels, z wheel) of the last object-mode release: the drag reference.
    Ogre::Vector3 mouseHitPos;
    Ogre::Camera* mCamera;
    Ogre::Stronicowanie* ground;
    // Undo and redo of the user's edits; made at start-up.
    EditHistory* history;
    // The scattered instances the walking figures meet besides entities (trees, rocks); null: none.
    const InstanceObstacles* obstacles;
    // Keeps the objects standing on the ground on it when it changes; made with the scene.
    GroundFollower* follower;

private:
    class SelectionScene;
    std::unique_ptr<SelectionScene> selectionScene;
};
