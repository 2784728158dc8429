/*
 * Places puppies in a scene and sets each one up from table rows and saved values. Generate and
 * Replace clone a template and name the clone after its key; Awake parses that name back into
 * mKey, which the row, level, lock and dress lookups then use. Start runs SuperStart, which fills
 * the dress containers and adds shadow, collider, touch zones and effect anchor. Dress calls share
 * mLocations, mDresses and mClothFxs, so InitDress has to run before them. The speech bubble is a
 * separate timer loop.
 */
#include "game_model/Animal.h"

#include "engine/tween/Tween.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Instantiate.h"
#include "game_model/AniTags.h"
#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "game_model/tables/AniLevelTemplate.h"
#include "game_model/tables/AniTemplate.h"
#include "game_model/tables/DressUpTemplate.h"

namespace game_model {

namespace {

// Upper end of the yard range; with the lower bound in IsLockedAni it covers keys 1001 to 1012.
constexpr int kLastYardPuppy = 1012;

// A null parent gives null, so InitDress can pass on a spine object that was not found without
// testing it.
engine::GameObject* FindInAllChildren(engine::GameObject* parent, std::string_view name) {
    engine::Transform* t = parent ? parent->GetTransform().FindInAllChildren(name) : nullptr;
    return t ? &t->GetGameObject() : nullptr;
}

// Looks one level down and returns the first match; an object of the same name deeper in the model
// is not found.
engine::GameObject* FindDirectChild(engine::GameObject* parent, std::string_view name) {
    if (parent == nullptr) return nullptr;
    for (const auto& child : parent->Children())
        if (child->Name() == name) return child.get();
    return nullptr;
}

// The layer the yard's touch finds touch zones on. Named here when no one has yet.
int CharLayer() {
    int layer = engine::Layers::NameToLayer("CHAR");
    if (layer >= 0) return layer;
    // The first unnamed slot from 8 to 31 takes the name, so later calls find it by name and
    // return above.
    for (int slot = 8; slot < 32; ++slot) {
        if (engine::Layers::LayerToName(slot).empty()) {
            engine::Layers::Define(slot, "CHAR");
            return slot;
        }
    }
    // With all of those slots named, touch zones end up on layer 0.
    return 0;
}

std::optional<int> ParseKey(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be a number: "1005" gives 1005, while "1005 (1)" stops at the blank
    // and gives nothing, as does an empty name.
    if (ec != std::errc() || at != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

void Animal::Describe(engine::TypeBuilder<Animal>& t) {
    t.Setting("bInitCollider", &Animal::bInitCollider)
        .Enum("CurShadowType", &Animal::CurShadowType,
              {{"Projector", ShadowType::Projector},
               {"Plane", ShadowType::Plane},
               {"None", ShadowType::None}})
        .Method("OnPurchased", &Animal::OnPurchased)
        .Method("HideTouchObj", &Animal::HideTouchObj)
        .Method("ShowTouchObj", &Animal::ShowTouchObj)
        .Method("HideDialogue", &Animal::HideDialogue)
        .Method("ShowRandomDialogTips", &Animal::ShowRandomDialogTips);
}

// ---- speech bubble ----

namespace {
void FadeLabel(const engine::Ref<engine::UILabel>& label, float to) {
    if (!label) return;
    // An earlier fade on this label is dropped first; otherwise two tweens would both write its
    // alpha.
    engine::Tweens::Kill(label.Get());
    // The fade starts from the alpha the label has now. Both lambdas test the reference on each
    // call, because the label may be gone before the 0.3 s are over.
    engine::Tweens::To<float>([label] { return label ? label->Alpha() : 0.0f; },
                              [label](float a) {
                                  if (label) label->SetAlpha(a);
                              },
                              to, 0.3f)
        .SetTarget(label.Get());
}
}  // namespace

void Animal::ShowDialogue(const std::string& text) {
    if (mTipsContent) {
        mTipsContent->SetText(text);
        // FadeLabel starts from the current alpha, so without this reset a label that is already
        // visible would not fade in.
        mTipsContent->SetAlpha(0);
        FadeLabel(mTipsContent, 1);
    }
    // Both pending calls are dropped before the new timer starts: a second text shown 3 s after
    // the first stays until second 8 instead of vanishing at second 5.
    CancelInvoke(&Animal::HideDialogue);
    CancelInvoke(&Animal::ShowRandomDialogTips);
    Invoke(&Animal::HideDialogue, 5.0f);
}

void Animal::HideDialogue() {
    FadeLabel(mTipsContent, 0);
    if (mTipsBg) mTipsBg->SetWidth(32);
    // This closes a loop: ShowRandomDialogTips calls ShowDialogue, which schedules this method
    // again, so the cycle goes on until the pending call is cancelled.
    Invoke(&Animal::ShowRandomDialogTips, static_cast<float>(engine::Random::Range(5, 12)));
}

void Animal::ShowRandomDialogTips() {
    ShowDialogue("");
}

// ---- placement ----

engine::GameObject* Animal::CloneModel(int key, engine::Transform* parent) {
    const AniTemplate* row = AniTemplate::Tem(key);
    if (row == nullptr) {
        engine::Log::ErrorF("No puppy row {}", key);
        return nullptr;
    }
    engine::GameObject* go =
        engine::InstantiateChild(std::string(kPrefabFolder) + row->PrefabName, parent, true);
    if (go == nullptr) return nullptr;
    // Awake reads the key from this name, so it has to be set before Generate adds the component.
    go->SetName(std::to_string(key));
    return go;
}

void Animal::TakePlace(int key, Animal& ani, engine::GameObject& replaceTarget, bool autoDestroy) {
    engine::Transform& from = replaceTarget.GetTransform();
    engine::Transform& to = ani.GetTransform();
    // Local values can be copied as they are because Replace made the clone under the
    // placeholder's own parent.
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    // The key given, not the component's: under an inactive parent it has not woken yet and
    // still holds its default.
    to.SetLocalScale(from.LocalScale() * GameManager::Instance().PlacementScale(key));
    // Comes last, since the placeholder's transform is read above.
    if (autoDestroy) engine::Object::Destroy(&replaceTarget);
}

Animal* Animal::Generate(int key, engine::Transform* parent, const engine::Vec3& offset) {
    return Generate<Animal>(key, parent, offset);
}

Animal* Animal::Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget,
                        int level) {
    return Replace<Animal>(key, replaceTarget, autoDesrotyTarget, level);
}

Animal* Animal::Replace(engine::GameObject* go) {
    return Replace<Animal>(GameManager::Instance().SelectAniKey(), go, true, 1);
}

// ---- creation ----

void Animal::Awake() {
    // A name that is no plain number leaves mKey at its current value, 1001 by default. The key is
    // set before SuperAwake so that overrides can already use it.
    if (const auto key = ParseKey(GetGameObject().Name())) mKey = *key;
    SuperAwake();
}

void Animal::Start() {
    SuperStart();
}

void Animal::SuperAwake() {
    mGM = &GameManager::Instance();
    mAniTags = GetGameObject().GetComponent<AniTags>();
}

// An override that does not chain here leaves mLocations empty, and hats, glasses and collars then
// find no mount.
void Animal::SuperStart() {
    InitDress();
    InitShadow();
    if (bInitCollider) InitAniCollider();
    InitAniAnimations();
    InitPos();
}

// ---- key and rows ----

const AniTemplate* Animal::Template() const {
    return AniTemplate::Tem(mKey);
}

int Animal::Level() const {
    return GameManager::Instance().QueryAniLevel(mKey);
}

// The level is queried on each call and nothing is cached here, so a pointer kept from an earlier
// call may be the row of an old level.
const AniLevelTemplate* Animal::LevelTemplate() const {
    return AniLevelTemplate::Tem(mKey, Level());
}

int Animal::Exp() const {
    return GameManager::Instance().QueryAniExp(mKey);
}

void Animal::Exp(int value) {
    GameManager::Instance().SetAniExp(mKey, value);
}

// Writing the experience back unchanged makes the setter save the level that belongs to it, which
// brings the two into agreement.
void Animal::InitAniLevel() {
    Exp(Exp());
}

// ---- lock ----

bool Animal::IsLockedAni() const {
    if (mKey <= kLastYardPuppy && mKey >= 1001) return false;
    // The comparison is exact, so "False" still reads as locked. DataValue(false) is stored as
    // "False", so an unlock has to be saved as the lower-case text.
    return UserData::Instance().GetValue("Lock_" + std::to_string(mKey)).ToString() != "false";
}

// Works the flag out again instead of just clearing it: the puppy is locked only if its row has
// IsLock set and its lock record is not "false". A key without a row counts as unlocked.
void Animal::OnPurchased() {
    const AniTemplate* row = Template();
    mIsLocked = row != nullptr && row->IsLock && IsLockedAni();
}

// ---- dresses ----

const char* Animal::LocationName(DressLocation location) {
    switch (location) {
        case DressLocation::Hat:
            return "Hat";
        case DressLocation::Glass:
            return "Glass";
        case DressLocation::Collar:
            return "Collar";
        case DressLocation::Cloth:
            return "Cloth";
        case DressLocation::Count:
            break;
    }
    return "Count";
}

// Hat on puppy 1003 gives "[Dress]_1003_Hat"; the value saved under it is a dress key.
std::string Animal::ToDogDressKey(DressLocation location, int dogKey) {
    return "[Dress]_" + std::to_string(dogKey) + "_" + LocationName(location);
}

// The dress key is part of the name, so each dress keeps its own hue per puppy and location, even
// while another one is worn.
std::string Animal::ToDogDressHueKey(DressLocation location, int dogKey,
                                     std::string_view dressKey) {
    return "[DressHue]_" + std::to_string(dogKey) + "_" + LocationName(location) + "_" +
           std::string(dressKey);
}

std::string Animal::GetDress(DressLocation location) const {
    return UserData::Instance().GetValue(ToDogDressKey(location, mKey), DataValue("")).ToString();
}

int Animal::GetDressHue(DressLocation location, std::string_view dresskey) const {
    return UserData::Instance()
        .GetValue(ToDogDressHueKey(location, mKey, dresskey), DataValue(-1))
        .ToInt();
}

// A key that was never entered and one entered with a null object both give null;
// InstantiateDressOnce does tell them apart.
engine::GameObject* Animal::DressObject(std::string_view dressKey) const {
    const auto it = mDresses.find(dressKey);
    return it == mDresses.end() ? nullptr : it->second.Get();
}

// Count, or a number outside the enum, gives null instead of reading past the array.
engine::GameObject* Animal::LocationObject(DressLocation location) const {
    const auto index = static_cast<size_t>(location);
    return index < mLocations.size() ? mLocations[index].Get() : nullptr;
}

void Animal::InitDress() {
    mClothFxs.clear();
    mDresses.clear();
    engine::GameObject& self = GetGameObject();
    engine::GameObject* spine = FindDirectChild(&self, "cu_puppy_spine");
    // Cloth dresses are direct children of the puppy, so the puppy itself is their location; the
    // other three locations are searched for below the spine object.
    mLocations[static_cast<size_t>(DressLocation::Cloth)] = &self;
    mLocations[static_cast<size_t>(DressLocation::Hat)] = FindInAllChildren(spine, "location_Hat");
    mLocations[static_cast<size_t>(DressLocation::Glass)] =
        FindInAllChildren(spine, "location_Glass");
    mLocations[static_cast<size_t>(DressLocation::Collar)] =
        FindInAllChildren(spine, "location_Collar");

    // Cloth dresses are looked up in the model and not cloned. Each starts hidden, and an object
    // the model lacks is still entered as null under its key.
    for (const DressUpTemplate& row : DressUpTemplate::Dic()) {
        if (row.DressType != static_cast<int>(DressLocation::Cloth)) continue;
        engine::GameObject* fx = FindDirectChild(spine, row.DressEeffect);
        engine::GameObject* dress = FindDirectChild(&self, row.PrefabName);
        if (fx != nullptr) fx->SetActive(false);
        if (dress != nullptr) dress->SetActive(false);
        mClothFxs[row.key] = fx;
        mDresses[row.key] = dress;
    }

    constexpr std::array kOrder{DressLocation::Glass, DressLocation::Cloth, DressLocation::Hat,
                                DressLocation::Collar};
    // The saved choices are collected first and then applied with updateValue false, so restoring
    // a puppy's look writes nothing back to the save.
    std::array<std::string, static_cast<size_t>(DressLocation::Count)> worn;
    for (DressLocation location :
         {DressLocation::Glass, DressLocation::Collar, DressLocation::Hat, DressLocation::Cloth})
        worn[static_cast<size_t>(location)] = GetDress(location);
    for (DressLocation location : kOrder)
        SetDress(location, worn[static_cast<size_t>(location)], false, false);
    for (DressLocation location : kOrder) {
        const std::string& key = worn[static_cast<size_t>(location)];
        // For a location with nothing worn the key is empty and SetDressHue returns at once,
        // whatever hue was read.
        SetDressHue(location, key, GetDressHue(location, key), false);
    }
}

void Animal::HideDresses(DressLocation location) {
    for (const auto& [key, dress] : mDresses) {
        const DressUpTemplate* row = DressUpTemplate::Tem(key);
        // mDresses mixes the dresses of all locations, so the row's type decides which ones to
        // hide. A key without a row is left as it is.
        if (row == nullptr || row->DressType != static_cast<int>(location)) continue;
        if (engine::GameObject* go = dress.Get()) go->SetActive(false);
    }
}

void Animal::SetDress(DressLocation location, const std::string& key, bool changeEffect,
                      bool updateValue) {
    // Saved before any lookup, so the choice is kept even if the dress cannot be shown. An empty
    // key is saved too and records that nothing is worn.
    if (updateValue) UserData::Instance().SetValue(ToDogDressKey(location, mKey), DataValue(key));
    HideDresses(location);
    if (location == DressLocation::Cloth) {
        // A cloth dress can have two objects, one under the spine and one under the puppy.
        // HideDresses covers only the second, so the first kind is switched off here.
        for (const auto& [fxKey, fx] : mClothFxs)
            if (engine::GameObject* go = fx.Get()) go->SetActive(false);
        if (key.empty()) return;
        if (const auto it = mClothFxs.find(key); it != mClothFxs.end() && it->second)
            it->second->SetActive(true);
        if (engine::GameObject* dress = DressObject(key)) dress->SetActive(true);
        if (changeEffect) engine::InstantiateChild(kClothEffect, &GetTransform(), true);
        return;
    }
    if (key.empty()) return;
    // These dresses are cloned on first use and afterwards only switched on and off.
    InstantiateDressOnce(key);
    engine::GameObject* dress = DressObject(key);
    if (dress == nullptr) return;
    dress->SetActive(true);
    // The effect is attached to the dress's parent, so hiding the dress again does not hide the
    // effect with it.
    if (changeEffect) engine::InstantiateChild(kOtherEffect, dress->GetTransform().Parent(), true);
}

void Animal::InstantiateDressOnce(const std::string& dressKey) {
    // An entry counts even if its object is null. InitDress enters every cloth row, so a cloth
    // dress the model lacks stops here and is not cloned as an accessory.
    if (mDresses.contains(dressKey)) return;
    const DressUpTemplate* row = DressUpTemplate::Tem(dressKey);
    if (row == nullptr) {
        engine::Log::WarningF("No dress row '{}'", dressKey);
        return;
    }
    // Any type other than 0 and 1 becomes Collar, which is why cloth keys have to be caught by the
    // test above.
    const DressLocation location = row->DressType == 0   ? DressLocation::Hat
                                   : row->DressType == 1 ? DressLocation::Glass
                                                         : DressLocation::Collar;
    // The row names a child of the location object, so dresses of one location can sit at
    // different points. A missing location object also gives null and ends in the warning.
    engine::GameObject* mount = FindDirectChild(LocationObject(location), row->LocationName);
    if (mount == nullptr) {
        engine::Log::WarningF("{}: no dress mount '{}' for '{}'", GetGameObject().Path(),
                              row->LocationName, dressKey);
        return;
    }
    engine::GameObject* dress = engine::InstantiateChild(
        std::string(kDressFolder) + row->PrefabName, &mount->GetTransform(), true);
    if (dress == nullptr) return;
    // Starts hidden because SetDressHue may create a dress that is not being worn; SetDress is
    // what shows it.
    dress->SetActive(false);
    mDresses[dressKey] = dress;
}

void Animal::SetDressHue(DressLocation location, const std::string& dressKey, int hue,
                         bool updateValue) {
    if (dressKey.empty()) return;
    if (updateValue)
        UserData::Instance().SetValue(ToDogDressHueKey(location, mKey, dressKey), DataValue(hue));
    InstantiateDressOnce(dressKey);
    engine::GameObject* dress = DressObject(dressKey);
    const engine::Renderer* root =
        dress != nullptr ? dress->GetComponent<engine::Renderer>() : nullptr;
    // Without a renderer on the dress's top object nothing is tinted, not even child parts that
    // could shift hue.
    if (root == nullptr) return;
    // A dress of several parts takes the hue on every part that can shift hue; accents drawn
    // with other shaders keep their own colours.
    for (engine::Renderer* renderer : dress->GetComponentsInChildren<engine::Renderer>(true)) {
        engine::Material* material = renderer->GetMaterial();
        if (material == nullptr || (renderer != root && !material->HasProperty("_HueFactor")))
            continue;
        if (hue < 0) {
            // Only the factor changes here; a colour set by an earlier hue stays in the material.
            material->SetFloat("_HueFactor", -0.1f);
        } else {
            material->SetFloat("_HueFactor", 1.0f);
            material->SetColor(engine::Color::FromHue(hue, 1.0f));
        }
    }
}

// ---- shadow, collider, touch zones, effect anchor ----

void Animal::InitShadow() {
    if (CurShadowType == ShadowType::None) return;
    engine::GameObject* select = FindInAllChildren(&GetGameObject(), "location_select");
    if (select == nullptr) {
        engine::Log::WarningF("{}: no location_select for the shadow", GetGameObject().Path());
        return;
    }
    if (CurShadowType == ShadowType::Plane) {
        engine::GameObject* shadow =
            engine::InstantiateChild(kPlaneShadow, &select->GetTransform(), true);
        if (shadow == nullptr) return;
        shadow->GetTransform().SetLocalScale(engine::Vec3(0.55f, 1, 1));
        shadow->SetName("Shadow_Ani");
        Shadow = shadow;
    } else {
        engine::InstantiateChild(kProjectorShadow, &select->GetTransform(), true);
    }
}

void Animal::InitAniCollider() {
    // A collider the puppy already has is kept, and no default box is added.
    if (GetGameObject().GetComponent<engine::Collider>() != nullptr) return;
    const AniLevelTemplate* row = LevelTemplate();
    const float s = row != nullptr ? row->Scale : 1.0f;
    auto* box = GetGameObject().AddComponent<engine::BoxCollider>();
    // The center lies at half the height, so the box stands on the puppy's origin: Scale 2 gives a
    // box 0.4 wide and 1 high, centered at 0.5 and reaching from 0 to 1.
    box->Center = engine::Vec3(0, 0.25f * s, 0);
    box->Size = engine::Vec3(0.2f * s, 0.5f * s, 0.2f * s);
}

void Animal::InitAniAnimations() {
    // Cleared first so that a second run does not list the same zones twice.
    mDogTouchAnimations.clear();
    const int layer = CharLayer();
    for (TouchAnimation* zone : GetGameObject().GetComponentsInChildren<TouchAnimation>()) {
        zone->GetGameObject().SetLayer(layer);
        mDogTouchAnimations.emplace_back(zone);
    }
}

// Acts on the zones gathered by InitAniAnimations, so before the first frame it does nothing.
// Zones destroyed since then are skipped.
void Animal::HideTouchObj() {
    for (const auto& zone : mDogTouchAnimations)
        if (zone) zone->GetGameObject().SetActive(false);
}

void Animal::ShowTouchObj() {
    // The kept references reach zones that HideTouchObj switched off, with no new search of the
    // model.
    for (const auto& zone : mDogTouchAnimations)
        if (zone) zone->GetGameObject().SetActive(true);
}

void Animal::InitPos() {
    // Stays null when the model has no such descendant, so users of EffectPos have to test it.
    EffectPos = FindInAllChildren(&GetGameObject(), "effect");
}

ENGINE_REGISTER(Animal)

}  // namespace game_model
