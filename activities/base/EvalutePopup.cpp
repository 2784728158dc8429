/*
 * Fills the result popup in two stages. Init finds the parts by name and hides the cups and
 * titles; ShowRewardCup then turns on the one pair that fits the time and opens the box. The
 * numbers and the record mark wait for OnShowedOver, which compares UseTime with RecordTime. The
 * caller therefore sets both fields before that hook runs, since the time given to ShowRewardCup
 * picks the cup and nothing else.
 */
#include "activities/base/EvalutePopup.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/components/SceneComponents.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(EvalutePopup)

using engine::GameObject;

namespace {

// Searches in two steps because child names repeat: "_01" is looked up under both "Cup" and
// "EvaTitle", and "Num" under three parents. Null when either step finds nothing.
GameObject* Under(const GameObject* root, const char* parent, const char* child) {
    GameObject* p = ToolUtils::FindGameObjectByNameInAllChildren(root, parent);
    return p ? ToolUtils::FindGameObjectByNameInAllChildren(p, child) : nullptr;
}

void HideObject(GameObject* go) {
    if (go) go->SetActive(false);
}

// Reuses a counter already on the object and adds one otherwise, so the template need not carry
// it. The label reads "0" until a result is set.
JumpyNumber* CounterOn(GameObject* go) {
    if (go == nullptr) return nullptr;
    auto* n = go->GetComponent<JumpyNumber>();
    if (n == nullptr) n = go->AddComponent<JumpyNumber>();
    if (auto* l = go->GetComponent<engine::UILabel>()) l->SetText("0");
    return n;
}

}  // namespace

void EvalutePopup::Describe(engine::TypeBuilder<EvalutePopup>& t) {
    t.Setting("UseTime", &EvalutePopup::UseTime).Setting("RecordTime", &EvalutePopup::RecordTime);
}

EvalutePopup* EvalutePopup::Generate() {
    GameObject* center = GameObject::Find("UI Root/Screen_Center");
    if (center == nullptr) {
        engine::Log::Error("EvalutePopup: no UI Root/Screen_Center to hold the popup");
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, center, true);
    return go ? go->AddComponent<EvalutePopup>() : nullptr;
}

// Each limit belongs to the better cup: 90 is still gold, 90.5 is silver, 120 is silver, and
// anything above 150 earns no cup.
EvalutePopup::Cup EvalutePopup::CupFor(float time) {
    if (time <= 90) return Cup::Gold;
    if (time <= 120) return Cup::Silver;
    if (time <= 150) return Cup::Copper;
    return Cup::None;
}

void EvalutePopup::SuperAwake() {
    PopupBoxBase::SuperAwake();
    mMaskAlpha = 0.01f;
    Init();
}

void EvalutePopup::Init() {
    const GameObject* root = &GetGameObject();
    GoldCup = Under(root, "Cup", "_01");
    SilverCup = Under(root, "Cup", "_02");
    CopperCup = Under(root, "Cup", "_03");
    // All cups start hidden because ShowRewardCup only switches one on and never switches the
    // others off.
    for (GameObject* cup : {GoldCup.Get(), SilverCup.Get(), CopperCup.Get()}) HideObject(cup);
    auto title = [root](const char* n) {
        GameObject* go = Under(root, "EvaTitle", n);
        return go ? go->GetComponent<engine::UISprite>() : nullptr;
    };
    mPerfectSpr = title("_01");
    mGreatSpr = title("_02");
    mGoodSpr = title("_03");
    for (auto* s : {mPerfectSpr.Get(), mGreatSpr.Get(), mGoodSpr.Get()})
        if (s) HideObject(&s->GetGameObject());
    mDone = CounterOn(Under(root, "NowRecord", "Num"));
    mBest = CounterOn(Under(root, "BestRecord", "Num"));
    if (GameObject* coin = Under(root, "Coin", "Num"))
        mCoinLable = coin->GetComponent<engine::UILabel>();
    mNewRecord = ToolUtils::FindComponent<engine::UISprite>(root, "NewRecord");
}

void EvalutePopup::SuperStart() {
    PopupBoxBase::SuperStart();
    for (JumpyNumber* n : {mDone.Get(), mBest.Get()}) {
        if (n == nullptr) continue;
        // Results start from 0 here, so a value written to a counter before this point is lost;
        // OnShowedOver sets the real ones.
        n->ResultValue = 0;
        n->TickTime = 0.03f;
    }
    if (mNewRecord) HideObject(&mNewRecord->GetGameObject());
}

void EvalutePopup::ShowRewardCup(float time) {
    const Cup cup = CupFor(time);
    auto show = [](GameObject* go) {
        if (go) go->SetActive(true);
    };
    auto showSpr = [](engine::UISprite* s) {
        if (s) s->GetGameObject().SetActive(true);
    };
    switch (cup) {
        case Cup::Gold:
            show(GoldCup.Get());
            showSpr(mPerfectSpr.Get());
            break;
        case Cup::Silver:
            show(SilverCup.Get());
            showSpr(mGreatSpr.Get());
            break;
        case Cup::Copper:
            show(CopperCup.Get());
            showSpr(mGoodSpr.Get());
            break;
        // Without a cup the popup still opens and shows the times, with no title.
        case Cup::None:
            break;
    }
    PopupBoxBase::Show(0, [] {});
}

void EvalutePopup::OnShowedOver() {
    PopupBoxBase::OnShowedOver();
    // A record must be strictly faster: 80 against 90 is one, and both counters then run to 80. An
    // equal time takes the other branch, which leaves the mark hidden and shows the old best.
    if (UseTime < RecordTime) {
        if (mDone) mDone->ResultValue = UseTime;
        if (mBest) mBest->ResultValue = UseTime;
        if (mNewRecord) {
            GameObject& mark = mNewRecord->GetGameObject();
            mark.SetActive(true);
            // The mark starts invisible at three times its size. The fade takes 0.15 seconds and
            // the shrink 0.3, so it is fully visible about halfway through.
            mNewRecord->SetAlpha(0);
            mark.GetTransform().SetLocalScale(engine::Vec3(3));
            engine::Tweens::Scale(mark.GetTransform(), engine::Vec3(1), 0.3f)
                .SetEase(engine::Ease::InOutBack);
            const engine::Ref<engine::UISprite> spr(mNewRecord.Get());
            // Both functions check the sprite, which may go away with the popup during the fade;
            // the getter then answers with the end value.
            engine::Tweens::To<float>([spr] { return spr ? spr->Alpha() : 1.0f; },
                                      [spr](float a) {
                                          if (spr) spr->SetAlpha(a);
                                      },
                                      1.0f, 0.15f)
                .SetEase(engine::Ease::InOutBack)
                .SetTarget(spr.Get());
        }
    } else {
        if (mBest) mBest->ResultValue = RecordTime;
        if (mDone) mDone->ResultValue = UseTime;
    }
    // Only this run's counter gets the new pace; the best time keeps the tick set in SuperStart.
    if (mDone) {
        mDone->TickTime = 0.15f;
        mDone->JumpyFactor = 0.1f;
    }
}
