/*
 * Records what a scene file's element held, so that a save can write back the parts no scene
 * object stands for. A record is filled in a fixed order: the constructor copies name and
 * attributes, markBuilt() notes the children that became objects, and finish() clones the others.
 * Until finish(), the record points into the source document, which must stay alive that long;
 * afterwards its parts are its own copies. keep() and of() pass records through Ogre's user
 * bindings.
 */
#include "KeptElement.h"

#include <OgreMovableObject.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>

namespace Ogre {

namespace {

// Two keys let the root node carry a record of its own and the scene's without one replacing the
// other.
const char* const KEPT_KEY = "DotScene/kept";
const char* const SCENE_KEY = "DotScene/scene";

std::shared_ptr<const KeptElement> recordIn(const UserObjectBindings& bindings, const char* key)
{
    const Any& any = bindings.getUserAny(key);
    if (any.isEmpty())
        return nullptr;
    // The cast needs the exact type that was stored, so the setters take this same shared_ptr
    // type.
    return any_cast<std::shared_ptr<const KeptElement>>(any);
}

} // namespace

KeptElement::KeptElement(const TiXmlElement& source, std::shared_ptr<const KeptElement> parent, int slot)
    : mTag(new TiXmlElement(source.Value())), mParent(std::move(parent)), mSlot(slot), mSource(&source)
{
    for (const TiXmlAttribute* a = source.FirstAttribute(); a; a = a->Next())
        mTag->SetAttribute(a->Name(), a->Value());
}

KeptElement::~KeptElement() = default;

// Gives -1 for a node that is no direct child, and after finish().
int KeptElement::slotOf(const TiXmlNode* child)
{
    if (!mSource)
        return -1;
    // Indexed on first use: an element with thousands of children is walked once.
    if (mIndex.empty()) {
        int i = 0;
        for (const TiXmlNode* c = mSource->FirstChild(); c; c = c->NextSibling())
            mIndex[c] = i++;
        mBuilt.assign(i, false);
    }
    const auto found = mIndex.find(child);
    return found == mIndex.end() ? -1 : found->second;
}

void KeptElement::markBuilt(const TiXmlNode* child)
{
    const int slot = slotOf(child);
    if (slot >= 0)
        mBuilt[slot] = true;
}

void KeptElement::finish()
{
    if (!mSource)
        return;
    int i = 0;
    for (const TiXmlNode* c = mSource->FirstChild(); c; c = c->NextSibling(), ++i) {
        // mBuilt stays empty when slotOf() never ran, and the bound check then has each child
        // copied. Children A, B, C with B marked give the parts A, null, C.
        const bool built = i < int(mBuilt.size()) && mBuilt[i];
        mParts.emplace_back(built ? nullptr : c->Clone());
    }
    mSource = nullptr;
    mIndex.clear();
    mBuilt.clear();
}

void KeptElement::keep(Node* node, std::shared_ptr<const KeptElement> kept)
{
    node->getUserObjectBindings().setUserAny(KEPT_KEY, Any(std::move(kept)));
}

void KeptElement::keep(MovableObject* object, std::shared_ptr<const KeptElement> kept)
{
    object->getUserObjectBindings().setUserAny(KEPT_KEY, Any(std::move(kept)));
}

std::shared_ptr<const KeptElement> KeptElement::of(const Node* node)
{
    return recordIn(node->getUserObjectBindings(), KEPT_KEY);
}

std::shared_ptr<const KeptElement> KeptElement::of(const MovableObject* object)
{
    return recordIn(object->getUserObjectBindings(), KEPT_KEY);
}

void KeptElement::keepScene(SceneNode* root, std::shared_ptr<const KeptElement> kept)
{
    root->getUserObjectBindings().setUserAny(SCENE_KEY, Any(std::move(kept)));
}

std::shared_ptr<const KeptElement> KeptElement::sceneOf(const SceneNode* root)
{
    return recordIn(root->getUserObjectBindings(), SCENE_KEY);
}

} // namespace Ogre
