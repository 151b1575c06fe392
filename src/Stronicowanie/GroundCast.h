#pragma once

#include <Ogre.h>

namespace Ogre {
class Stronicowanie;
}

// The ground-only cast (query mask GROUND_OBJ) worked out from the page grid instead of the
// engine's box query: the pages are the objects that carry the ground flag, and their cells
// tell which of them the ray passes over. Its answer is the box query's: the nearest front-face
// triangle hit among the first maxHits + 1 page boxes the ray enters, in order of entry. It
// finds the nearest hit over all pages, walking each page's cells along the ray, then counts
// the page boxes the ray enters before the box of the hit page; when that box would not have
// been examined (or it is a tie of entry distances at the limit) it leaves the cast to the box
// query. Nothing is kept between casts.
class GroundCast {
public:
    enum Outcome { HIT, MISS, UNDECIDED };

    // Before a cast of the engine's box query that may meet the ground: every page over which
    // the ray passes and that still shows a stand-in gets its exact mesh first.
    static void settle(Ogre::Stronicowanie& ground, const Ogre::Ray& ray);
    // On HIT, distance is the hit's distance along the ray and entity the page it lies on. A
    // page that shows a stand-in gets its exact mesh when the cast comes to it, so the cast
    // meets the exact ground; pages beyond the hit are left waiting. After UNDECIDED, settle()
    // before the box query.
    static Outcome cast(Ogre::Stronicowanie& ground, const Ogre::Ray& ray, unsigned maxHits,
                        Ogre::Real& distance, Ogre::Entity*& entity);
};
