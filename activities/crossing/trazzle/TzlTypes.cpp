/*
 * Reads the runner's records from JSON objects by matching each key against a table of field
 * names. The SettingTraits readers build their tables with F, whose entries know how to read their
 * own member type, and hand them to ReadRecord, which walks the keys and rejects unknown ones. A
 * field added to a record therefore needs an entry here before data can set it.
 */
#include "activities/crossing/trazzle/TzlTypes.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

// One table entry. The std::function hides the member's type, so fields of different types can
// share one vector.
template <typename R>
struct Field {
    const char* name;
    std::function<void(R&, const nlohmann::json&, engine::LoadContext&)> read;
};

// M is deduced from the member pointer, which picks the matching SettingTraits reader at compile
// time.
template <typename R, typename M>
Field<R> F(const char* name, M R::*member) {
    return {name, [member](R& r, const nlohmann::json& j, engine::LoadContext& ctx) {
                engine::SettingTraits<M>::Read(r.*member, j, ctx);
            }};
}

// Unknown keys are faults of the data, as for component settings.
template <typename R>
void ReadRecord(R& out, const nlohmann::json& j, engine::LoadContext& ctx, const char* kind,
                const std::vector<Field<R>>& fields) {
    if (!j.is_object()) engine::ThrowSettingType(kind, j);
    // Only keys present in the data are visited, so other fields keep what out already held.
    // Fields read before a fault stay written.
    for (const auto& [key, value] : j.items()) {
        const Field<R>* f = nullptr;
        for (const auto& c : fields)
            if (key == c.name) f = &c;
        if (f == nullptr)
            throw engine::LoadError(std::string(kind) + " has no field '" + key + "'");
        try {
            f->read(out, value, ctx);
        } catch (const engine::LoadError& e) {
            // Puts the key in front of the message, so a fault in a lane's width starts with
            // "laneWidth: ".
            throw engine::LoadError(key + ": " + e.what());
        }
    }
}

}  // namespace

namespace engine {

using namespace Trazzle::Types;

void SettingTraits<Lane>::Read(Lane& out, const nlohmann::json& j, LoadContext& ctx) {
    ReadRecord<Lane>(out, j, ctx, kKind,
                     {F("laneObject", &Lane::laneObject), F("laneChance", &Lane::laneChance),
                      F("laneWidth", &Lane::laneWidth), F("itemChance", &Lane::itemChance)});
}

void SettingTraits<ObjectDrop>::Read(ObjectDrop& out, const nlohmann::json& j, LoadContext& ctx) {
    ReadRecord<ObjectDrop>(
        out, j, ctx, kKind,
        {F("droppedObject", &ObjectDrop::droppedObject), F("dropChance", &ObjectDrop::dropChance)});
}

void SettingTraits<Powerup>::Read(Powerup& out, const nlohmann::json& j, LoadContext& ctx) {
    // The key strings, spelling included, are the data format: changing one makes data written
    // with it fail as unknown.
    ReadRecord<Powerup>(
        out, j, ctx, kKind,
        {F("startFunctionA", &Powerup::startFunctionA),
         F("startParamaterA", &Powerup::startParamaterA),
         F("startFunctionB", &Powerup::startFunctionB),
         F("startParamaterB", &Powerup::startParamaterB), F("duration", &Powerup::duration),
         F("durationMax", &Powerup::durationMax), F("endFunctionA", &Powerup::endFunctionA),
         F("endParamaterA", &Powerup::endParamaterA), F("endFunctionB", &Powerup::endFunctionB),
         F("endParamaterB", &Powerup::endParamaterB), F("icon", &Powerup::icon)});
}

void SettingTraits<ShopItem>::Read(ShopItem& out, const nlohmann::json& j, LoadContext& ctx) {
    ReadRecord<ShopItem>(
        out, j, ctx, kKind,
        {F("itemButton", &ShopItem::itemButton), F("lockState", &ShopItem::lockState),
         F("costToUnlock", &ShopItem::costToUnlock),
         F("playerPrefsName", &ShopItem::playerPrefsName)});
}

void SettingTraits<TouchFunction>::Read(TouchFunction& out, const nlohmann::json& j,
                                        LoadContext& ctx) {
    ReadRecord<TouchFunction>(
        out, j, ctx, kKind,
        {F("functionName", &TouchFunction::functionName), F("targetTag", &TouchFunction::targetTag),
         F("functionParameter", &TouchFunction::functionParameter)});
}

}  // namespace engine
