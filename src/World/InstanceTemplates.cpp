/*
 * Reads the list of plantable templates from text and finds them by name. `load` chooses the
 * source, hands its text to `parse`, and logs the problems that come back. `parse` judges each
 * line by itself, so one bad line costs only that template.
 */
#include "InstanceTemplates.h"

#include "ConfigLines.h"

#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>

#include <cmath>
#include <fstream>
#include <sstream>

const char* const InstanceTemplates::FILE_NAME = "scatter.cfg";

InstanceTemplates InstanceTemplates::load(const std::string& worldList)
{
    std::vector<std::string> problems;
    InstanceTemplates list;
    std::ifstream own(worldList, std::ios::binary);
    // A world's list that opens replaces the editor's entirely: even if none of its lines can be
    // used, there is no falling back.
    if (!worldList.empty() && own) {
        std::ostringstream text;
        text << own.rdbuf();
        list = parse(text.str(), worldList, &problems);
    } else {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // Asked first, so that a missing list gives an empty result instead of an exception from
        // opening it.
        if (!groups.resourceExists("General", FILE_NAME))
            return InstanceTemplates();
        list = parse(groups.openResource(FILE_NAME, "General")->getAsString(), FILE_NAME, &problems);
    }
    for (const std::string& problem : problems)
        Ogre::LogManager::getSingleton().logMessage("Scatter templates: " + problem);
    return list;
}

InstanceTemplates InstanceTemplates::parse(const std::string& text, const std::string& where, std::vector<std::string>* problems)
{
    InstanceTemplates list;
    std::istringstream in(text);
    for (const ConfigLines::Line& line : ConfigLines::read(in, where)) {
        std::istringstream words(line.value);
        Template t;
        std::string farMesh, extra;
        // Exactly four words must be there: the attempt to read a fifth has to fail. A value of
        // `oak oak.mesh - 1.5` passes, with 1.5 as its radius.
        const bool read = line.assigns && line.key == "template" && (words >> t.name >> t.mesh >> farMesh >> t.walkRadius) &&
                          !(words >> extra);
        // The search runs over the lines accepted so far, so the first of two templates with one
        // name wins.
        if (!read || !std::isfinite(t.walkRadius) || t.walkRadius < 0 || list.find(t.name)) {
            if (problems)
                problems->push_back(line.where + "not a template line (template = <name> <mesh> <distant mesh or -> "
                                                 "<walk radius>), or a second template of that name");
            continue;
        }
        // The dash holds the place of the third word, since an empty one couldn't be told apart in
        // text split at spaces; from here on an empty string means no distant mesh.
        t.farMesh = farMesh == "-" ? std::string() : farMesh;
        list.templates.push_back(t);
    }
    return list;
}

const InstanceTemplates::Template* InstanceTemplates::find(const std::string& name) const
{
    // The pointer leads into this list's own vector, so it holds only while the list lives and
    // isn't changed.
    for (const Template& t : templates)
        if (t.name == name)
            return &t;
    return nullptr;
}
