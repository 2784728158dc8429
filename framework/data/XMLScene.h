#pragma once
// Scene-layout records and how each is written as XML: an element named after the record,
// one child element per field in field order, lists holding one element per item.
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace XMLData {

// A field whose text is not a number.
struct XmlFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ObjectData {
    std::string Name;
    float pos_x = 0, pos_y = 0, pos_z = 0;
    float scale_x = 0, scale_y = 0, scale_z = 0;
    float rot_x = 0, rot_y = 0, rot_z = 0;
    bool operator==(const ObjectData&) const = default;
};

struct SceneData {
    std::string Name;
    std::vector<ObjectData> objs;
    bool operator==(const SceneData&) const = default;
};

struct XMLScene {
    std::vector<SceneData> scenes;
    bool operator==(const XMLScene&) const = default;
};

// Specialised for every record the XML tool can read and write.
template <class T>
struct XmlRecord;

template <>
struct XmlRecord<ObjectData> {
    static constexpr const char* kName = "ObjectData";
    static void Write(pugi::xml_node node, const ObjectData& v);
    static ObjectData Read(const pugi::xml_node& node);
};
template <>
struct XmlRecord<SceneData> {
    static constexpr const char* kName = "SceneData";
    static void Write(pugi::xml_node node, const SceneData& v);
    static SceneData Read(const pugi::xml_node& node);
};
template <>
struct XmlRecord<XMLScene> {
    static constexpr const char* kName = "XMLScene";
    static void Write(pugi::xml_node node, const XMLScene& v);
    static XMLScene Read(const pugi::xml_node& node);
};

// Floats always with '.', whatever the locale; shortest text that reads back the same.
std::string FormatFloat(float v);
// Throws XmlFormatError for text that is not a whole number.
float ParseFloat(const std::string& text);

}  // namespace XMLData
