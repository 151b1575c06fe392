#pragma once

#include "Stronicowanie.h"

#include <Ogre.h>

#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

namespace bench {

// Wall time of one call of `work`, in milliseconds.
double wallMs(const std::function<void()>& work);
// CPU time the calling thread spends in `work`, in milliseconds / microseconds.
double threadCpuMs(const std::function<void()>& work);
// CPU time of the whole process (all its threads, the driver's included) over `work`, in ms.
double processCpuMs(const std::function<void()>& work);
double threadCpuUs(const std::function<void()>& work);

double median(std::vector<double> v);
// The sample at rank q (0 to 1) of the sorted samples, the nearest rank.
double percentile(std::vector<double> v, double q);

// The process's resident memory and its heap bytes in use (malloc'd, including large mapped blocks).
double residentMiB();
double heapMiB();

// A world folder's Media/ of side x side samples: a heightmap of gentle hills, a layer image
// painted in bands and an empty scene.
void writeWorld(const std::string& media, long side);
// Media/'s mapa.bin of `heights` (side x side, as they sit in memory) and an 8-bit RGB
// terrain.png whose pixel (x, y) over height h `paint` gives.
void writeWorld(const std::string& media, long side, const std::vector<std::int16_t>& heights,
                const std::function<void(long x, long y, int h, unsigned char* rgb)>& paint);

// One figure with its target: "  what  value unit (target < t unit)", marked MISSED when not below.
void line(const char* what, double value, const char* unit, double target);

// Loads RenderSystem_GL into `root` (windowed, no vertical sync), initialises the root and
// opens a window of width x height.
Ogre::RenderWindow* startGl(Ogre::Root& root, const char* title, int width, int height);

// The engine as the editor's benches run it: a root logging to bench_<name>.log with
// RenderSystem_GL and Codec_STBI, a window "bench <name>" of 800 x 600 (or the size given), the
// scene manager "test" and the camera "FirstCamera" (on no node yet) on a viewport filling the
// window. Ends the program with a message when no X display is set.
// A benchmark that writes its worlds here and measures each in a child process of its own (a
// fresh engine and resident memory per world): a temporary folder for the worlds, removed at the
// end, this program's path, and an engine without a render system whose PNG codec writes the
// layer images. Ends the program with a message when there is no X display for the children.
class ChildRuns {
public:
    explicit ChildRuns(const char* name);
    ~ChildRuns();
    ChildRuns(const ChildRuns&) = delete;
    ChildRuns& operator=(const ChildRuns&) = delete;
    const std::string& folder() const { return dir; }
    const std::string& self() const { return program; }
    // Runs this program with `arguments` (quoted as the shell needs) and reads the `count`
    // figures printed after `tag`; false with what went wrong in `failure` when there are none.
    bool measure(const std::string& arguments, const char* tag, double* figures, std::size_t count,
                 std::string& failure) const;

private:
    std::unique_ptr<Ogre::LogManager> logs;
    std::unique_ptr<Ogre::Root> root;
    std::string dir, program;
};

class GlBench {
public:
    explicit GlBench(const char* name, int width = 800, int height = 600);

    // Camera high above the start looking north over the start disc (near 1, far 20000) and a
    // grey ambient light of 0.6, as the terrain benches draw the world.
    void overlookStart();
    // The project's media and the default world's seed files (heightmap, layer map) in
    // "General", all groups initialised.
    void addWorldMedia();
    // The editor's way of drawing: modulative texture shadows as it sets them and the "blur"
    // compositor on the window's viewport (needs addWorldMedia).
    void editorRendering();
    // The default scene file (the seed "scene.xml": ambient colour, fog, sun, objects, lamps,
    // figures) loaded into the scene.
    void loadDefaultScene();
    // The default scene's light without its objects: its ambient colour and its sun ("Sun").
    void addDefaultLight();
    // Puts the scene manager in the shared record and makes the pages' parent node "Kafle".
    Ogre::SceneNode* createMapNode();
    // The default world's ground under `kafle`: the 1000 x 1000 heightmap "mapa.bin" and layer
    // map "terrain.png" loaded, no page built, set as the shared record's page manager (as the
    // editor sets it). Its pages take the scene's ambient light when `sceneAmbient` is set,
    // otherwise the ground's own default.
    std::unique_ptr<Ogre::Stronicowanie> loadDefaultGround(Ogre::SceneNode* kafle, bool sceneAmbient = true);

    std::unique_ptr<Ogre::LogManager> logs;
    std::unique_ptr<Ogre::Root> root;
    Ogre::RenderWindow* window = nullptr;
    Ogre::SceneManager* scene = nullptr;
    Ogre::Camera* camera = nullptr;
};

} // namespace bench
