/*
 * Parses XML under a depth limit, checks names, and replaces files only with fully written ones.
 * Parsing and file failures come back as false or nullopt with the reason in error. A writer calls
 * WritablePath first and passes its result to Save, since Save itself does not check where the
 * file lies.
 */
#include "framework/data/XmlFiles.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Utf8.h"

namespace xml_files {

namespace {
bool TooDeep(const pugi::xml_node& root) {
    // Walked with an explicit stack: the limit must hold before anything recurses.
    std::vector<std::pair<pugi::xml_node, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // The document is at depth 0 and its root element at 1. Text is a level too, so a limit of
        // 2 would refuse an a holding a b that holds text.
        if (depth > kMaxDepth) return true;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            stack.emplace_back(c, depth + 1);
    }
    return false;
}
}  // namespace

namespace {
// Name-start ranges of the XML standard; the gaps matter, as 0xD7 and 0xF7 are the multiplication
// and division signs.
bool IsNameStart(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}
// The extra characters may follow but not begin a name: a-1 passes, 1a does not.
bool IsNameChar(char32_t c) {
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}
}  // namespace

bool IsXmlName(std::string_view name) {
    const std::u32string chars = engine::DecodeUtf8(name);
    // Bad bytes decode to U+FFFD, which is a name character: only a text that encodes back
    // to itself is valid UTF-8.
    if (chars.empty() || engine::EncodeUtf8(chars) != name) return false;
    if (!IsNameStart(chars[0])) return false;
    for (size_t i = 1; i < chars.size(); ++i)
        if (!IsNameChar(chars[i])) return false;
    return true;
}

bool Parse(pugi::xml_document& doc, std::string_view text, std::string& error) {
    // parse_declaration keeps the XML declaration as a node, so it is still there when the
    // document is saved again.
    const auto r =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration);
    if (!r) {
        error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        return false;
    }
    if (TooDeep(doc)) {
        // Leaves the caller an empty document, not the refused tree.
        doc.reset();
        error = "elements nest deeper than " + std::to_string(kMaxDepth);
        return false;
    }
    return true;
}

bool ParseFile(pugi::xml_document& doc, const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(doc, ss.str(), error);
}

std::optional<std::filesystem::path> WritablePath(std::string_view path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(engine::Application::PersistentDataPath(), ec);
    fs::path p(path);
    if (p.is_relative()) p = base / p;
    // Resolves links and dots even when the file does not exist yet, so the test below sees the
    // real target.
    p = fs::weakly_canonical(p, ec);
    if (ec) {
        error = "bad path " + std::string(path);
        return std::nullopt;
    }
    const auto rel = p.lexically_relative(base);
    // A path like saves/a.xml passes; ../a.xml starts with two dots and the folder itself gives a
    // single dot, so both are refused.
    if (rel.empty() || rel.native().starts_with("..") || rel == ".") {
        error = "path outside the data folder: " + std::string(path);
        return std::nullopt;
    }
    return p;
}

bool Save(const pugi::xml_document& doc, const std::filesystem::path& file, std::string& error,
          unsigned flags) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Written beside the target and then renamed over it, so a failure part way leaves the old
    // file intact.
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + file.string();
            return false;
        }
        doc.save(out, "  ", flags, pugi::encoding_utf8);
        out.close();
        if (!out) {
            error = "writing " + file.string() + " failed";
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        // The message is built before the remove, which overwrites ec.
        error = "cannot replace " + file.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace xml_files
