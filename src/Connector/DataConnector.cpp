#include "DataConnector.h"

#include "MyMovableObject.h"

#include <OgreSceneManager.h>

// Listens to the scene manager of the selection and clears the selection when that manager is
// destroyed (with the editor's Root, or on its own).
class DataConnector::SelectionScene : public Ogre::SceneManager::Listener {
public:
    explicit SelectionScene(DataConnector& record) : mRecord(record) {}
    ~SelectionScene() override { watch(nullptr); }

    void watch(Ogre::SceneManager* scene)
    {
        if (scene == mScene)
            return;
        if (mScene)
            mScene->removeListener(this);
        mScene = scene;
        if (mScene)
            mScene->addListener(this);
    }

    void sceneManagerDestroyed(Ogre::SceneManager* source) override
    {
        if (source != mScene)
            return;
        // The dying manager is walking its listener list: forget it without removing this.
        mScene = nullptr;
        mRecord.mov = nullptr;
    }

private:
    DataConnector& mRecord;
    Ogre::SceneManager* mScene = nullptr;
};

DataConnector::DataConnector()
    : mov(nullptr), freeMode(0), painSize(0), painHeight(0), mSceneMgr(nullptr),
      scLoader(nullptr), scSaver(nullptr), mouseHitPos(Ogre::Vector3::ZERO),
      mCamera(nullptr), ground(nullptr), history(nullptr), obstacles(nullptr), follower(nullptr),
      selectionScene(std::make_unique<SelectionScene>(*this))
{
}

DataConnector::~DataConnector() = default;

void DataConnector::setMov(Ogre::MyMovableObject* m)
{
    mov = m;
    selectionScene->watch(m ? m->_getManager() : nullptr);
}

void DataConnector::setMovNull() { setMov(nullptr); }

Ogre::MyMovableObject* DataConnector::getMov() { return mov; }

void DataConnector::reset()
{
    setMovNull();
    freeMode = 0;
    painSize = 0;
    painHeight = 0;
    mSceneMgr = nullptr;
    scLoader = nullptr;
    scSaver = nullptr;
    mouseHitPos = Ogre::Vector3::ZERO;
    mCamera = nullptr;
    ground = nullptr;
    history = nullptr;
    obstacles = nullptr;
    follower = nullptr;
}
