/*
 * Turns the flags and counters of one scene load into a verdict and a short message for a small
 * window. readWhole() demands that no flag or count reports a loss, and readInPart() covers the
 * other files that could be read. summary() gathers separate sentences (a headline, at most one
 * cause and the tally) and wraps each on its own, so that each starts a new line.
 */
#include "LoadReport.h"

#include <sstream>
#include <vector>

namespace Ogre {

namespace {

// The width of a line of the message window.
const std::size_t LINE_WIDTH = 56;

std::string count(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// Breaks a sentence into lines of at most LINE_WIDTH characters at spaces (a longer word, such
// as a path, stands on a line of its own).
std::string wrapped(const std::string& sentence)
{
    std::istringstream words(sentence);
    std::string word, line, text;
    while (words >> word) {
        // The 1 is the joining space: a line of 50 characters takes a word of 5 (56 in all) but
        // not one of 6 (57). The test for an empty line keeps an overlong word from pushing out a
        // blank line first.
        if (!line.empty() && line.size() + 1 + word.size() > LINE_WIDTH) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return text + line;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

} // namespace

bool LoadReport::readWhole() const
{
    return fileRead && wellFormed && sceneRoot && !interrupted && nodesSkipped == 0 && objectsSkipped() == 0;
}

bool LoadReport::readInPart() const { return fileRead && !readWhole(); }

std::string LoadReport::summary(const std::string& path) const
{
    if (readWhole())
        return wrapped(path + " was read whole: " + count(nodesLoaded, "node was", "nodes were") + " loaded.");

    std::vector<std::string> sentences;
    sentences.push_back(path + (nodesLoaded > 0 ? " could not be read whole:" : " could not be read:"));
    // The checks run from the earliest failure to the latest, so only the first cause is named; a
    // well-formed scene that merely skipped objects gets none.
    if (!fileRead) {
        sentences.push_back("The file is missing or cannot be opened.");
    } else if (!wellFormed) {
        // The text's own full stop goes, since the position follows in the same sentence.
        std::string description = errorText;
        if (!description.empty() && description.back() == '.')
            description.pop_back();
        sentences.push_back(description + " at line " + std::to_string(errorRow) + ", column " +
                            std::to_string(errorColumn) + ".");
    } else if (!sceneRoot) {
        sentences.push_back("Its root element is not <scene>.");
    } else if (interrupted) {
        sentences.push_back("An unexpected error ended the load early.");
    }

    if (fileRead) {
        std::vector<std::string> skipped;
        if (!wellFormed && nodesAfterError > 0)
            skipped.push_back("about " + std::to_string(nodesAfterError) + " after that point");
        std::vector<std::string> unbuilt;
        if (nodesSkipped > 0)
            unbuilt.push_back(count(nodesSkipped, "node", "nodes"));
        if (entitiesSkipped > 0)
            unbuilt.push_back(count(entitiesSkipped, "entity", "entities"));
        if (lightsSkipped > 0)
            unbuilt.push_back(count(lightsSkipped, "light", "lights"));
        if (!unbuilt.empty())
            skipped.push_back(listed(unbuilt) + " that could not be built");
        std::string loaded = nodesLoaded == 0 ? std::string("No nodes were loaded")
                                              : count(nodesLoaded, "node was", "nodes were") + " loaded";
        if (!skipped.empty()) {
            // The verb follows the total: 1 node and 2 lights skipped make 3 and take "were", a
            // single light takes "was".
            const int many = (!wellFormed ? nodesAfterError : 0) + nodesSkipped + objectsSkipped();
            loaded += "; " + listed(skipped) + (many == 1 ? " was" : " were") + " skipped";
        }
        sentences.push_back(loaded + ".");
    }

    std::string text;
    for (const std::string& sentence : sentences)
        text += (text.empty() ? "" : "\n") + wrapped(sentence);
    return text;
}

} // namespace Ogre
