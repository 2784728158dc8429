/*
 * Holds the settings in a static list and moves them between memory and an XML file. Initialize
 * fills the list from the file, Get, Set, Remove and Clear work on memory alone, and changes reach
 * the disk only through Save. Values are written as text, so whatever type was passed to Set, a
 * reload brings back a string.
 */
#include "framework/data/KSetting.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "framework/data/XmlFiles.h"

namespace {
auto FindKey(auto& settings, const std::string& key) {
    return std::find_if(settings.begin(), settings.end(),
                        [&](const auto& e) { return e.first == key; });
}
}  // namespace

std::string KSetting::FilePath() {
    return engine::Application::PersistentDataPath() + "/" + s_setting_file_name;
}

bool KSetting::Initialize() {
    if (mIsInitialize) return true;
    // Set before reading, so a failed load is not tried again: later calls return true until Reset
    // clears the flag.
    mIsInitialize = true;
    std::error_code ec;
    // With the error code, a failed check does not throw and counts as a missing file.
    if (!std::filesystem::exists(FilePath(), ec)) return true;
    pugi::xml_document doc;
    std::string error;
    if (!xml_files::ParseFile(doc, FilePath(), error)) {
        engine::Log::ErrorF("KSetting: {}", error);
        return false;
    }
    const pugi::xml_node first = doc.first_child();
    // The root is taken as the second top-level node, after the declaration that Save writes
    // first.
    const pugi::xml_node root = first ? first.next_sibling() : pugi::xml_node();
    if (!root) {
        engine::Log::Error("KSetting: the settings file has no node before its root");
        return false;
    }
    // A root of another name counts as holding no settings, not as a fault.
    if (std::string_view(root.name()) != "Setting") return true;
    for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
        const pugi::xml_attribute key = item.attribute("Key");
        const pugi::xml_attribute value = item.attribute("Value");
        if (!key || !value) {
            engine::Log::Error("KSetting: an Item without Key or Value");
            return false;
        }
        // Also catches a key that Set added before the load, since both share one list.
        if (FindKey(mSettings, key.value()) != mSettings.end()) {
            engine::Log::ErrorF("KSetting: the key '{}' is already present", key.value());
            return false;
        }
        mSettings.emplace_back(key.value(), game_model::DataValue(std::string(value.value())));
    }
    return true;
}

game_model::DataValue KSetting::Get(const std::string& key) {
    const auto it = FindKey(mSettings, key);
    return game_model::DataValue(it == mSettings.end() ? std::string() : it->second.ToString());
}

void KSetting::Set(const std::string& key, const game_model::DataValue& value) {
    const auto it = FindKey(mSettings, key);
    // Replacing in place keeps the key's position, and so its order in the saved file.
    if (it != mSettings.end())
        it->second = value;
    else
        mSettings.emplace_back(key, value);
}

void KSetting::Remove(const std::string& key) {
    const auto it = FindKey(mSettings, key);
    if (it != mSettings.end()) mSettings.erase(it);
}

void KSetting::Clear() {
    mSettings.clear();
}

bool KSetting::Save() {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child("Setting");
    for (const auto& [key, value] : mSettings) {
        auto item = root.append_child("Item");
        item.append_attribute("Key") = key.c_str();
        item.append_attribute("Value") = value.ToString().c_str();
    }
    std::string error;
    if (!xml_files::Save(doc, FilePath(), error)) {
        engine::Log::ErrorF("KSetting: {}", error);
        return false;
    }
    return true;
}

void KSetting::Reset() {
    mSettings.clear();
    mIsInitialize = false;
}
