#pragma once

#include <OgreMovableObject.h>
#include <OgreVector.h>

#include <memory>

namespace Ogre {

class Entity;
class Npc;
class Timer;

// Rendering listener of a scene entity. On an NPC entity (npc true) every render either starts a
// new walk towards a random point around the figure's home (when it stands) or advances the
// walk by the time since the previous start or advance. With npc false it leaves the entity alone.
//
// One listener per entity: create it with new and install it with the entity's setListener.
// It keeps the entity's walking state (the Npc record, made on first request) and deletes
// itself, with that record, when the entity is destroyed.
class ListenerEntity : public MovableObject::Listener {
public:
    explicit ListenerEntity(bool npc);
    ~ListenerEntity() override;

    // Always true: the entity is drawn.
    bool objectRendering(const MovableObject* object, const Camera* camera) override;
    void objectDestroyed(MovableObject* object) override;

    // The walking state of `object`, made on the first request. Null when the listener is not an
    // NPC's, when object is not an entity, or when the listener already serves another entity.
    Npc* getNpc(const MovableObject* object);
    // The walking state of an entity whose listener is an NPC's ListenerEntity, else null.
    static Npc* npcOf(MovableObject* object);

    // Target of a new walk from draws r1 and r2 (each 0 to 32767): a point at height 0 in the
    // square of about 1400 units centred on home.
    static Vector3 randomTarget(const Vector3& home, int r1, int r2);
    // One draw of the C library's generator (never seeded), reduced to 0 to 32767.
    static int draw();

    unsigned long oTimer;
    Timer* mTimer;
    unsigned long time;
    bool npc;

private:
    const MovableObject* owner;
    std::unique_ptr<Npc> state;
};

} // namespace Ogre
