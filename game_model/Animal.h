#pragma once
#include "engine/ui/UI.h"
// The puppy component of every page: its key and table rows, level and experience, the
// dresses it wears with their hues, its shadow, a default body collider, its touch zones,
// the effect anchor and the lock flag. Page classes derive it and override OnTick,
// SuperAwake and SuperStart (chaining to these first).
//
// Puppies are placed with Generate and Replace, which clone the puppy's stored template,
// name the clone after the key and attach the page's class.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Settings.h"
#include "game_model/Entity.h"
#include "game_model/TouchAnimation.h"

namespace game_model {

class AniTags;
class AniTemplate;
class AniLevelTemplate;
class GameManager;

class Animal : public Entity {
    ENGINE_COMPONENT(Animal, Entity)
public:
    // The numbers match the dress table's DressType; the names are part of saved keys.
    enum class DressLocation { Hat = 0, Glass = 1, Collar = 2, Cloth = 3, Count = 4 };
    enum class ShadowType { Projector = 0, Plane = 1, None = 2 };

    static constexpr const char* kPrefabFolder = "Entities/Characters/Prefab/";
    static constexpr const char* kDressFolder = "Entities/DressUp/Prefab/";
    static constexpr const char* kPlaneShadow = "Entities/Items/Prefab/Shadow_Ani";
    static constexpr const char* kProjectorShadow = "Projectors/ShadowProjector";
    static constexpr const char* kClothEffect = "Particles/ChangeClothes/ChangeClothes";
    static constexpr const char* kOtherEffect = "Particles/ChangeOther/ChangeOther";

    Animal() = default;
    ~Animal() override = default;

    // Read on the first frame; pages change them right after placing the puppy.
    bool bInitCollider = true;
    ShadowType CurShadowType = ShadowType::Projector;

    engine::Ref<engine::GameObject> Shadow;       // the plane shadow, when one was made
    engine::Ref<engine::GameObject> EffectPos;    // descendant "effect", from the first frame
    engine::Ref<engine::GameObject> mDialogTips;  // the bubble; the home world's class sets it
    // A speech bubble nothing in the game starts or fills; kept whole for pages that may.
    engine::Ref<engine::UILabel> mTipsContent;
    engine::Ref<engine::UISprite> mTipsBg;
    // Shows the text, fading in over 0.3 s; hides it 5 s later.
    void ShowDialogue(const std::string& text);
    // Fades out over 0.3 s, shrinks the background, and 5 to 11 s later shows an empty text.
    void HideDialogue();
    void ShowRandomDialogTips();
    engine::Ref<AniTags> mAniTags;
    GameManager* mGM = nullptr;

    // ---- placement ----
    // Clones the puppy's template under parent (taking its layer) at local position offset,
    // names it after the key and attaches T, which wakes inside this call. Null when the
    // key has no row or the template does not load.
    template <class T>
    static T* Generate(int key, engine::Transform* parent,
                       const engine::Vec3& offset = engine::Vec3(0)) {
        engine::GameObject* go = CloneModel(key, parent);
        if (go == nullptr) return nullptr;
        go->GetTransform().SetLocalPosition(offset);
        return go->AddComponent<T>();
    }
    // In place of the placeholder: its parent, local position and rotation, and its local
    // scale times the level scale of the saved level (the level argument is not read).
    template <class T>
    static T* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget,
                      int level) {
        (void)level;
        if (replaceTarget == nullptr) return nullptr;
        T* ani = Generate<T>(key, replaceTarget->GetTransform().Parent());
        if (ani != nullptr) TakePlace(key, *ani, *replaceTarget, autoDesrotyTarget);
        return ani;
    }
    static Animal* Generate(int key, engine::Transform* parent,
                            const engine::Vec3& offset = engine::Vec3(0));
    static Animal* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget,
                           int level);
    // The saved selected puppy in place of go, which is destroyed.
    static Animal* Replace(engine::GameObject* go);

    // ---- key and rows ----
    int Key() const { return mKey; }
    void Key(int key) { mKey = key; }
    const AniTemplate* Template() const;
    int Level() const;
    const AniLevelTemplate* LevelTemplate() const;
    int Exp() const;
    // Saves the level the experience gives, then the experience.
    void Exp(int value);
    void InitAniLevel();
    void InitIK() {}

    // ---- lock ----
    // False for the yard's twelve puppies; others stay locked until "Lock_<key>" reads
    // exactly "false".
    bool IsLockedAni() const;
    void OnPurchased();
    bool IsLocked() const { return mIsLocked; }

    // ---- dresses ----
    static const char* LocationName(DressLocation location);
    static std::string ToDogDressKey(DressLocation location, int dogKey);
    static std::string ToDogDressHueKey(DressLocation location, int dogKey,
                                        std::string_view dressKey);
    std::string GetDress(DressLocation location) const;
    // Hides the location's dresses and shows key's ("" shows none); changeEffect adds the
    // change sparkle, updateValue saves the choice.
    void SetDress(DressLocation location, const std::string& key, bool changeEffect,
                  bool updateValue);
    // -1 (own colours) when none is saved.
    int GetDressHue(DressLocation location, std::string_view dresskey) const;
    // Below 0 the dress shows its own colours; otherwise it is tinted to that hue.
    void SetDressHue(DressLocation location, const std::string& dressKey, int hue,
                     bool updateValue);
    void InstantiateDressOnce(const std::string& dressKey);
    void HideDresses(DressLocation location);
    // The dress object made for a key so far, or null.
    engine::GameObject* DressObject(std::string_view dressKey) const;
    engine::GameObject* LocationObject(DressLocation location) const;

    // ---- touch zones ----
    const std::vector<engine::Ref<TouchAnimation>>& DogTouchAnimations() const {
        return mDogTouchAnimations;
    }
    void HideTouchObj();
    void ShowTouchObj();

    // Creation: the key from the object's name, then SuperAwake. First frame: SuperStart.
    void Awake() override;
    void Start() override;
    virtual void SuperAwake();
    virtual void SuperStart();

    static void Describe(engine::TypeBuilder<Animal>& t);

protected:
    void InitDress();
    void InitShadow();
    void InitAniCollider();
    void InitAniAnimations();
    void InitPos();

    bool mIsLocked = false;
    int mKey = 1001;
    std::vector<engine::Ref<TouchAnimation>> mDogTouchAnimations;
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> mClothFxs;
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> mDresses;
    std::array<engine::Ref<engine::GameObject>, static_cast<size_t>(DressLocation::Count)>
        mLocations;

private:
    static engine::GameObject* CloneModel(int key, engine::Transform* parent);
    static void TakePlace(int key, Animal& ani, engine::GameObject& replaceTarget,
                          bool autoDestroy);
};

}  // namespace game_model
