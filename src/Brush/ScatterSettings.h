#pragma once

#include <string>
#include <vector>

// What the scatter brush plants, as the Scatter sheet sets it.
struct ScatterSettings {
    // Scattering replaces picking and dragging objects in "Edit objects".
    bool on = false;
    // The templates (scatter.cfg names) planted, each instance one of them at random, and the
    // only ones a removal takes away.
    std::vector<std::string> templates;
    // Instances per 100 x 100 world units.
    float density = 1;
    // A random turn about the vertical; none keeps every instance facing the same way.
    bool randomTurn = true;
    // Each instance's size is drawn evenly from minScale..maxScale (1: the template's own).
    float minScale = 0.8f;
    float maxScale = 1.2f;
    // Instances lean with the ground's slope instead of standing upright.
    bool alignToSlope = false;
    // Ground steeper than this (degrees from the horizontal) gets no instance.
    float maxSlope = 30;

    static constexpr float MIN_DENSITY = 0.1f;
    static constexpr float MAX_DENSITY = 10;
};
