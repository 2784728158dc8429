/*
 * Fetches XML text for the loaders and edits XML files in place. The reads return nullopt after
 * logging the reason. The three edits share one path through Edit: resolve the file inside the
 * data folder, parse it, let a lambda change the tree, save it. The helpers throw on trouble and
 * Edit turns that into a log line. GeXmlLineCount works outside Edit, so its exceptions reach the
 * caller.
 */
#include "framework/data/XMLTool.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/scene/Resources.h"
#include "framework/util/HttpGet.h"

namespace XMLData {

namespace {

// The sink can be set to an empty function, and calling that would throw.
void LogError(const std::string& line) {
    if (VantorHelper::MyLogger::LogError) VantorHelper::MyLogger::LogError(line);
}

std::optional<std::string> ReadLocal(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file gives an empty string, not nullopt.
    return ss.str();
}

}  // namespace

std::optional<std::string> XMLTool::ReadSource(const std::string& path) {
    if (path.find("://") != std::string::npos) {
        std::string error;
        if (path.starts_with("file://")) {
            // Local addresses only reach into the data folder.
            std::error_code ec;
            const auto base =
                std::filesystem::weakly_canonical(engine::Application::PersistentDataPath(), ec);
            const auto file = std::filesystem::weakly_canonical(path.substr(7), ec);
            // With links and dots resolved, the relative form tells inside from outside: for base
            // /data, /data/a.xml gives a.xml and passes, while /etc/a.xml gives ../etc/a.xml and
            // is refused.
            const auto rel = file.lexically_relative(base);
            if (ec || rel.empty() || rel.native().starts_with("..")) {
                LogError("load " + path + " error.refused: outside the data folder");
                return std::nullopt;
            }
            auto text = ReadLocal(file);
            if (!text) LogError("File does not exist : " + path);
            return text;
        }
        auto body = HttpGet::Fetch(path, FetchTimeoutMs, error, FetchMaxBytes);
        if (!body) LogError("load " + path + " error." + error);
        return body;
    }
    std::error_code ec;
    // Opening a directory can succeed on some systems, so the type is checked first.
    if (!std::filesystem::is_regular_file(path, ec)) {
        LogError("File does not exist : " + path);
        return std::nullopt;
    }
    auto text = ReadLocal(path);
    if (!text) LogError("File does not exist : " + path);
    return text;
}

std::optional<std::string> XMLTool::ReadResource(const std::string& resourcePath) {
    const auto file = engine::Resources::PathOf(resourcePath, ".xml");
    std::optional<std::string> text;
    if (!file.empty()) text = ReadLocal(file);
    if (!text) LogError("load data error.no text resource " + resourcePath);
    return text;
}

namespace {

// Loads the file for an edit; throws with the reason.
pugi::xml_document LoadForEdit(const std::string& filepath, std::filesystem::path& file) {
    std::string error;
    const auto writable = xml_files::WritablePath(filepath, error);
    if (!writable) throw std::runtime_error(error);
    // Handed back so that SaveEdit writes the very file that was parsed.
    file = *writable;
    pugi::xml_document doc;
    if (!xml_files::ParseFile(doc, file, error)) throw std::runtime_error(error);
    return doc;
}

// Takes the first match; an expression that selects an attribute yields no node and throws too.
// The result points into doc and is valid only while doc lives.
pugi::xml_node Select(const pugi::xml_document& doc, const std::string& xpath) {
    const pugi::xml_node node = doc.select_node(xpath.c_str()).node();
    if (!node) throw std::runtime_error("no node at " + xpath);
    return node;
}

// Text children count as well as elements: in an element holding text and then b, b has index 1. A
// negative index matches nothing and throws.
pugi::xml_node ChildAt(const pugi::xml_node& node, int index) {
    int i = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling(), ++i)
        if (i == index) return c;
    throw std::runtime_error("no child at position " + std::to_string(index));
}

void SaveEdit(const pugi::xml_document& doc, const std::filesystem::path& file) {
    std::string error;
    if (!xml_files::Save(doc, file, error)) throw std::runtime_error(error);
}

template <class Fn>
void Edit(const std::string& filepath, Fn fn) {
    try {
        std::filesystem::path file;
        pugi::xml_document doc = LoadForEdit(filepath, file);
        fn(doc);
        // Reached only when fn did not throw, so a failed change leaves the file as it was.
        SaveEdit(doc, file);
    } catch (const pugi::xpath_exception& e) {
        LogError(std::string(" data error.") + e.what());
    } catch (const std::exception& e) {
        LogError(std::string(" data error.") + e.what());
    }
}

}  // namespace

// nodeName is an XPath and index a position among that node's children: with /r, 1, id and 9, the
// second child of r gets id=9. A missing attribute is an error, not created.
void XMLTool::ModifyXmlInformation(const std::string& filepath, int index,
                                   const std::string& nodeName, const std::string& attriName,
                                   const std::string& value) {
    Edit(filepath, [&](pugi::xml_document& doc) {
        pugi::xml_node child = ChildAt(Select(doc, nodeName), index);
        if (child.type() != pugi::node_element)
            throw std::runtime_error("the child is not an element");
        pugi::xml_attribute a = child.attribute(attriName.c_str());
        if (!a) throw std::runtime_error("no attribute " + attriName);
        a.set_value(value.c_str());
    });
}

// Empties the child but leaves it in place, so the indexes of its siblings do not shift.
void XMLTool::RemoveXmlInfomation(const std::string& filepath, int index,
                                  const std::string& nodeName) {
    Edit(filepath, [&](pugi::xml_document& doc) {
        pugi::xml_node child = ChildAt(Select(doc, nodeName), index);
        while (child.first_attribute()) child.remove_attribute(child.first_attribute());
        while (child.first_child()) child.remove_child(child.first_child());
    });
}

// attrName is the XPath of the parent and nodeName the new attribute: /r, item, id and 7 append to
// r an item element with id=7.
void XMLTool::AddXmlInformation(const std::string& filepath, const std::string& attrName,
                                const std::string& eleName, const std::string& nodeName,
                                const std::string& value) {
    Edit(filepath, [&](pugi::xml_document& doc) {
        // pugixml writes any name it is given; one outside the name rules would leave a file
        // no later read can parse.
        if (!xml_files::IsXmlName(eleName))
            throw std::runtime_error("<" + eleName + "> is not a valid element name");
        if (!xml_files::IsXmlName(nodeName))
            throw std::runtime_error(nodeName + " is not a valid attribute name");
        pugi::xml_node parent = Select(doc, attrName);
        pugi::xml_node e = parent.append_child(eleName.c_str());
        // Null when the XPath picked a node that cannot hold children, such as text.
        if (!e) throw std::runtime_error("cannot add <" + eleName + ">");
        e.append_attribute(nodeName.c_str()) = value.c_str();
    });
}

// Counts the same children that ChildAt steps through, so valid edit indexes run from 0 to one
// less than the result.
int XMLTool::GeXmlLineCount(const std::string& filepath, const std::string& nodeName) {
    pugi::xml_document doc;
    std::string error;
    if (!xml_files::ParseFile(doc, filepath, error)) throw std::runtime_error(error);
    int n = 0;
    for (pugi::xml_node c = Select(doc, nodeName).first_child(); c; c = c.next_sibling()) ++n;
    return n;
}

}  // namespace XMLData
