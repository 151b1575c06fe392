#include "ListenerEntity.h"

#include "Npc.h"

#include <OgreEntity.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreTimer.h>

#include <cstdlib>

namespace Ogre {

namespace {

// Half the side of the square around the home that targets are drawn from.
const Real WANDER_REACH = 700;

} // namespace

ListenerEntity::ListenerEntity(bool npc)
    : oTimer(0), mTimer(Root::getSingleton().getTimer()), time(0), npc(npc), owner(nullptr)
{
}

ListenerEntity::~ListenerEntity() = default;

Npc* ListenerEntity::getNpc(const MovableObject* object)
{
    if (!npc || !object)
        return nullptr;
    if (state)
        return owner == object ? state.get() : nullptr;
    if (object->getMovableType() != EntityFactory::FACTORY_TYPE_NAME)
        return nullptr;
    // The engine hands the listener a read-only view of the entity it walks.
    Entity* entity = const_cast<Entity*>(static_cast<const Entity*>(object));
    state.reset(new Npc(entity));
    owner = object;
    return state.get();
}

Npc* ListenerEntity::npcOf(MovableObject* object)
{
    auto* listener = object ? dynamic_cast<ListenerEntity*>(object->getListener()) : nullptr;
    return listener ? listener->getNpc(object) : nullptr;
}

Vector3 ListenerEntity::randomTarget(const Vector3& home, int r1, int r2)
{
    return Vector3(home.x + (Real(r1) / 16383 - 1) * WANDER_REACH, 0, home.z + (Real(r2) / 16383 - 1) * WANDER_REACH);
}

int ListenerEntity::draw()
{
    // glibc's generator reaches 2^31 - 1; the walk expects at most 32767.
    return std::rand() % 32768;
}

bool ListenerEntity::objectRendering(const MovableObject* object, const Camera*)
{
    if (!npc)
        return true;
    Npc* walker = getNpc(object);
    if (!walker || !walker->getNode())
        return true;

    if (!walker->movePlayer()) {
        const Vector3 home = walker->getNode()->getInitialPosition();
        const int r1 = draw();
        const int r2 = draw();
        walker->moveToPoint(randomTarget(home, r1, r2));
        oTimer = mTimer->getMilliseconds();
    } else {
        time = mTimer->getMilliseconds();
        walker->movePlayer((time - oTimer) * Real(0.001));
        oTimer = time;
    }
    return true;
}

void ListenerEntity::objectDestroyed(MovableObject* object)
{
    // Only the entity this listener serves ends it; the walking state goes with it. The entity
    // forgets the listener first: it still reports its detachment after this call.
    if (owner && owner != object)
        return;
    if (object->getListener() == this)
        object->setListener(nullptr);
    delete this;
}

} // namespace Ogre
