/*
 * Builds engine objects from XML: a whole scene into a scene manager, or one node from a template
 * at an insertion point. Scene text is parsed, trimmed if it holds an error, and walked from
 * processScene down through the nodes, which recurse into nested nodes and call one step per kind
 * of object. The steps share members set at the start of a load: scene manager, attach node, name
 * prefix, depth, and the report behind mCounts. Most engine failures are caught and logged in the
 * object's own step, so the load goes on. Nodes, lights and entities leave a KeptElement tied to
 * their source element.
 */
#include "DotSceneLoader.h"

#include "Flags.h"
#include "KeptElement.h"
#include "ListenerEntity.h"
#include "ListenerNode.h"
#include "MySceneNode.h"
#include "Npc.h"

#include <Ogre.h>
#include <tinyxml.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace Ogre {

namespace {

// Deeper node nesting than this is not built: no real scene comes near it, and every level
// costs stack in the recursive steps.
const int MAX_NODE_DEPTH = 64;

void logMessage(const String& message) { LogManager::getSingleton().logMessage(message, LML_NORMAL); }

// Logs the loader's context message and the failure's description.
void logFailure(const String& context, const std::exception& e)
{
    logMessage(context);
    if (auto* ogre = dynamic_cast<const Exception*>(&e))
        logMessage(ogre->getDescription());
    else
        logMessage(e.what());
}

// Milliseconds since the engine's timer started. Two calls within one millisecond give the same
// digits, so callers that must end with a free name repeat the call in a loop: "box" becomes
// "box512" and then "box512512", longer each time.
String timerSuffix() { return StringConverter::toString(Root::getSingleton().getTimer()->getMilliseconds()); }

// Name for a node whose document gives none; the engine leaves such nodes nameless.
String generatedNodeName()
{
    // The counter runs on across loads for the life of the process, so a second scene does not
    // start again at Unnamed_1.
    static unsigned long counter = 0;
    return "Unnamed_" + StringConverter::toString(++counter);
}

// Truncates toward zero to a whole number, clamped to the int range (0 for a non-finite value).
int truncateToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined. 3e9 comes back as 2147483647.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

// The engine's edge-list builder crashes on geometry without indices; such meshes (and
// meshes of points or lines) cast no stencil shadows and need no edge list.
bool edgeListBuildable(Mesh* mesh)
{
    for (SubMesh* sub : mesh->getSubMeshes()) {
        const bool triangles = sub->operationType == RenderOperation::OT_TRIANGLE_LIST ||
                               sub->operationType == RenderOperation::OT_TRIANGLE_STRIP ||
                               sub->operationType == RenderOperation::OT_TRIANGLE_FAN;
        // One unsuitable part rules out the whole mesh, since the edge list is built for the mesh
        // and not per part. The pointers are tested before the count and buffer are read through
        // them.
        if (!triangles || !sub->indexData || sub->indexData->indexCount == 0 || !sub->indexData->indexBuffer)
            return false;
    }
    return true;
}

// Whether an object of this name already hangs on the node. The engine finds a node's objects
// by name (an entity, a light and a camera may share one), so two of one name on one node make
// it detach the wrong one and later crash.
bool attachedName(SceneNode* node, const String& name)
{
    // No node means no clash: a light placed directly under the scene element has no parent to
    // share names on.
    if (!node)
        return false;
    for (MovableObject* object : node->getAttachedObjects()) {
        if (object->getName() == name)
            return true;
    }
    return false;
}

// Positions and scales beyond these (after the parents' transforms) are no part of a world of
// this size and overflow the engine's bounding boxes.
const Real MAX_WORLD_POSITION = 1e7f;
const Real MAX_WORLD_SCALE = 1e4f;

bool withinWorld(const Vector3& v, Real limit)
{
    // The limit applies to the size of each component, so mirrored (negative) scales pass. One
    // component out of range or not finite fails the whole vector.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= limit &&
           std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

// Puts a node whose place in the world is out of range back to its parent's origin at scale 1.
void keepInWorld(Node* node)
{
    // The derived values include the parents' transforms, so the node must already hang in its
    // place and have its own transform set. A parent at x = 9e6 and a child offset of 2e6 give
    // 1.1e7, and the child is reset although its own offset is small.
    if (withinWorld(node->_getDerivedPosition(), MAX_WORLD_POSITION) &&
        withinWorld(node->_getDerivedScale(), MAX_WORLD_SCALE))
        return;
    logMessage("[DotSceneLoader] Error: node " + node->getName() +
               " lies outside the world or is scaled beyond it; its position and scale are reset!");
    node->setPosition(Vector3::ZERO);
    node->setScale(Vector3::UNIT_SCALE);
    // Makes the reset transform the initial one too, replacing the state stored when the
    // out-of-range values were set. The orientation is left as it was.
    node->setInitialState();
}

// The node elements in `element` and below it, itself included (walked without recursion: the
// subtree is one nested deeper than the loader goes).
int nodeElements(const TiXmlElement* element)
{
    int count = 0;
    std::vector<const TiXmlElement*> open{element};
    while (!open.empty()) {
        const TiXmlElement* e = open.back();
        open.pop_back();
        // The comparison adds 1 for a node element and 0 for others; entities, lights and the like
        // are still opened, as their children go on the stack as well.
        count += String(e->Value()) == "node";
        for (const TiXmlElement* child = e->FirstChildElement(); child; child = child->NextSiblingElement())
            open.push_back(child);
    }
    return count;
}

// Offset in `text` of a line and column as TinyXML counts them with a tab size of 1 (from 1; a
// line break is "\n", "\r" or "\r\n"; a UTF-8 character is one column). The end of the text
// when it has no such place.
size_t offsetOf(const String& text, int row, int column)
{
    size_t i = 0;
    // Stops at the first character of the wanted row. For "\r\n" the inner step moves onto the
    // "\n" and the loop's own step moves past it, so the pair counts as one break. In "ab\ncd",
    // row 2 starts at offset 3.
    for (int r = 1; r < row && i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++r;
        }
    }
    // Walks along the row and ends early at a line break, so a column past the end of the row
    // gives the break's offset. In "ab\ncd", row 2 and column 2 give offset 4, the "d".
    for (int c = 1; i < text.size() && text[i] != '\n' && text[i] != '\r'; ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character; they are passed over without
        // advancing the column.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (c++ == column)
            break;
    }
    return i;
}

// Line and column (from 1) of the end of the text.
void endOf(const String& text, int& row, int& column)
{
    row = 1;
    column = 1;
    // Counts by the same rules as offsetOf, so both agree on places. The result is the place just
    // after the last character: "ab\nc" ends at row 2, column 2.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++row;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
}

// Node start tags ("<node" and then a blank, "/" or ">") in `text` from `from` on.
int nodeTags(const String& text, size_t from)
{
    int count = 0;
    for (size_t at = text.find("<node", from); at != String::npos; at = text.find("<node", at + 5)) {
        // The character after the five of "<node" decides: "<nodes>" is followed by "s" and is not
        // counted, and a tag name cut off by the end of the text gives '\0' and is not counted
        // either.
        const char next = at + 5 < text.size() ? text[at + 5] : '\0';
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/' || next == '>')
            ++count;
    }
    return count;
}

// After an error TinyXML keeps the tree it built: every element completed before the error and
// the elements it was still inside. Those enclosing elements stay: their start tags were read
// whole, and they hold what was completed. The innermost one, when it has no children, may be cut
// inside its start tag: it is dropped unless its own text parses as a whole element. Returns
// where in `text` the unloaded part starts, given where the error was.
size_t dropIncomplete(TiXmlDocument& doc, const String& text, size_t errorAt)
{
    TiXmlElement* innermost = nullptr;
    // Follows the last child downwards for as long as it is an element. That is the path of
    // elements the parser was inside, or had just completed, when it stopped.
    for (TiXmlNode* n = doc.LastChild(); n && n->ToElement(); n = n->LastChild())
        innermost = n->ToElement();
    // A child proves that the start tag was read to its end, so nothing has to be dropped.
    if (!innermost || innermost->FirstChild())
        return errorAt;
    const size_t start = offsetOf(text, innermost->Row(), innermost->Column());
    TiXmlElement probe("");
    // The probe parses the same text again from the element's "<". A whole element gives a
    // non-null end and stays in the tree; one broken off in an attribute gives null.
    if (start < text.size() && text[start] == '<' && probe.Parse(text.c_str() + start, nullptr, TIXML_ENCODING_UNKNOWN))
        return errorAt;
    innermost->Parent()->RemoveChild(innermost);
    // The unloaded part then begins at the dropped element's own "<", so nodeTags counts that
    // element too instead of starting behind it.
    return std::min(start, errorAt);
}

} // namespace

nodeProperty::nodeProperty(const String& node, const String& propertyName, const String& value, const String& type)
    : nodeName(node), propertyNm(propertyName), valueName(value), typeName(type)
{
}

// mCounts points to a report from the start, so the steps can count through it without testing for
// null.
DotSceneLoader::DotSceneLoader() : mSceneMgr(nullptr), mAttachNode(nullptr), mDepth(0), mCounts(&mReport) {}

DotSceneLoader::~DotSceneLoader() {}

const LoadReport& DotSceneLoader::lastReport() const { return mReport; }

bool DotSceneLoader::fileReadInPart() const { return mReport.readInPart(); }

bool DotSceneLoader::readResource(const String& SceneName, String& text)
{
    try {
        String baseName, path;
        // The directory part is dropped and the resource system is asked for the bare file name.
        // m_sGroupName must be set by the caller beforehand.
        StringUtil::splitFilename(SceneName, baseName, path);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // The last argument lets the search go on to the other resource groups when the named
        // group does not have the file.
        DataStreamPtr stream = ResourceGroupManager::getSingleton().openResource(baseName, m_sGroupName, true);
#pragma GCC diagnostic pop
        text = stream->getAsString();
        stream->close();
    } catch (const Exception& e) {
        logMessage("[DotSceneLoader] Error creating TiXmlDocument");
        logMessage(e.getDescription());
        return false;
    }
    return true;
}

bool DotSceneLoader::openDocument(const String& SceneName, TiXmlDocument& doc)
{
    String text;
    if (!readResource(SceneName, text))
        return false;
    doc.Parse(text.c_str());
    // A template is taken whole or not at all: an error refuses it here, while parseSceneText
    // keeps what came before the error.
    if (doc.Error()) {
        logMessage("[DotSceneLoader] The TiXmlDocument reported an error at line " +
                   StringConverter::toString(doc.ErrorRow()) + ", column " + StringConverter::toString(doc.ErrorCol()) +
                   ": " + doc.ErrorDesc());
        return false;
    }
    return true;
}

void DotSceneLoader::parseDotScene(const String& SceneName, const String& groupName, SceneManager* yourSceneMgr,
                                   SceneNode* pAttachNode, const String& sPrependNode)
{
    m_sGroupName = groupName;
    // Cleared before the read, so that after a failed read the report tells of this file and not
    // of the last one. parseSceneText does not clear it and relies on its caller for that.
    mReport = LoadReport();
    String text;
    if (!readResource(SceneName, text)) {
        mReport.errorText = "the file is missing or cannot be opened";
        return;
    }
    parseSceneText(text, groupName, yourSceneMgr, pAttachNode, sPrependNode);
}

void DotSceneLoader::parseDotSceneFile(const String& path, const String& groupName, SceneManager* yourSceneMgr,
                                       SceneNode* pAttachNode, const String& sPrependNode)
{
    mReport = LoadReport();
    // Binary mode leaves the line breaks as they are in the file; the error offsets are counted on
    // these bytes.
    std::ifstream in(path, std::ios::binary);
    const String data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly and leave its state flags alone, so what
    // shows here is a failed open. An empty file passes and goes on to the parser as empty text.
    if (!in.good() && !in.eof()) {
        logMessage("[DotSceneLoader] Error creating TiXmlDocument");
        logMessage(path + ": cannot be read");
        mReport.errorText = "the file is missing or cannot be opened";
        return;
    }
    parseSceneText(data, groupName, yourSceneMgr, pAttachNode, sPrependNode);
}

void DotSceneLoader::parseSceneText(const String& text, const String& groupName, SceneManager* yourSceneMgr,
                                    SceneNode* pAttachNode, const String& sPrependNode)
{
    mReport.fileRead = true;
    TiXmlDocument doc;
    // Columns count characters: a tab is one, as the offsets below need.
    doc.SetTabSize(1);
    doc.Parse(text.c_str());
    mReport.wellFormed = !doc.Error();
    if (doc.Error()) {
        mReport.errorText = doc.ErrorDesc();
        // TinyXML gives no place for an error at the end of the text (row and column 0 then).
        size_t errorAt;
        // The report gets the parser's own row and column when there are any, and errorAt is
        // worked out from them. The other branch goes the opposite way: the offset is the text's
        // length and the row and column are counted from it.
        if (doc.ErrorRow() > 0) {
            mReport.errorRow = doc.ErrorRow();
            mReport.errorColumn = doc.ErrorCol();
            errorAt = offsetOf(text, mReport.errorRow, mReport.errorColumn);
        } else {
            endOf(text, mReport.errorRow, mReport.errorColumn);
            errorAt = text.size();
        }
        logMessage("[DotSceneLoader] The TiXmlDocument reported an error at line " +
                   StringConverter::toString(mReport.errorRow) + ", column " +
                   StringConverter::toString(mReport.errorColumn) + ": " + mReport.errorText);
        // dropIncomplete also removes a cut element from the document, so it has to run before the
        // objects are built from it below.
        mReport.nodesAfterError = nodeTags(text, dropIncomplete(doc, text, errorAt));
    }
    // Runs for a document with an error too: the elements completed before the error are still
    // loaded.
    parseSceneDocument(doc, groupName, yourSceneMgr, pAttachNode, sPrependNode);
    if (!mReport.readWhole()) {
        String line = mReport.summary("The scene file");
        // The summary can span several lines; the breaks become blanks so that the log gets a
        // single entry.
        std::replace(line.begin(), line.end(), '\n', ' ');
        logMessage("[DotSceneLoader] " + line);
    }
}

void DotSceneLoader::parseSceneDocument(TiXmlDocument& doc, const String& groupName, SceneManager* yourSceneMgr,
                                        SceneNode* pAttachNode, const String& sPrependNode)
{
    m_sGroupName = groupName;
    mSceneMgr = yourSceneMgr;
    m_sPrependNode = sPrependNode;
    // State left by an earlier load is cleared here. mDepth matters most: an exception that leaves
    // processNode skips its decrement, and a stale depth would make the next load reach the
    // nesting limit too early.
    staticObjects.clear();
    dynamicObjects.clear();
    mDepth = 0;
    mCounts = &mReport;

    TiXmlElement* root = doc.RootElement();
    // Empty text has no root element at all, so the pointer is tested before its name. On this
    // return sceneRoot stays false in the report.
    if (!root || String(root->Value()) != "scene") {
        logMessage("[DotSceneLoader] Error: Invalid .scene File. Missing <scene>");
        return;
    }
    mReport.sceneRoot = true;
    mAttachNode = pAttachNode ? pAttachNode : mSceneMgr->getRootSceneNode();
    // The top of the tree of kept elements: it has no parent, and slot -1 says that it takes no
    // place in one.
    mScene = std::make_shared<KeptElement>(*root, nullptr, -1);
    bool afterRoot = false;
    // Parts beside the root, such as the XML declaration and comments, are copied and sorted by
    // whether they stand before or after it. Clones are needed because the document is a local of
    // parseSceneText and is gone after the load.
    for (const TiXmlNode* part = doc.FirstChild(); part; part = part->NextSibling()) {
        if (part == root)
            afterRoot = true;
        else
            (afterRoot ? mScene->after : mScene->before).emplace_back(part->Clone());
    }
    try {
        processScene(root);
    } catch (const std::exception& e) {
        // Every object step guards itself; this keeps a scene file from ever ending the program.
        logFailure("[DotSceneLoader] Error loading the scene; the rest of the file is skipped!", e);
        mReport.interrupted = true;
    }
    // Reached after an interrupted load as well, so that what was built up to the failure is kept.
    mScene->finish();
    // The file's own parts are written back only for a scene loaded into the whole scene.
    if (mAttachNode == mSceneMgr->getRootSceneNode())
        KeptElement::keepScene(mSceneMgr->getRootSceneNode(), mScene);
    // Lets go of the loader's own reference, so that it does not hold a scene's elements between
    // loads.
    mScene.reset();
}

void DotSceneLoader::parseDotNode(const String& SceneName, const String& groupName, SceneManager* yourSceneMgr,
                                  Vector3 pos, SceneNode* pAttachNode, const String& sPrependNode)
{
    m_sGroupName = groupName;
    mSceneMgr = yourSceneMgr;
    m_sPrependNode = sPrependNode;
    staticObjects.clear();
    dynamicObjects.clear();
    mDepth = 0;
    // A template is no scene load: the last scene load's report stays.
    LoadReport counts;
    // Points at a local report, so mCounts must be set back to mReport on both ways out of this
    // method; otherwise it would dangle after the return.
    mCounts = &counts;

    TiXmlDocument doc;
    TiXmlElement* node = openDocument(SceneName, doc) ? doc.FirstChildElement("node") : nullptr;
    if (!node) {
        mCounts = &mReport;
        return;
    }

    // The object lands on whole coordinates: the template's position plus the insertion point,
    // each cut toward zero.
    const Real offset[3] = {pos.x, pos.y, pos.z};
    const char* const axes[3] = {"x", "y", "z"};
    if (TiXmlElement* position = node->FirstChildElement("position")) {
        // The sum is cut once, not its two parts: a template x of 10.6 and an insertion x of 5.7
        // give 16.3 and so 16, where cutting first would give 15. Toward zero means that -2.5
        // becomes -2.
        for (int i = 0; i < 3; ++i)
            position->SetAttribute(axes[i], truncateToInt(double(getAttribReal(position, axes[i])) + offset[i]));
    } else {
        // A template without a position counts as standing at the origin, so the insertion point
        // alone places it.
        TiXmlElement created("position");
        for (int i = 0; i < 3; ++i)
            created.SetAttribute(axes[i], truncateToInt(offset[i]));
        // First, where a save writes a node's position.
        if (node->FirstChild())
            node->InsertBeforeChild(node->FirstChild(), created);
        else
            node->InsertEndChild(created);
    }

    mAttachNode = pAttachNode ? pAttachNode : mSceneMgr->getRootSceneNode();
    try {
        // The group keeps the template's element as its own, in no slot of the scene file's.
        processNode(node, mSceneMgr->getRootSceneNode(), nullptr);
    } catch (const std::exception& e) {
        logFailure("[DotSceneLoader] Error loading the object; the rest of the file is skipped!", e);
    }
    mCounts = &mReport;
}

String DotSceneLoader::getProperty(const String& ndNm, const String& prop)
{
    for (const nodeProperty& p : nodeProperties) {
        // The first match wins when a node has the same property twice. An empty result stands for
        // a missing property as well as for an empty value.
        if (p.nodeName == ndNm && p.propertyNm == prop)
            return p.valueName;
    }
    return "";
}

std::list<String> DotSceneLoader::getAllNodes(SceneNode* ok)
{
    std::list<String> names;
    getAllNodes(ok, names);
    return names;
}

void DotSceneLoader::getAllNodes(SceneNode* ok, std::list<String>& names)
{
    // Lists a child before its own children, down the whole tree. The start node's own name is not
    // in the list.
    for (Node* child : ok->getChildren()) {
        names.push_back(child->getName());
        if (auto* scene = dynamic_cast<SceneNode*>(child))
            getAllNodes(scene, names);
    }
}

std::list<String> DotSceneLoader::getAllLights()
{
    std::list<String> names;
    // Before the first load there is no scene manager, and the list is empty.
    if (!mSceneMgr)
        return names;
    for (const auto& light : mSceneMgr->getMovableObjects(LightFactory::FACTORY_TYPE_NAME))
        names.push_back(light.first);
    return names;
}

bool DotSceneLoader::nameExists(const std::list<String>& list, const String& name)
{
    for (const String& entry : list) {
        if (entry == name)
            return true;
    }
    return false;
}

void DotSceneLoader::processScene(TiXmlElement* XMLRoot)
{
    String message = "[DotSceneLoader] Parsing dotScene file with version " +
                     getAttrib(XMLRoot, "formatVersion", "unknown");
    if (XMLRoot->Attribute("ID"))
        message += ", id " + String(XMLRoot->Attribute("ID"));
    if (XMLRoot->Attribute("sceneManager"))
        message += ", scene manager " + String(XMLRoot->Attribute("sceneManager"));
    if (XMLRoot->Attribute("minOgreVersion"))
        message += ", min. Ogre version " + String(XMLRoot->Attribute("minOgreVersion"));
    if (XMLRoot->Attribute("author"))
        message += ", author " + String(XMLRoot->Attribute("author"));
    logMessage(message);

    TiXmlElement* element;
    // The assignment inside the condition is meant: FirstChildElement gives null when the element
    // is absent, and a missing part is passed over. It also means that a second element of the
    // same name under the root is not built.
    if ((element = XMLRoot->FirstChildElement("nodes"))) {
        processNodes(element);
        mScene->markBuilt(element);
    }
    if ((element = XMLRoot->FirstChildElement("externals")))
        processExternals(element);
    if ((element = XMLRoot->FirstChildElement("environment")))
        processEnvironment(element);
    if ((element = XMLRoot->FirstChildElement("terrain")))
        processTerrain(element);
    if ((element = XMLRoot->FirstChildElement("userDataReference")))
        processUserDataReference(element);
    if ((element = XMLRoot->FirstChildElement("octree")))
        processOctree(element);
    if ((element = XMLRoot->FirstChildElement("light"))) {
        // A null parent makes a light that hangs on no node. Its element is marked as built only
        // when the light could be made.
        if (processLight(element, nullptr, mScene))
            mScene->markBuilt(element);
    }
    if ((element = XMLRoot->FirstChildElement("camera")))
        processCamera(element);
}

void DotSceneLoader::processNodes(TiXmlElement* XMLNode)
{
    // Made before the nodes, because they take it as the parent of their own kept elements.
    auto kept = std::make_shared<KeptElement>(*XMLNode, mScene, mScene->slotOf(XMLNode));
    for (TiXmlElement* node = XMLNode->FirstChildElement("node"); node; node = node->NextSiblingElement("node")) {
        if (processNode(node, nullptr, kept))
            kept->markBuilt(node);
    }

    TiXmlElement* element;
    // A transform written on the nodes element belongs to the attach node itself, so it moves,
    // turns or scales what hangs below it.
    if ((element = XMLNode->FirstChildElement("position"))) {
        mAttachNode->setPosition(parseVector3(element));
        mAttachNode->setInitialState();
    }
    if ((element = XMLNode->FirstChildElement("rotation"))) {
        mAttachNode->setOrientation(parseQuaternion(element));
        mAttachNode->setInitialState();
    }
    if ((element = XMLNode->FirstChildElement("scale"))) {
        mAttachNode->setScale(parseVector3(element));
        mAttachNode->setInitialState();
    }
    keepInWorld(mAttachNode);
    kept->hasLoadedTransform = true;
    // Read back from the node after keepInWorld, so these are the values in force and not the
    // file's when those were reset.
    kept->loadedPosition = mAttachNode->getPosition();
    kept->loadedOrientation = mAttachNode->getOrientation();
    kept->loadedScale = mAttachNode->getScale();
    kept->finish();
    // For another attach node the element is not stored, in line with parseSceneDocument, which
    // keeps the file's parts for a load into the root.
    if (mAttachNode == mSceneMgr->getRootSceneNode())
        KeptElement::keep(mAttachNode, kept);
}

void DotSceneLoader::processExternals(TiXmlElement*) {}

void DotSceneLoader::processEnvironment(TiXmlElement* XMLNode)
{
    TiXmlElement* element;
    if ((element = XMLNode->FirstChildElement("fog")))
        processFog(element);
    if ((element = XMLNode->FirstChildElement("skyBox")))
        processSkyBox(element);
    if ((element = XMLNode->FirstChildElement("skyDome")))
        processSkyDome(element);
    if ((element = XMLNode->FirstChildElement("skyPlane")))
        processSkyPlane(element);
    if ((element = XMLNode->FirstChildElement("clipping")))
        processClipping(element);
    if ((element = XMLNode->FirstChildElement("colourAmbient")))
        mSceneMgr->setAmbientLight(parseColour(element));
    if ((element = XMLNode->FirstChildElement("colourBackground")))
        parseColour(element); // the viewport's background is the application's
    if ((element = XMLNode->FirstChildElement("userDataReference")))
        processUserDataReference(element);
}

void DotSceneLoader::processTerrain(TiXmlElement*) {}

void DotSceneLoader::processUserDataReference(TiXmlElement*, SceneNode*) {}

void DotSceneLoader::processUserDataReference(TiXmlElement* XMLNode, Entity* pEntity)
{
    // Overload resolution picks this version for an Entity. The id is stored as a String inside an
    // Any, so readers have to cast it back to String; without an id the binding stays as it was.
    if (const char* id = XMLNode->Attribute("id"))
        pEntity->getUserObjectBindings().setUserAny(Any(String(id)));
}

void DotSceneLoader::processOctree(TiXmlElement*) {}

Light* DotSceneLoader::processLight(TiXmlElement* XMLNode, SceneNode* pParent, const std::shared_ptr<KeptElement>& kept)
{
    String name = getAttrib(XMLNode, "name");
    // Light names are unique per scene manager, so this looks through the whole scene. The loop
    // after it looks at the one node, where an entity or camera may already use the name.
    if (nameExists(getAllLights(), name))
        name += timerSuffix();
    while (attachedName(pParent, name))
        name += timerSuffix();

    Light* light = nullptr;
    try {
        light = mSceneMgr->createLight(name);
        if (pParent)
            pParent->attachObject(light);
    } catch (const std::exception& e) {
        // A name still taken after the suffix: this light is skipped, the scene goes on.
        logFailure("[DotSceneLoader] Error creating a light!", e);
        // Non-null here means the light was made but could not be attached; it is destroyed so
        // that it does not stay in the scene without its node.
        if (light)
            mSceneMgr->destroyLight(light);
        ++mCounts->lightsSkipped;
        return nullptr;
    }

    // A type that matches none of these leaves the light with the engine's default type.
    const String type = getAttrib(XMLNode, "type");
    if (type == "point" || type == "radPoint")
        light->setType(Light::LT_POINT);
    else if (type == "directional")
        light->setType(Light::LT_DIRECTIONAL);
    else if (type == "spot")
        light->setType(Light::LT_SPOTLIGHT);

    light->setVisible(getAttribBool(XMLNode, "visible", true));
    light->setCastShadows(getAttribBool(XMLNode, "castShadows", true));

    TiXmlElement* element;
    if ((element = XMLNode->FirstChildElement("position")))
        light->setPosition(parseVector3(element));
    if ((element = XMLNode->FirstChildElement("normal")))
        light->setDirection(parseVector3(element));
    if ((element = XMLNode->FirstChildElement("colourDiffuse")))
        light->setDiffuseColour(parseColour(element));
    if ((element = XMLNode->FirstChildElement("colourSpecular")))
        light->setSpecularColour(parseColour(element));
    if ((element = XMLNode->FirstChildElement("lightRange")))
        processLightRange(element, light);
    if ((element = XMLNode->FirstChildElement("lightAttenuation")))
        processLightAttenuation(element, light);

    // The slot is the element's place in its parent's kept element, or -1 when there is no parent.
    // loadedName takes the name actually given, which may carry a suffix the file does not have.
    auto own = std::make_shared<KeptElement>(*XMLNode, kept, kept ? kept->slotOf(XMLNode) : -1);
    own->loadedName = name;
    own->finish();
    KeptElement::keep(light, own);
    return light;
}

void DotSceneLoader::processCamera(TiXmlElement* XMLNode, SceneNode* pParent)
{
    String name = getAttrib(XMLNode, "name");
    while (attachedName(pParent, name))
        name += timerSuffix();
    getAttrib(XMLNode, "id");
    const Real fov = getAttribReal(XMLNode, "fov", 45);
    const Real aspectRatio = getAttribReal(XMLNode, "aspectRatio", 1.3333f);
    const String projectionType = getAttrib(XMLNode, "projectionType", "perspective");

    Camera* camera = nullptr;
    try {
        camera = mSceneMgr->createCamera(name);
        if (pParent)
            pParent->attachObject(camera);

        // The values are set in this order and a refused one ends the list: with near="0" the
        // engine throws there, and the far distance, position and rotation of this camera are not
        // applied.
        camera->setFOVy(Degree(fov));
        camera->setAspectRatio(aspectRatio);
        if (projectionType == "perspective")
            camera->setProjectionType(PT_PERSPECTIVE);
        else if (projectionType == "orthographic")
            camera->setProjectionType(PT_ORTHOGRAPHIC);

        TiXmlElement* element;
        if ((element = XMLNode->FirstChildElement("clipping"))) {
            camera->setNearClipDistance(getAttribReal(element, "near"));
            camera->setFarClipDistance(getAttribReal(element, "far"));
        }
        if ((element = XMLNode->FirstChildElement("position")))
            camera->setPosition(parseVector3(element));
        if ((element = XMLNode->FirstChildElement("rotation")))
            camera->setOrientation(parseQuaternion(element));
    } catch (const std::exception& e) {
        // A camera name already taken, or a value the engine refuses (a clip distance of 0):
        // what was made stays, the rest of the scene goes on.
        logFailure("[DotSceneLoader] Error creating a camera!", e);
    }
}

SceneNode* DotSceneLoader::processNode(TiXmlElement* XMLNode, SceneNode* pParent, const std::shared_ptr<KeptElement>& kept)
{
    // mDepth is 0 for a top node, so levels 0 to 63 are built and the 65th level is refused. The
    // count takes in the whole skipped subtree, not just its top element.
    if (mDepth >= MAX_NODE_DEPTH) {
        logMessage("[DotSceneLoader] Error: nodes nested deeper than " + StringConverter::toString(MAX_NODE_DEPTH) +
                   " levels are skipped!");
        mCounts->nodesSkipped += nodeElements(XMLNode);
        return nullptr;
    }

    // The prefix is part of the name that is tested, so a nameless node gets a generated name only
    // when the prefix is empty too; with the prefix "a_" it is called "a_".
    String name = m_sPrependNode + getAttrib(XMLNode, "name");
    if (name.empty())
        name = generatedNodeName();
    else if (nameExists(getAllNodes(mSceneMgr->getRootSceneNode()), name))
        name += timerSuffix();

    // Hung on its parent before its transform is set, because keepInWorld below judges the derived
    // position and scale, which depend on the parents.
    MySceneNode* node = new MySceneNode(mSceneMgr, name);
    (pParent ? pParent : mAttachNode)->addChild(node);
    node->setListener(new ListenerNode());
    ++mCounts->nodesLoaded;
    auto own = std::make_shared<KeptElement>(*XMLNode, kept, kept ? kept->slotOf(XMLNode) : -1);

    getAttrib(XMLNode, "id");
    getAttribBool(XMLNode, "isTarget");
    node->setJoint(getAttribBool(XMLNode, "joint"));

    TiXmlElement* element;
    if ((element = XMLNode->FirstChildElement("position"))) {
        node->setPosition(parseVector3(element));
        node->setInitialState();
    }
    if ((element = XMLNode->FirstChildElement("rotation"))) {
        node->setOrientation(parseQuaternion(element));
        node->setInitialState();
    }
    if ((element = XMLNode->FirstChildElement("scale"))) {
        node->setScale(parseVector3(element));
        node->setInitialState();
    }
    // Comes after position and scale are both set, and before the look target, which turns the
    // node from where it finally stands.
    keepInWorld(node);
    if ((element = XMLNode->FirstChildElement("lookTarget")))
        processLookTarget(element, node);
    if ((element = XMLNode->FirstChildElement("trackTarget")))
        processTrackTarget(element, node);

    // The transform the load gave the node (before any walk or edit).
    own->hasLoadedTransform = true;
    own->loadedPosition = node->getPosition();
    own->loadedOrientation = node->getOrientation();
    own->loadedScale = node->getScale();
    own->loadedName = name;

    // Raised just for the nested nodes, so siblings share a depth. The entities, lights and
    // cameras below do not count as levels.
    ++mDepth;
    for (element = XMLNode->FirstChildElement("node"); element; element = element->NextSiblingElement("node")) {
        if (processNode(element, node, own))
            own->markBuilt(element);
    }
    --mDepth;
    for (element = XMLNode->FirstChildElement("entity"); element; element = element->NextSiblingElement("entity")) {
        // An entity that could not be made returns null and its element is not marked as built;
        // the same holds for nested nodes and lights.
        if (processEntity(element, node, own))
            own->markBuilt(element);
    }
    for (element = XMLNode->FirstChildElement("light"); element; element = element->NextSiblingElement("light")) {
        // A light that could not be made (logged) does not make this a light node.
        if (processLight(element, node, own)) {
            node->setTyp(Flags::OMNI_LIGHT);
            own->markBuilt(element);
        }
    }
    // Cameras, and the kinds handled after them, get no kept element of their own, and their
    // elements are not marked as built.
    for (element = XMLNode->FirstChildElement("camera"); element; element = element->NextSiblingElement("camera"))
        processCamera(element, node);
    for (element = XMLNode->FirstChildElement("particleSystem"); element;
         element = element->NextSiblingElement("particleSystem"))
        processParticleSystem(element, node);
    for (element = XMLNode->FirstChildElement("billboardSet"); element;
         element = element->NextSiblingElement("billboardSet"))
        processBillboardSet(element, node);
    for (element = XMLNode->FirstChildElement("plane"); element; element = element->NextSiblingElement("plane"))
        processPlane(element, node);
    if ((element = XMLNode->FirstChildElement("userDataReference")))
        processUserDataReference(element, node);
    own->finish();
    KeptElement::keep(node, own);
    return node;
}

void DotSceneLoader::processLookTarget(TiXmlElement* XMLNode, SceneNode* pParent)
{
    const String nodeName = getAttrib(XMLNode, "nodeName");
    Node::TransformSpace relativeTo = Node::TS_PARENT;
    const String space = getAttrib(XMLNode, "relativeTo");
    if (space == "local")
        relativeTo = Node::TS_LOCAL;
    else if (space == "world")
        relativeTo = Node::TS_WORLD;

    TiXmlElement* element = XMLNode->FirstChildElement("position");
    // Without a point and without a node there is nothing to look at: the node keeps its turn.
    if (!element && nodeName.empty())
        return;
    // The point is a first value: when a node is named as well, its world position replaces it in
    // the try block below.
    Vector3 position = element ? parseVector3(element) : Vector3::ZERO;
    Vector3 localDirection = Vector3::NEGATIVE_UNIT_Z;
    if ((element = XMLNode->FirstChildElement("localDirection")))
        localDirection = parseVector3(element);

    try {
        // An unknown node name throws here and is logged; the node then keeps the orientation it
        // had.
        if (!nodeName.empty())
            position = mSceneMgr->getSceneNode(nodeName)->_getDerivedPosition();
        pParent->lookAt(position, relativeTo, localDirection);
    } catch (const std::exception& e) {
        logFailure("[DotSceneLoader] Error processing a look target!", e);
    }
}

void DotSceneLoader::processTrackTarget(TiXmlElement* XMLNode, SceneNode* pParent)
{
    const String nodeName = getAttrib(XMLNode, "nodeName");
    TiXmlElement* element;
    Vector3 localDirection = Vector3::NEGATIVE_UNIT_Z;
    if ((element = XMLNode->FirstChildElement("localDirection")))
        localDirection = parseVector3(element);
    Vector3 offset = Vector3::ZERO;
    if ((element = XMLNode->FirstChildElement("offset")))
        offset = parseVector3(element);

    try {
        SceneNode* target = mSceneMgr->getSceneNode(nodeName);
        // Unlike a look target, which turns the node once, tracking makes the engine turn it
        // towards the target again as the scene is updated.
        pParent->setAutoTracking(true, target, localDirection, offset);
    } catch (const std::exception& e) {
        logFailure("[DotSceneLoader] Error processing a track target!", e);
    }
}

Entity* DotSceneLoader::processEntity(TiXmlElement* XMLNode, SceneNode* pParent, const std::shared_ptr<KeptElement>& kept)
{
    String name = getAttrib(XMLNode, "name");
    // Entity names are unique in the scene manager, while the second test covers other kinds of
    // object on this node. The loop repeats until both are free.
    while (mSceneMgr->hasEntity(name) || attachedName(pParent, name))
        name += timerSuffix();

    getAttrib(XMLNode, "id");
    const String meshFile = getAttrib(XMLNode, "meshFile");
    const String materialFile = getAttrib(XMLNode, "materialName");
    const bool isStatic = getAttribBool(XMLNode, "static", false);
    // The attribute called "lod" is what makes an entity a wandering figure here; it has no effect
    // on detail levels.
    const bool isNpc = getAttribBool(XMLNode, "lod", false);
    const unsigned int queryFlag = getAttribUint(XMLNode, "queryflag", 0);
    const bool castShadows = getAttribBool(XMLNode, "castShadows", true);

    if (isStatic)
        staticObjects.push_back(name);
    else
        dynamicObjects.push_back(name);

    XMLNode->FirstChildElement("vertexBuffer");
    XMLNode->FirstChildElement("indexBuffer");

    Entity* entity = nullptr;
    try {
        // The mesh is loaded before the entity is made, so that createEntity finds it already
        // loaded with these settings. The two true arguments ask for shadow copies of the vertex
        // and index buffers: the buffers are write-only, and building an edge list has to read
        // them.
        MeshPtr mesh = MeshManager::getSingleton().load(meshFile, m_sGroupName, HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                                                        HardwareBuffer::HBU_STATIC_WRITE_ONLY, true, true);
        entity = mSceneMgr->createEntity(name, meshFile, ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        if (isNpc) {
            // A wandering figure: its listener keeps the walking state and goes with the entity.
            auto* listener = new ListenerEntity(true);
            entity->setListener(listener);
            listener->getNpc(entity)->setGear(2);
        }
        entity->setCastShadows(castShadows);
        if (castShadows && edgeListBuildable(mesh.get()))
            mesh->buildEdgeList();
        if (!materialFile.empty())
            entity->setMaterialName(materialFile, ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        // The file gives a bit number, not a mask: 3 becomes 8. The remainder keeps the shift
        // below 32, beyond which it would be undefined, so 35 also becomes 8, and a missing
        // attribute gives 1.
        entity->setQueryFlags(1u << (queryFlag % 32));
        // Attached last, so a failure in one of the steps above leaves nothing hanging on the
        // node.
        pParent->attachObject(entity);
    } catch (const std::exception& e) {
        logFailure("[DotSceneLoader] Error loading an entity!", e);
        // Half made is not made: the entity is skipped whole (its element stays in the node's).
        if (entity) {
            // Detached before it is destroyed, so that the node keeps no pointer to a dead entity.
            if (entity->isAttached())
                entity->detachFromParent();
            mSceneMgr->destroyEntity(entity);
            entity = nullptr;
        }
    }
    if (!entity) {
        ++mCounts->entitiesSkipped;
        return nullptr;
    }

    TiXmlElement* element;
    // From here on a failure no longer costs the entity: processSubentity catches its own
    // exceptions.
    if ((element = XMLNode->FirstChildElement("userDataReference")))
        processUserDataReference(element, entity);
    if ((element = XMLNode->FirstChildElement("subentities")))
        processSubentity(element, entity);

    auto own = std::make_shared<KeptElement>(*XMLNode, kept, kept ? kept->slotOf(XMLNode) : -1);
    own->loadedName = name;
    own->finish();
    KeptElement::keep(entity, own);
    return entity;
}

void DotSceneLoader::processSubentity(TiXmlElement* XMLNode, Entity* pEntity)
{
    TiXmlElement* element = XMLNode->FirstChildElement("subentity");
    // Elements and sub-entities are matched by position, and the loop ends with the shorter of the
    // two: two elements for a mesh of three parts leave the third part's material alone. The catch
    // inside the loop lets the later parts go on after one bad material.
    for (unsigned int i = 0; i < pEntity->getNumSubEntities() && element;
         ++i, element = element->NextSiblingElement("subentity")) {
        try {
            pEntity->getSubEntity(i)->setMaterialName(getAttrib(element, "materialName"),
                                                      ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        } catch (const std::exception& e) {
            logFailure("[DotSceneLoader] Error loading an entity!", e);
        }
    }
}

void DotSceneLoader::processParticleSystem(TiXmlElement* XMLNode, SceneNode* pParent)
{
    String name = getAttrib(XMLNode, "name");
    getAttrib(XMLNode, "id");
    const String file = getAttrib(XMLNode, "file");
    // Looks at this node's objects. A name taken elsewhere in the scene makes the creation throw,
    // and the system is then skipped with a log entry.
    while (attachedName(pParent, name))
        name += timerSuffix();
    try {
        ParticleSystem* system = mSceneMgr->createParticleSystem(name, file);
        pParent->attachObject(system);
    } catch (const std::exception& e) {
        logFailure("[DotSceneLoader] Error creating a particle system!", e);
    }
}

void DotSceneLoader::processBillboardSet(TiXmlElement*, SceneNode*) {}

void DotSceneLoader::processPlane(TiXmlElement*, SceneNode*) {}

void DotSceneLoader::processFog(TiXmlElement* XMLNode)
{
    const Real expDensity = getAttribReal(XMLNode, "expDensity", 0.001f);
    const Real linearStart = getAttribReal(XMLNode, "linearStart", 0);
    const Real linearEnd = getAttribReal(XMLNode, "linearEnd", 1);

    // A missing or unknown mode stays at none and is still passed on, so such a fog element turns
    // off a fog that was set before.
    FogMode mode = FOG_NONE;
    const String sMode = getAttrib(XMLNode, "mode");
    if (sMode == "exp")
        mode = FOG_EXP;
    else if (sMode == "exp2")
        mode = FOG_EXP2;
    else if (sMode == "linear")
        mode = FOG_LINEAR;

    ColourValue colour = ColourValue::White;
    if (TiXmlElement* element = XMLNode->FirstChildElement("colourDiffuse"))
        colour = parseColour(element);
    mSceneMgr->setFog(mode, colour, expDensity, linearStart, linearEnd);
}

void DotSceneLoader::processSkyBox(TiXmlElement* XMLNode)
{
    const String material = getAttrib(XMLNode, "material");
    const Real distance = getAttribReal(XMLNode, "distance", 5000);
    const bool drawFirst = getAttribBool(XMLNode, "drawFirst", true);
    Quaternion rotation = Quaternion::IDENTITY;
    if (TiXmlElement* element = XMLNode->FirstChildElement("rotation"))
        rotation = parseQuaternion(element);
    try {
        // The material is looked up in the load's own resource group, unlike entity materials,
        // whose group is detected. A bad name costs the sky alone.
        mSceneMgr->setSkyBox(true, material, distance, drawFirst, rotation, m_sGroupName);
    } catch (const std::exception& e) {
        logFailure("[DotSceneLoader] Error processing a sky box!", e);
    }
}

void DotSceneLoader::processSkyDome(TiXmlElement* XMLNode)
{
    const String material = getAttrib(XMLNode, "material");
    const Real curvature = getAttribReal(XMLNode, "curvature", 10);
    const Real tiling = getAttribReal(XMLNode, "tiling", 8);
    const Real distance = getAttribReal(XMLNode, "distance", 4000);
    const bool drawFirst = getAttribBool(XMLNode, "drawFirst", true);
    Quaternion rotation = Quaternion::IDENTITY;
    if (TiXmlElement* element = XMLNode->FirstChildElement("rotation"))
        rotation = parseQuaternion(element);
    try {
        // 16, 16 and -1 are the engine's defaults for the dome's segments; they are written out
        // because the group name comes after them in the parameter list.
        mSceneMgr->setSkyDome(true, material, curvature, tiling, distance, drawFirst, rotation, 16, 16, -1,
                              m_sGroupName);
    } catch (const std::exception& e) {
        logFailure("[DotSceneLoader] Error processing a sky dome!", e);
    }
}

void DotSceneLoader::processSkyPlane(TiXmlElement* XMLNode)
{
    const String material = getAttrib(XMLNode, "material");
    const Real planeX = getAttribReal(XMLNode, "planeX", 0);
    const Real planeY = getAttribReal(XMLNode, "planeY", -1);
    const Real planeZ = getAttribReal(XMLNode, "planeZ", 0);
    const Real planeD = getAttribReal(XMLNode, "planeD", 5000);
    const Real scale = getAttribReal(XMLNode, "scale", 1000);
    const Real bow = getAttribReal(XMLNode, "bow", 0);
    const Real tiling = getAttribReal(XMLNode, "tiling", 10);
    const bool drawFirst = getAttribBool(XMLNode, "drawFirst", true);

    Plane plane;
    // The fields are set directly because the Plane constructor that takes a constant stores it
    // negated. With the defaults, normal (0, -1, 0) and d = 5000, the plane satisfies -y + 5000 =
    // 0: it lies at y = 5000 and faces down.
    plane.normal = Vector3(planeX, planeY, planeZ);
    plane.d = planeD;
    try {
        mSceneMgr->setSkyPlane(true, plane, material, scale, tiling, drawFirst, bow, 1, 1, m_sGroupName);
    } catch (const std::exception& e) {
        logFailure("[DotSceneLoader] Error processing a sky plane!", e);
    }
}

void DotSceneLoader::processClipping(TiXmlElement* XMLNode)
{
    // Read for completeness; the camera's clip distances are the application's.
    getAttribReal(XMLNode, "near", 0);
    getAttribReal(XMLNode, "far", 1);
}

void DotSceneLoader::processLightRange(TiXmlElement* XMLNode, Light* pLight)
{
    const Real inner = getAttribReal(XMLNode, "inner");
    const Real outer = getAttribReal(XMLNode, "outer");
    const Real falloff = getAttribReal(XMLNode, "falloff", 1.0);
    // Angle takes the number in the engine's current angle unit, which is degrees unless the
    // application has changed it.
    pLight->setSpotlightRange(Angle(inner), Angle(outer), falloff);
}

void DotSceneLoader::processLightAttenuation(TiXmlElement* XMLNode, Light* pLight)
{
    const Real range = getAttribReal(XMLNode, "range");
    const Real constant = getAttribReal(XMLNode, "constant");
    const Real linear = getAttribReal(XMLNode, "linear");
    const Real quadratic = getAttribReal(XMLNode, "quadratic");
    pLight->setAttenuation(range, constant, linear, quadratic);
}

String DotSceneLoader::getAttrib(TiXmlElement* XMLNode, const String& attrib, const String& defaultValue)
{
    const char* text = XMLNode->Attribute(attrib.c_str());
    // The default stands for a missing attribute; one that is present but empty gives an empty
    // string.
    return text ? String(text) : defaultValue;
}

Real DotSceneLoader::parseReal(const char* text)
{
    // Longest [sign] digits [. digits] [e [sign] digits] at the start, after blanks.
    const char* p = text;
    // The number is cut out by hand so that trailing text does no harm: " 12.5abc" gives 12.5 and
    // "-.5" gives -0.5.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    bool any = p > digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        any = any || p > fraction;
    }
    // At least one digit is needed before or after the point, so "", "-" and "." give 0.
    if (!any)
        return 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        const char* exponent = q;
        while (*q >= '0' && *q <= '9')
            ++q;
        // The exponent belongs to the number only when it has digits. "1e" and "2em" are read as 1
        // and 2; left in, the bare "e" would make the stream's conversion fail.
        if (q > exponent)
            p = q;
    }
    std::istringstream in(std::string(start, p));
    // The classic locale keeps "." as the decimal point whatever locale the program runs in.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // A number too large for a float becomes 0 and not infinity: "1e99" fits a double but gives 0
    // here. Callers therefore get finite values.
    if (in.fail() || !std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return 0;
    return Real(value);
}

Real DotSceneLoader::getAttribReal(TiXmlElement* XMLNode, const String& attrib, Real defaultValue)
{
    const char* text = XMLNode->Attribute(attrib.c_str());
    return text ? parseReal(text) : defaultValue;
}

unsigned int DotSceneLoader::getAttribUint(TiXmlElement* XMLNode, const String& attrib, unsigned int defaultValue)
{
    const char* text = XMLNode->Attribute(attrib.c_str());
    // Text that is no number gives 0, not the default, which is used for a missing attribute
    // alone.
    return text ? StringConverter::parseUnsignedInt(text, 0) : defaultValue;
}

bool DotSceneLoader::getAttribBool(TiXmlElement* XMLNode, const String& attrib, bool defaultValue)
{
    const char* text = XMLNode->Attribute(attrib.c_str());
    if (!text)
        return defaultValue;
    // The match is exact and case-sensitive: "True" or "yes" read as false, even where the default
    // is true.
    return std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0;
}

Vector3 DotSceneLoader::parseVector3(TiXmlElement* XMLNode)
{
    return Vector3(getAttribReal(XMLNode, "x"), getAttribReal(XMLNode, "y"), getAttribReal(XMLNode, "z"));
}

Quaternion DotSceneLoader::parseQuaternion(TiXmlElement* XMLNode)
{
    Quaternion orientation = Quaternion::IDENTITY;
    // The first attribute found decides the form: qx selects a quaternion, then axisX an axis with
    // an angle in degrees. A quaternion written without qx is not recognised and reads as no
    // rotation.
    if (XMLNode->Attribute("qx")) {
        orientation.x = getAttribReal(XMLNode, "qx");
        orientation.y = getAttribReal(XMLNode, "qy");
        orientation.z = getAttribReal(XMLNode, "qz");
        orientation.w = getAttribReal(XMLNode, "qw");
    } else if (XMLNode->Attribute("axisX")) {
        const Vector3 axis(getAttribReal(XMLNode, "axisX"), getAttribReal(XMLNode, "axisY"),
                           getAttribReal(XMLNode, "axisZ"));
        orientation.FromAngleAxis(Degree(getAttribReal(XMLNode, "angle")), axis);
    } else if (XMLNode->Attribute("angleX")) {
        // Three angles are read and leave the identity: their order of turning is not defined.
        getAttribReal(XMLNode, "angleX");
        getAttribReal(XMLNode, "angleY");
        getAttribReal(XMLNode, "angleZ");
    }
    // Orientations are made unit length: the engine takes a longer quaternion (from qw="2" or an
    // axis that is not unit length) as a rotation and a stretch. Huge components are brought
    // into range first (their squares would overflow), and a zero quaternion (all four 0, or
    // half a turn about a zero axis) reads as no rotation.
    const Real largest = std::max(std::max(std::fabs(orientation.w), std::fabs(orientation.x)),
                                  std::max(std::fabs(orientation.y), std::fabs(orientation.z)));
    // Written as a negation so that a NaN, for which each comparison is false, also ends here.
    if (!(largest > 1e-6f) || !std::isfinite(largest))
        return Quaternion::IDENTITY;
    // Brings the largest component to size 1 before squares are taken. With w = x = 1e30 the
    // squares would overflow a float; scaled they are 1 and 1, and normalising gives 0.7071 for
    // both.
    orientation = orientation * (1 / largest);
    orientation.normalise();
    return orientation;
}

ColourValue DotSceneLoader::parseColour(TiXmlElement* XMLNode)
{
    // Alpha is 1, opaque, when the attribute is absent; an alpha that is present but unreadable
    // gives 0.
    return ColourValue(getAttribReal(XMLNode, "r"), getAttribReal(XMLNode, "g"), getAttribReal(XMLNode, "b"),
                       XMLNode->Attribute("a") ? getAttribReal(XMLNode, "a") : 1);
}

} // namespace Ogre
