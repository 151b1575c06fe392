/*
 * Gives the benchmark programs their common rig: clocks, statistics, memory readings, generated
 * worlds, child processes and an Ogre window with the default world. A program usually builds a
 * GlBench, registers the media, makes the map node and then loads the ground under it; the last
 * two steps also fill the shared DataConnector record that other code reads. Work is passed to the
 * timers as a callable, the samples go through median() or percentile(), and line() prints the
 * result against its target. ChildRuns instead starts the same program again for each measurement
 * and reads the figures from its output, so a child that dies does not end the whole run.
 */
#include "BenchSupport.h"

#include "DotSceneLoader.h"
#include "LayersTextures.h"

#include "TestEngine.h"

#include "DataConnectSing.h"
#include "DataConnector.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <cstring>
#include <sys/wait.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

// Reaches the test fixture's media registration without running a test.
struct ProjectMedia : testsupport::GlEngine {
    using GlEngine::addProjectMedia;
};

// Counts only the processor time of the calling thread: sleeping, waiting and the work of other
// threads do not show.
timespec threadCpuNow()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now;
}

} // namespace

// Sets up Ogre without a window, with just the image codec, which is enough to write PNG layers
// for the children's worlds.
ChildRuns::ChildRuns(const char* name)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_%s needs an X display (DISPLAY)\n", name);
        std::exit(1);
    }
    // The log manager must exist before Root, which would otherwise create its own. The flags make
    // this the default log and suppress both console and file output.
    logs.reset(new Ogre::LogManager);
    logs->createLog(std::string("bench_") + name + "_writer.log", true, false, true);
    root.reset(new Ogre::Root("", "", ""));
    root->loadPlugin(testsupport::pluginPath("Codec_STBI"));
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards and is
    // copied to dir only then.
    std::string pattern = std::string("/tmp/bench_") + name + ".XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::perror((std::string("bench_") + name + ": mkdtemp").c_str());
        std::exit(1);
    }
    dir = pattern;
    // The link gives the full path of the running binary, so the child is the same program
    // whatever the working directory.
    program = std::filesystem::read_symlink("/proc/self/exe").string();
}

// Succeeds when count numbers follow the first tag in the child's output: with tag "R" and count
// 2, "R 3.5 12" gives 3.5 and 12. failure is set only when false is returned, and figures may then
// be partly filled.
bool ChildRuns::measure(const std::string& arguments, const char* tag, double* figures, std::size_t count,
                        std::string& failure) const
{
    // Only the program path is quoted; arguments go to the shell as they stand, so spaces separate
    // them.
    FILE* child = popen(("'" + program + "' " + arguments).c_str(), "r");
    if (!child) {
        failure = "could not start the child process";
        return false;
    }
    char buffer[4096];
    std::string output;
    // The output is read to its end before pclose(), so the child cannot stay blocked on a full
    // pipe.
    while (std::fgets(buffer, sizeof buffer, child))
        output += buffer;
    const int status = pclose(child);
    const size_t at = output.find(tag);
    std::size_t read = 0;
    if (at != std::string::npos) {
        std::istringstream in(output.substr(at + std::strlen(tag)));
        // The bound is tested first, so nothing is written past figures[count - 1].
        while (read < count && in >> figures[read])
            ++read;
    }
    // A full set of figures counts even if the child ended badly afterwards; the status only words
    // the failure.
    if (read == count)
        return true;
    // SIGKILL is what the Linux kernel sends when memory runs out, hence the hint.
    if (WIFSIGNALED(status))
        failure = "the child was killed by signal " + std::to_string(WTERMSIG(status)) +
                  (WTERMSIG(status) == SIGKILL ? " (out of memory?)" : "");
    else
        failure = "the child ended with status " + std::to_string(WEXITSTATUS(status)) + " without figures";
    return false;
}

ChildRuns::~ChildRuns()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do. Root goes before the log manager it writes to.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    root.reset();
    logs.reset();
}

void writeWorld(const std::string& media, long side, const std::vector<std::int16_t>& heights,
                const std::function<void(long x, long y, int h, unsigned char* rgb)>& paint)
{
    // heights must hold side * side values, row by row: with side 3, x = 2 and y = 1 is index 5.
    // They are written as raw 16-bit values in the machine's byte order, without a header.
    std::filesystem::create_directories(media);
    std::ofstream(media + "/mapa.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(heights.data()), std::streamsize(heights.size() * 2));
    Ogre::Image image(Ogre::PF_BYTE_RGB, Ogre::uint32(side), Ogre::uint32(side));
    Ogre::uchar* p = image.getData();
    for (long y = 0; y < side; ++y)
        for (long x = 0; x < side; ++x, p += 3)
            paint(x, y, heights[size_t(y) * size_t(side) + size_t(x)], p);
    image.save(media + "/terrain.png");
}

void writeWorld(const std::string& folder, long side)
{
    // Unlike the overload above, this one makes its own relief and painting and adds an empty
    // scene, so the folder holds all three files of a world.
    const std::filesystem::path media(folder);
    std::filesystem::create_directories(media);
    std::vector<short> heights(size_t(side) * size_t(side));
    // Hills of up to about 300 either way, repeating roughly every 628 samples along x and 483
    // along y.
    for (long y = 0; y < side; ++y)
        for (long x = 0; x < side; ++x)
            heights[size_t(y) * size_t(side) + size_t(x)] = short(300 * std::sin(x * 0.01) * std::cos(y * 0.013));
    std::ofstream(media / "mapa.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(heights.data()), std::streamsize(heights.size() * 2));
    Ogre::Image layers(Ogre::PF_BYTE_RGB, Ogre::uint32(side), Ogre::uint32(side));
    Ogre::uchar* data = layers.getData();
    // Steps by pixel, three bytes each. Column 40 gives red 280 % 256 = 24 and green 231; the two
    // always add up to 255.
    for (size_t i = 0; i < layers.getSize(); i += 3) {
        const size_t x = (i / 3) % size_t(side);
        data[i] = Ogre::uchar(x * 7 % 256);
        data[i + 1] = Ogre::uchar(255 - data[i]);
        data[i + 2] = 0;
    }
    const std::string png = LayersTextures::encode(layers, (media / "terrain.png").string());
    std::ofstream(media / "terrain.png", std::ios::binary).write(png.data(), std::streamsize(png.size()));
    std::ofstream(media / "scene.xml") << "<scene formatVersion=\"1.0\"><nodes /></scene>\n";
}

// Elapsed time, waiting included. The steady clock is not moved when the system time is set.
double wallMs(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double threadCpuMs(const std::function<void()>& work)
{
    const timespec a = threadCpuNow();
    work();
    const timespec b = threadCpuNow();
    // The nanosecond part may be negative and still come out right: from 1.9 s to 2.1 s it is 1000
    // - 800 = 200 ms.
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

// Adds up all threads of the process, so the result can exceed the elapsed time: two threads busy
// for 10 ms give about 20.
double processCpuMs(const std::function<void()>& work)
{
    timespec a, b;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

double threadCpuUs(const std::function<void()>& work)
{
    const timespec a = threadCpuNow();
    work();
    const timespec b = threadCpuNow();
    return (b.tv_sec - a.tv_sec) * 1e6 + (b.tv_nsec - a.tv_nsec) / 1e3;
}

// Sorts its own copy, so the caller's order is kept. Needs at least one sample: {4, 1, 3} gives 3
// and {4, 1, 3, 2} gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Picks the nearest sample without interpolating, for q from 0 to 1 and at least one sample. Ten
// samples with q = 0.9 give int(8.1 + 0.5) = 8, the ninth smallest.
double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

// The first two fields of statm are counted in pages: with pages of 4096 bytes, 25600 resident
// pages are 100 MiB. If the file cannot be read, the result is 0.
double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Adds blocks in use in the arenas to those mapped on their own, as malloc does with large ones;
// without the second term big buffers would be missed.
double heapMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// A value equal to the target is also marked MISSED. The mark is only printed and does not change
// the program's exit status.
void line(const char* what, double value, const char* unit, double target)
{
    std::printf("  %-58s %10.3f %-4s (target < %g%s)%s\n", what, value, unit, target, unit,
                value < target ? "" : "  MISSED");
}

Ogre::RenderWindow* startGl(Ogre::Root& root, const char* title, int width, int height)
{
    root.loadPlugin(testsupport::pluginPath("RenderSystem_GL"));
    Ogre::RenderSystem* gl = root.getRenderSystemByName("OpenGL Rendering Subsystem");
    gl->setConfigOption("Full Screen", "No");
    // With vertical sync on, frames would wait for the display and the times would show its
    // refresh rate instead of the work.
    gl->setConfigOption("VSync", "No");
    root.setRenderSystem(gl);
    // false keeps Ogre from opening a window of its own; the next line creates it with the
    // caller's size.
    root.initialise(false);
    return root.createRenderWindow(title, width, height, false);
}

GlBench::GlBench(const char* name, int width, int height)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_%s needs an X display (DISPLAY)\n", name);
        std::exit(1);
    }
    // Created before Root, as in ChildRuns, so that Root takes this log manager.
    logs = std::make_unique<Ogre::LogManager>();
    logs->createLog(std::string("bench_") + name + ".log", true, false, true);
    root = std::make_unique<Ogre::Root>("", "", "");
    root->loadPlugin(testsupport::pluginPath("Codec_STBI"));
    window = startGl(*root, (std::string("bench ") + name).c_str(), width, height);
    scene = root->createSceneManager("DefaultSceneManager", "test");
    camera = scene->createCamera("FirstCamera");
    window->addViewport(camera);
}

void GlBench::overlookStart()
{
    // The camera hangs on a node here, so a position set on the camera itself afterwards would be
    // relative to that node.
    Ogre::SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode();
    cameraNode->attachObject(camera);
    cameraNode->setPosition(100, 600, 1350);
    cameraNode->lookAt(Ogre::Vector3(100, 0, -2000), Ogre::Node::TS_WORLD);
    camera->setNearClipDistance(1);
    camera->setFarClipDistance(20000);
    scene->setAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f));
}

void GlBench::addWorldMedia()
{
    ProjectMedia::addProjectMedia();
    // All locations are added before the groups are initialised, since that step parses the
    // scripts found in them.
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(MEDIA_BUILD_DIR "/seed", "FileSystem", "General");
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
}

void GlBench::editorRendering()
{
    scene->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_MODULATIVE);
    scene->setShadowColour(Ogre::ColourValue(0.5, 0.5, 0.5, 1));
    scene->setShadowTextureSize(2048);
    scene->setShadowTextureCount(1);
    scene->setShadowTextureSelfShadow(false);
    Ogre::Viewport* viewport = window->getViewport(0);
    // Needs the media registered first, as the compositor is looked up by name. -1 appends it to
    // the chain, and it must be enabled because a compositor starts disabled.
    Ogre::CompositorManager::getSingleton().addCompositor(viewport, "blur", -1);
    Ogre::CompositorManager::getSingleton().setCompositorEnabled(viewport, "blur", true);
}

void GlBench::loadDefaultScene()
{
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(MEDIA_SOURCE_DIR "/seed", "FileSystem", "General");
    Ogre::DotSceneLoader loader;
    loader.parseDotScene("scene.xml", "General", scene, nullptr, "");
}

void GlBench::addDefaultLight()
{
    scene->setAmbientLight(Ogre::ColourValue(0.45f, 0.45f, 0.5f));
    Ogre::Light* sun = scene->createLight("Sun");
    sun->setType(Ogre::Light::LT_DIRECTIONAL);
    sun->setDiffuseColour(0.8f, 0.77f, 0.7f);
    // The light takes its direction from the node, here slanting downwards.
    Ogre::SceneNode* sunNode = scene->getRootSceneNode()->createChildSceneNode();
    sunNode->setDirection(Ogre::Vector3(0.45f, -0.75f, 0.5f).normalisedCopy(), Ogre::Node::TS_WORLD);
    sunNode->attachObject(sun);
}

Ogre::SceneNode* GlBench::createMapNode()
{
    // The scene manager is entered in the shared record before any ground is created under the
    // node.
    DataConnectSing::getSingleton()->getDataConnector()->mSceneMgr = scene;
    return scene->getRootSceneNode()->createChildSceneNode("Kafle");
}

std::unique_ptr<Ogre::Stronicowanie> GlBench::loadDefaultGround(Ogre::SceneNode* kafle, bool sceneAmbient)
{
    auto ground = std::make_unique<Ogre::Stronicowanie>(kafle);
    // The ambient light is copied at this moment, so the scene's must be set before the call; it
    // is given before terrain and layers are loaded.
    if (sceneAmbient)
        ground->setAmbient(scene->getAmbientLight());
    ground->loadTerrain("mapa.bin", 1000, 1000);
    ground->loadLayers("terrain.png");
    // As the editor has it: the shared record knows the page manager, so ground casts use its pages.
    DataConnectSing::getSingleton()->getDataConnector()->ground = ground.get();
    // The caller owns the ground while the record keeps a raw pointer, so the record must be
    // cleared if it is to be used after the ground is gone.
    return ground;
}

} // namespace bench
