#pragma once

#include <OgreQuaternion.h>
#include <OgreString.h>
#include <OgreVector.h>

#include <memory>
#include <unordered_map>
#include <vector>

class TiXmlElement;
class TiXmlNode;

namespace Ogre {

class MovableObject;
class Node;
class SceneNode;

// The element of a scene file that a node, entity or light was built from (or the file's
// "scene" element), kept by the loader so that a save writes back what the editor does not
// change. It holds the element's tag and attributes and its children in document order; a
// child that became an object of its own is a slot, filled at save time from the scene.
class KeptElement {
public:
    // The record of `source`, which fills slot `slot` of `parent` (null and -1 when it fills none).
    KeptElement(const TiXmlElement& source, std::shared_ptr<const KeptElement> parent, int slot);
    ~KeptElement();
    KeptElement(const KeptElement&) = delete;
    KeptElement& operator=(const KeptElement&) = delete;

    // While loading: the slot a child of the source element would take.
    int slotOf(const TiXmlNode* child);
    // While loading: the child became an object of its own.
    void markBuilt(const TiXmlNode* child);
    // Ends the load of the element: every child not marked built is copied. The source element
    // is not used after this.
    void finish();

    // The element's name and attributes, without children.
    const TiXmlElement& tag() const { return *mTag; }
    // The children in order; a null entry is the slot of a child that was built.
    const std::vector<std::unique_ptr<TiXmlNode>>& parts() const { return mParts; }
    // The record whose slot this one fills, and which slot (null and -1 when none).
    const KeptElement* parent() const { return mParent.get(); }
    int slot() const { return mSlot; }

    // The name the object got from the loader.
    String loadedName;
    // A node's transform when its load ended.
    bool hasLoadedTransform = false;
    Vector3 loadedPosition = Vector3::ZERO;
    Quaternion loadedOrientation = Quaternion::IDENTITY;
    Vector3 loadedScale = Vector3::UNIT_SCALE;
    // Of the scene's record: what stands before and after the "scene" element in the document.
    std::vector<std::unique_ptr<TiXmlNode>> before;
    std::vector<std::unique_ptr<TiXmlNode>> after;

    // The records live in the objects' user bindings and go with them.
    static void keep(Node* node, std::shared_ptr<const KeptElement> kept);
    static void keep(MovableObject* object, std::shared_ptr<const KeptElement> kept);
    static std::shared_ptr<const KeptElement> of(const Node* node);
    static std::shared_ptr<const KeptElement> of(const MovableObject* object);
    // The record of the scene file's "scene" element, kept on the scene's root node.
    static void keepScene(SceneNode* root, std::shared_ptr<const KeptElement> kept);
    static std::shared_ptr<const KeptElement> sceneOf(const SceneNode* root);

private:
    std::unique_ptr<TiXmlElement> mTag;
    std::vector<std::unique_ptr<TiXmlNode>> mParts;
    std::shared_ptr<const KeptElement> mParent;
    int mSlot;

    // Only while loading.
    const TiXmlElement* mSource;
    std::unordered_map<const TiXmlNode*, int> mIndex;
    std::vector<bool> mBuilt;
};

} // namespace Ogre
