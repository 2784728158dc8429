#pragma once
// Shared file rules of the XML tools: documents are read with a depth limit, and files are
// written only inside the data folder, replaced whole so a failed write leaves the old file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace xml_files {

inline constexpr int kMaxDepth = 256;

// An element or attribute name that a later read can parse: valid UTF-8 that starts with a
// letter, "_" or ":" and goes on with those, digits, "-" and "." (the XML 1.0 name rules).
bool IsXmlName(std::string_view name);
// Parses text; nullopt with `error` set when it is malformed or nests deeper than kMaxDepth.
bool Parse(pugi::xml_document& doc, std::string_view text, std::string& error);
bool ParseFile(pugi::xml_document& doc, const std::filesystem::path& file, std::string& error);
// A relative path lies under the data folder; an absolute one must already be inside it.
// nullopt (and `error`) for anything that would leave it.
std::optional<std::filesystem::path> WritablePath(std::string_view path, std::string& error);
// Writes the document over the file (through a temporary beside it), making the folder.
bool Save(const pugi::xml_document& doc, const std::filesystem::path& file, std::string& error,
          unsigned flags = pugi::format_default);

}  // namespace xml_files
