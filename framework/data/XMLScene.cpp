/*
 * Turns scene-layout records into XML nodes and back. Each Write appends children to a node its
 * caller has made, and each Read fills a default record from a node; lists call the Write or Read
 * of their item type, so a layout nests as scenes, objects, then fields. Numbers pass through
 * FormatFloat and ParseFloat, and a bad one throws XmlFormatError out through the enclosing Reads.
 */
#include "framework/data/XMLScene.h"

#include <charconv>
#include <cmath>

namespace XMLData {

std::string FormatFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminator, so the end comes from r.ptr; the shortest form of a float,
    // such as 0.1, fits well within the buffer.
    return std::string(buf, r.ptr);
}

float ParseFloat(const std::string& text) {
    std::string_view s(text);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
        s.remove_suffix(1);
    if (s == "NaN") return NAN;
    if (s == "INF") return INFINITY;
    if (s == "-INF") return -INFINITY;
    // from_chars takes no leading plus; with the trim above, " +1.5 " is read as 1.5.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The pointer check refuses leftovers: 1.5x stops at the x and throws, as 1,5 does at the
    // comma, while 1e50 fails as out of range for a float.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw XmlFormatError("Input string '" + text + "' was not in a correct format.");
    return v;
}

namespace {
void Field(pugi::xml_node node, const char* name, const std::string& text) {
    node.append_child(name).text().set(text.c_str());
}
void Field(pugi::xml_node node, const char* name, float v) {
    Field(node, name, FormatFloat(v));
}
void ReadField(const pugi::xml_node& node, const char* name, std::string& out) {
    if (auto c = node.child(name)) out = c.text().get();
}
// A missing element keeps the caller's default, but one that is present and empty throws.
void ReadField(const pugi::xml_node& node, const char* name, float& out) {
    if (auto c = node.child(name)) out = ParseFloat(c.text().get());
}
template <class T>
void WriteList(pugi::xml_node node, const char* name, const std::vector<T>& items) {
    auto list = node.append_child(name);
    for (const T& item : items) XmlRecord<T>::Write(list.append_child(XmlRecord<T>::kName), item);
}
template <class T>
void ReadList(const pugi::xml_node& node, const char* name, std::vector<T>& out) {
    // A missing list is a null node without children, so out stays empty; children with other
    // names are skipped.
    for (auto c : node.child(name).children(XmlRecord<T>::kName))
        out.push_back(XmlRecord<T>::Read(c));
}
}  // namespace

void XmlRecord<ObjectData>::Write(pugi::xml_node n, const ObjectData& v) {
    Field(n, "Name", v.Name);
    Field(n, "pos_x", v.pos_x);
    Field(n, "pos_y", v.pos_y);
    Field(n, "pos_z", v.pos_z);
    Field(n, "scale_x", v.scale_x);
    Field(n, "scale_y", v.scale_y);
    Field(n, "scale_z", v.scale_z);
    Field(n, "rot_x", v.rot_x);
    Field(n, "rot_y", v.rot_y);
    Field(n, "rot_z", v.rot_z);
}

ObjectData XmlRecord<ObjectData>::Read(const pugi::xml_node& n) {
    ObjectData v;
    ReadField(n, "Name", v.Name);
    ReadField(n, "pos_x", v.pos_x);
    ReadField(n, "pos_y", v.pos_y);
    ReadField(n, "pos_z", v.pos_z);
    ReadField(n, "scale_x", v.scale_x);
    ReadField(n, "scale_y", v.scale_y);
    ReadField(n, "scale_z", v.scale_z);
    ReadField(n, "rot_x", v.rot_x);
    ReadField(n, "rot_y", v.rot_y);
    ReadField(n, "rot_z", v.rot_z);
    return v;
}

void XmlRecord<SceneData>::Write(pugi::xml_node n, const SceneData& v) {
    Field(n, "Name", v.Name);
    WriteList(n, "objs", v.objs);
}

SceneData XmlRecord<SceneData>::Read(const pugi::xml_node& n) {
    SceneData v;
    ReadField(n, "Name", v.Name);
    ReadList(n, "objs", v.objs);
    return v;
}

void XmlRecord<XMLScene>::Write(pugi::xml_node n, const XMLScene& v) {
    WriteList(n, "scenes", v.scenes);
}

XMLScene XmlRecord<XMLScene>::Read(const pugi::xml_node& n) {
    XMLScene v;
    ReadList(n, "scenes", v.scenes);
    return v;
}

}  // namespace XMLData
