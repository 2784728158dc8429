#pragma once
// Loads and saves XML records (any type with an XmlRecord) and edits attributes of an XML
// file in place. Failures of loads and edits are logged through MyLogger.LogError and give
// nothing; saves raise. Main thread only.
//
// Addresses ("://") are fetched only as plain http:// within FetchTimeoutMs (through
// HttpGet), or as file:// inside the data folder; files are written only inside the data
// folder.
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "framework/data/MyLogger.h"
#include "framework/data/XMLScene.h"
#include "framework/data/XmlFiles.h"

namespace XMLData {

// A text resource: "PATH" is the file PATH.xml under the resources folder.
struct XmlTextResource {
    std::string path;
};

class XMLTool {
public:
    // Time limit of a whole fetch, connection included.
    static inline int FetchTimeoutMs = 5000;
    static inline size_t FetchMaxBytes = 16u << 20;

    template <class T>
    static std::optional<T> LoadXml(const std::string& path);
    template <class T>
    static std::optional<T> LoadXml(const std::vector<uint8_t>& bytes) {
        return LoadData<T>(std::string(bytes.begin(), bytes.end()));
    }
    template <class T>
    static std::optional<T> LoadXml(const XmlTextResource& ts) {
        const std::optional<std::string> text = ReadResource(ts.path);
        if (!text) return std::nullopt;
        return LoadData<T>(*text);
    }
    template <class T>
    static std::optional<T> LoadData(const std::string& data);
    // The text form, declared as UTF-16 as an in-memory text is.
    template <class T>
    static std::string GetData(const T& data);
    // Throws std::invalid_argument for null data or an empty path, std::runtime_error
    // "Xml serialization failed!" when the file cannot be written.
    template <class T>
    static void SaveXml(const T* data, const std::string& filepath);

    static void ModifyXmlInformation(const std::string& filepath, int index,
                                     const std::string& nodeName, const std::string& attriName,
                                     const std::string& value);
    static void RemoveXmlInfomation(const std::string& filepath, int index,
                                    const std::string& nodeName);
    static void AddXmlInformation(const std::string& filepath, const std::string& attrName,
                                  const std::string& eleName, const std::string& nodeName,
                                  const std::string& value);
    // Throws when the file or the node is missing.
    static int GeXmlLineCount(const std::string& filepath, const std::string& nodeName);

    // The text behind a path or an address; nullopt (logged) when it cannot be had.
    static std::optional<std::string> ReadSource(const std::string& path);
    // A resource's text; nullopt (logged) when the path is unsafe or the file is missing.
    static std::optional<std::string> ReadResource(const std::string& resourcePath);

private:
    template <class T>
    static T Deserialise(const std::string& text);
    template <class T>
    static pugi::xml_document Serialise(const T& data);
};

template <class T>
T XMLTool::Deserialise(const std::string& text) {
    pugi::xml_document doc;
    std::string error;
    if (!xml_files::Parse(doc, text, error)) throw std::runtime_error(error);
    const pugi::xml_node root = doc.document_element();
    if (!root || std::string_view(root.name()) != XmlRecord<T>::kName)
        throw std::runtime_error(std::string("the root element is not <") + XmlRecord<T>::kName +
                                 ">");
    return XmlRecord<T>::Read(root);
}

template <class T>
pugi::xml_document XMLTool::Serialise(const T& data) {
    pugi::xml_document doc;
    XmlRecord<T>::Write(doc.append_child(XmlRecord<T>::kName), data);
    return doc;
}

template <class T>
std::optional<T> XMLTool::LoadData(const std::string& data) {
    try {
        return Deserialise<T>(data);
    } catch (const std::exception& e) {
        if (VantorHelper::MyLogger::LogError)
            VantorHelper::MyLogger::LogError(std::string("load data error.") + e.what());
        return std::nullopt;
    }
}

template <class T>
std::optional<T> XMLTool::LoadXml(const std::string& path) {
    const std::optional<std::string> text = ReadSource(path);
    if (!text) return std::nullopt;
    if (path.find("://") != std::string::npos) return LoadData<T>(*text);
    try {
        return Deserialise<T>(*text);
    } catch (const XmlFormatError& e) {
        if (auto& log = VantorHelper::MyLogger::LogError) {
            log("load " + path + " error.");
            log("FormatException");
            log(e.what());
        }
    } catch (const std::exception& e) {
        if (VantorHelper::MyLogger::LogError)
            VantorHelper::MyLogger::LogError("load " + path + " error." + e.what());
    }
    return std::nullopt;
}

template <class T>
std::string XMLTool::GetData(const T& data) {
    const pugi::xml_document doc = Serialise(data);
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n";
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
    return out.str();
}

template <class T>
void XMLTool::SaveXml(const T* data, const std::string& filepath) {
    if (!data) throw std::invalid_argument("Parameter humanResource is null!");
    if (filepath.empty()) throw std::invalid_argument("The filepath is null!");
    std::string error;
    const auto file = xml_files::WritablePath(filepath, error);
    pugi::xml_document doc = Serialise(*data);
    auto decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    if (!file || !xml_files::Save(doc, *file, error)) {
        if (VantorHelper::MyLogger::LogError) VantorHelper::MyLogger::LogError(error);
        throw std::runtime_error("Xml serialization failed!");
    }
}

}  // namespace XMLData
