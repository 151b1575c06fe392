#pragma once

// Where the default world's landmarks lie. The generator shapes the land around these points and
// the tests and the scene file rely on them. Samples are (column, row) of the 1000 x 1000
// heightmap; column x maps to world x and row y to world z, 20 world units per sample, with
// sample (500, 500) at the world origin.

namespace worldgen {

constexpr int kMapSize = 1000;
constexpr int kMapCentre = kMapSize / 2;
constexpr float kUnitsPerSample = 20.0f;

struct Sample {
    int x; // column
    int y; // row
};

constexpr float worldX(const Sample& s) { return (s.x - kMapCentre) * kUnitsPerSample; }
constexpr float worldZ(const Sample& s) { return (s.y - kMapCentre) * kUnitsPerSample; }

// The player's start, world (100, 0, 350): gentle hills around it.
constexpr Sample kStart{505, 517};

// The settlement: a levelled yard of radius kSettlementRadius samples at kSettlementHeight,
// world (600, 700).
constexpr Sample kSettlement{530, 535};
constexpr int kSettlementRadius = 16;
constexpr short kSettlementHeight = 20;

// A valley whose floor lies below height 0, world (-900, 1300).
constexpr Sample kValley{455, 565};

// A plateau (a mesa) of radius kPlateauRadius samples whose top stands at kPlateauHeight,
// world (1300, -700). Its west face is a sheer cliff; its other sides slope.
constexpr Sample kPlateau{565, 465};
constexpr int kPlateauRadius = 22;
constexpr short kPlateauHeight = 320;

// Foot and top of the cliff on the plateau's west face: neighbouring samples, 20 world units
// apart, with the whole plateau height between them.
constexpr Sample kCliffFoot{kPlateau.x - kPlateauRadius - 1, kPlateau.y};
constexpr Sample kCliffTop{kPlateau.x - kPlateauRadius, kPlateau.y};

// Samples this close to the map's edges are exactly 0.
constexpr int kFlatBorder = 20;

} // namespace worldgen
