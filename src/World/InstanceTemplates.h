#pragma once

#include <string>
#include <vector>

/** The templates the scatter brush plants, read from "scatter.cfg" in the editor's media: one
    line each, `template = <name> <mesh> <distant mesh or -> <walk radius>`. The mesh is drawn
    near the viewer and the distant mesh farther out; a walk radius above 0 makes the instances
    obstacles of that radius (in world units, at size 1) to the walking figures, 0 lets them walk
    through. Nothing else meets instances: picking and the ground rays pass through them. */
class InstanceTemplates {
public:
    struct Template {
        std::string name;
        std::string mesh;
        std::string farMesh;
        float walkRadius = 0;
    };
    static const char* const FILE_NAME;

    // Reads the world's own list at `worldList` (Media/scatter.cfg) when there is one, else the
    // editor's from the resource group "General"; lines that cannot be used are logged and
    // skipped, no file at all gives an empty list.
    static InstanceTemplates load(const std::string& worldList = std::string());
    // Reads `text` as the file `where` holds it; the problems of its lines go to `problems`.
    static InstanceTemplates parse(const std::string& text, const std::string& where, std::vector<std::string>* problems);

    const std::vector<Template>& list() const { return templates; }
    // The template of that name, or null.
    const Template* find(const std::string& name) const;

private:
    std::vector<Template> templates;
};
