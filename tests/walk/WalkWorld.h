#pragma once

#include "TestEngine.h"

#include <Ogre.h>

#include <functional>
#include <string>

namespace walktest {

// Ground and obstacle meshes for the walking tests, built with static write-only buffers and
// shadow copies (as the editor loads its meshes) so the ray caster can read them on any engine.
class WalkWorld {
public:
    using HeightFn = std::function<Ogre::Real(Ogre::Real x, Ogre::Real z)>;

    // A square grid from (-half, -half) to (half, half) with `cell` spacing and front faces up,
    // heights from fn, query flags GROUND_OBJ, at the scene root.
    static Ogre::Entity* ground(Ogre::SceneManager* scene, const std::string& name, Ogre::Real half,
                                Ogre::Real cell, const HeightFn& fn);
    // An axis-aligned block from `low` to `high` with outward faces and the given query flags.
    static Ogre::Entity* block(Ogre::SceneManager* scene, const std::string& name, const Ogre::Vector3& low,
                               const Ogre::Vector3& high, Ogre::uint32 flags);
    // The project's ninja.mesh (from the build's media) as an entity on a new child node of the
    // root at `at`, scaled 0.6 like the figures of the default scene.
    static Ogre::Entity* figure(Ogre::SceneManager* scene, const std::string& name, const Ogre::Vector3& at,
                                Ogre::uint32 flags);
    // Makes ninja.mesh loadable: the build's generated world media in group "General".
    static void addFigureMedia();
};

// Headless engine with the figure media, the shared record pointing at this scene and camera.
class HeadlessWalk : public testsupport::HeadlessEngine {
protected:
    void SetUp() override;
};

} // namespace walktest
