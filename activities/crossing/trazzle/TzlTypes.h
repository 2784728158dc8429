#pragma once
// The records the crossing runner's components keep in lists: lane kinds, pick-up kinds,
// timed powerups, shop items and the calls a lane object makes when it is touched. Scene data
// writes each as an object whose keys are the field names; a key left out keeps its default.
#include <string>

#include "engine/core/Core.h"
#include "engine/core/Settings.h"

namespace Trazzle::Types {

struct Lane {
    engine::AssetPath laneObject;  // the stored lane template
    int laneChance = 1;
    float laneWidth = 1;
    float itemChance = 1;
};

struct ObjectDrop {
    engine::AssetPath droppedObject;
    int dropChance = 1;
};

struct Powerup {
    std::string startFunctionA = "SetScoreMultiplier";
    float startParamaterA = 2;
    std::string startFunctionB = "SetScoreMultiplier";
    float startParamaterB = 2;
    float duration = 10;
    float durationMax = 0;
    std::string endFunctionA = "SetScoreMultiplier";
    float endParamaterA = 1;
    std::string endFunctionB = "SetScoreMultiplier";
    float endParamaterB = 1;
    engine::Ref<engine::GameObject> icon;
};

struct ShopItem {
    engine::Ref<engine::GameObject> itemButton;
    int lockState = 0;
    int costToUnlock = 100;
    std::string playerPrefsName = "BimbleUnlock";
};

struct TouchFunction {
    std::string functionName = "CancelMove";
    std::string targetTag = "Player";
    float functionParameter = 0;
};

}  // namespace Trazzle::Types

namespace engine {

template <>
struct SettingTraits<Trazzle::Types::Lane> {
    static constexpr const char* kKind = "lane";
    static void Read(Trazzle::Types::Lane& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct SettingTraits<Trazzle::Types::ObjectDrop> {
    static constexpr const char* kKind = "object drop";
    static void Read(Trazzle::Types::ObjectDrop& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct SettingTraits<Trazzle::Types::Powerup> {
    static constexpr const char* kKind = "powerup";
    static void Read(Trazzle::Types::Powerup& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct SettingTraits<Trazzle::Types::ShopItem> {
    static constexpr const char* kKind = "shop item";
    static void Read(Trazzle::Types::ShopItem& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct SettingTraits<Trazzle::Types::TouchFunction> {
    static constexpr const char* kKind = "touch function";
    static void Read(Trazzle::Types::TouchFunction& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace engine
