#pragma once

#include "MeshInfo.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <vector>

namespace Ogre {

class Stronicowanie;

// The ring on the ground that shows the disc the next brush stroke changes. Its points lie on the
// terrain pages as they are drawn: each is placed on the page triangles below it (their mesh read
// back, the height interpolated on the triangle), not on the heightmap. The ring is a line object
// with no query flags under the map node "Kafle" (which the scene saver leaves out), so no ray
// cast, pick or walk probe meets it and no save writes it.
class BrushFootprint : public MeshInfo {
public:
    // `name` names the ring's object and, with "Node" after it, its node: one name per ring.
    BrushFootprint(SceneManager* scene, SceneNode* kafle, Stronicowanie* ground, const String& name = "BrushFootprint");
    ~BrushFootprint();

    BrushFootprint(const BrushFootprint&) = delete;
    BrushFootprint& operator=(const BrushFootprint&) = delete;

    // Shows the ring of a disc of radius r samples around heightmap sample (column, row), in
    // `colour`. A radius of 0 gives a small ring around the centre sample. Points over no built
    // page are left out with their segments; with none on the ground the ring hides.
    void place(long column, long row, long r, const ColourValue& colour);
    void hide();
    bool isVisible() const;

    // World position of a heightmap sample's vertex (height 0).
    Vector3 sampleCentre(long column, long row) const;
    // The ring's radius in world units for a disc of r samples.
    Real ringRadius(long r) const;
    // The last placed ring's centre: its sample's world position at the height of the drawn
    // ground there (of the heightmap where no page is built).
    const Vector3& centre() const { return centrePoint; }
    // The points of the last placed ring that lie on the ground, in ring order.
    const std::vector<Vector3>& points() const { return onGround; }

    ManualObject* object() const { return ring; }
    SceneNode* node() const { return ringNode; }

private:
    // A page triangle, corners in world space.
    struct Triangle {
        Vector3 a, b, c;
    };
    void collectTriangles(Real cx, Real cz, Real radius);
    bool heightAt(Real x, Real z, Real& y) const;

    SceneManager* scene;
    Stronicowanie* ground;
    SceneNode* ringNode;
    ManualObject* ring;
    std::vector<Vector3> onGround;
    Vector3 centrePoint;
    // Triangles near the ring, binned on a square grid over the ring's box.
    std::vector<Triangle> triangles;
    std::vector<std::vector<unsigned>> bins;
    Real binX0, binZ0, binSize;
    int binCount;
};

} // namespace Ogre
