#pragma once

#include <OgreColourValue.h>

#include <functional>
#include <string>

// Paints the tileable object textures ("obj_*.png") from repeatable noise; the same program
// always writes the same pixels.
class TextureMaker {
public:
    explicit TextureMaker(std::string folder);

    void makeAll() const;

    // Tileable value noise on a `period` x `period` lattice over the unit square, in [0, 1].
    static float noise(float u, float v, int period, unsigned seed);
    // Several octaves of noise starting at `period`, in [0, 1].
    static float fractal(float u, float v, int period, unsigned seed, int octaves = 4);

private:
    void paint(const std::string& name, const std::function<Ogre::ColourValue(float u, float v)>& pixel) const;

    std::string folder_;
};
