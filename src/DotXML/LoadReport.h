#pragma once

#include <string>

namespace Ogre {

// What one load of a scene file read and what it could not: where the text stopped being XML,
// how many nodes were built, and what was skipped. Everything skipped stays in the scene's
// kept elements and is written back by a save; only the text after an XML error is lost.
struct LoadReport {
    // The file could be opened and read (false before any load too).
    bool fileRead = false;
    // The text is well-formed XML; otherwise where and why TinyXML stopped (line and column
    // from 1), or, when the file could not be read, why.
    bool wellFormed = false;
    int errorRow = 0;
    int errorColumn = 0;
    std::string errorText;
    // The root element is "scene".
    bool sceneRoot = false;
    // Nodes built, and nodes of the document that were not (nested beyond the limit).
    int nodesLoaded = 0;
    int nodesSkipped = 0;
    // A document with an XML error: the nodes in its text from the error on, never loaded. An
    // estimate: the "<node" tags there.
    int nodesAfterError = 0;
    // Entities and lights that could not be built.
    int entitiesSkipped = 0;
    int lightsSkipped = 0;
    // An unexpected failure ended the load before the end of the document.
    bool interrupted = false;

    int objectsSkipped() const { return entitiesSkipped + lightsSkipped; }
    // Well-formed, a scene, and everything in it built.
    bool readWhole() const;
    // The file was there but not read whole.
    bool readInPart() const;
    // A few short lines (about 4, of at most 56 characters but for a long path) for a small
    // window: what of the file at `path` was read and what was not.
    std::string summary(const std::string& path) const;
};

} // namespace Ogre
