#pragma once

#include <string>
#include <vector>

// The editor's own settings, one "key = value" line each in "editor.cfg" in the working folder
// ('#' starts a comment). A missing file is written with the defaults and their explanations so
// that the user finds what can be set; a line that cannot be used keeps the default and is
// reported in `problems` (the caller logs them). The brush and the camera choice are written
// back on quitting (store), so the next start begins with them.
class EditorSettings {
public:
    // Numbered as BrushTool::Tool and the rows of the height tool list ("tb1/tool").
    enum HeightTool { RAISE = 0, SMOOTH = 1, FLATTEN = 2 };
    // Numbered as ViewportCamera::Style.
    enum Camera { VIEWPORT = 0, CLASSIC = 1 };

    static const char* const FILE_NAME;
    static const double DEFAULT_AUTOSAVE_SECONDS;
    // The view distance by default and its range (0 draws the pages alone).
    static const double DEFAULT_VIEW_DISTANCE;
    static const double LEAST_VIEW_DISTANCE;
    static const double MOST_VIEW_DISTANCE;
    // The instance distance by default and its range (0 draws no instances).
    static const double DEFAULT_INSTANCE_DISTANCE;
    static const double LEAST_INSTANCE_DISTANCE;
    static const double MOST_INSTANCE_DISTANCE;
    // The size bar ("tb1/bar/size", range 31) gives radii 0..30; the strength bar
    // ("tb1/bar/height", range 101) gives position - 50, so -50..50.
    static constexpr int MAX_BRUSH_SIZE = 30;
    static constexpr int MAX_BRUSH_STRENGTH = 50;
    static constexpr int DEFAULT_BRUSH_SIZE = 8;
    static constexpr int DEFAULT_BRUSH_STRENGTH = 20;
    // The most entries of the layer list ("tb2/select"): a world's ground layers 1..8 (a world
    // with fewer paints its last when the setting names one past it).
    static constexpr int LAYER_COUNT = 8;

    EditorSettings();

    // Reads `path`; writes the defaults there when it does not exist.
    static EditorSettings load(const std::string& path);
    // Writes `values` into the file at `path`: the value of each line of a known key is rewritten
    // where it stands (a line that already holds the value is left as it is), every other line
    // stays byte for byte, and a key the file lacks is appended with its comment. A missing file
    // gets the whole text(). The file is replaced whole (SafeFile). Never throws: false, with the
    // reason in *error when given, when the file cannot be read or written; it is then unchanged.
    static bool store(const std::string& path, const EditorSettings& values, std::string* error);
    // The text of a settings file holding these values.
    std::string text() const;

    // Seconds between autosaves while there are unsaved edits; 0 turns autosave off.
    double autosaveSeconds;
    // Brush radius in heightmap samples, 0..MAX_BRUSH_SIZE.
    int brushSize;
    // Brush strength as the strength bar shows it, -MAX_BRUSH_STRENGTH..MAX_BRUSH_STRENGTH.
    int brushStrength;
    HeightTool heightTool;
    // The layer paint strokes add to, 1..LAYER_COUNT.
    int paintLayer;
    Camera camera;
    // How far the ground is drawn, in world units: the page disc and the horizon beyond it.
    double viewDistance;
    // How far the scattered instances (trees, rocks) are drawn around the viewer, in world units.
    double instanceDistance;
    std::vector<std::string> problems;
};
