// The talk bubble over a yard puppy: the call bubble of the selected puppy and the game tips
// of the others, with the yard's shared budget of tips.
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "framework/components/SceneComponents.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "home/puppy/MainAniAI.h"
#include "home/puppy/MainTouchEventDelegate.h"

using engine::Vec3;
using game_model::GameManager;
using game_model::PageNumber;

namespace {

void SetBubbleCollider(engine::GameObject* bubble, bool on) {
    if (bubble == nullptr) return;
    if (auto* c = bubble->GetComponent<engine::Collider>()) c->SetEnabled(on);
}

}  // namespace

void MainAniAI::BuildBubble() {
    engine::GameObject* anchor =
        ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "location_tips");
    if (anchor == nullptr) anchor = &GetGameObject();
    engine::GameObject* bubble = ToolUtils::InstantiatePrefab(kBubblePrefab, anchor, false);
    if (bubble == nullptr) return;
    bubble->GetTransform().SetLocalPosition(Vec3(0, 0.16f, 0));
    mBubbleTouch = bubble->AddComponent<MainTouchEventDelegate>();
    mBubbleTouch->OnClick.Add([this] { OnClickTips(); }, this);
    mDialogTips = bubble;
    SetBubbleCollider(bubble, false);
    bubble->GetTransform().SetLocalScale(Vec3(0));
    bubble->SetActive(false);
    bubble->AddComponent<BillBoard>();
}

void MainAniAI::ShowTips(const std::string& name) {
    engine::GameObject* bubble = mDialogTips.Get();
    if (bubble == nullptr) return;
    SetBubbleCollider(bubble, true);
    bubble->SetActive(true);
    engine::Transform& t = bubble->GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::Scale(t, Vec3(1), 0.3f).SetEase(engine::Ease::OutBack);
    for (int i = 0; i < t.ChildCount(); ++i) {
        engine::GameObject& c = t.GetChild(i)->GetGameObject();
        if (c.Name() != "BgTexture") c.SetActive(false);
    }
    if (engine::GameObject* shown = ToolUtils::FindGameObjectByName(bubble, name))
        shown->SetActive(true);
    Invoke("HideRandomTip", float(engine::Random::Range(12, 20)));
}

void MainAniAI::ShowTips(PageNumber page) {
    ShowTips(std::string(game_model::PageName(page)));
    mCurTip = page;
}

void MainAniAI::ShowCallObject() {
    if (mCurTip != PageNumber::None) return;
    ShowTips("CallObject");
    mCallObjShowed = true;
    Invoke("WaitHideTips", float(engine::Random::Range(10, 30)));
}

void MainAniAI::HideCallObject() {
    if (mCallObjShowed) HideTips();
}

void MainAniAI::ShrinkBubble() {
    engine::GameObject* bubble = mDialogTips.Get();
    if (bubble == nullptr) return;
    engine::Transform& t = bubble->GetTransform();
    engine::Tweens::Kill(&t);
    engine::Ref<engine::GameObject> ref(bubble);
    engine::Tweens::Scale(t, Vec3(0.01f), 0.3f).SetEase(engine::Ease::InBack).OnComplete([ref] {
        if (ref) ref->SetActive(false);
    });
    SetBubbleCollider(bubble, false);
}

void MainAniAI::WaitHideTips() {
    ShrinkBubble();
}

void MainAniAI::HideRandomTip() {
    ShrinkBubble();
}

void MainAniAI::HideTips() {
    ShrinkBubble();
    mCurTip = PageNumber::None;
    mCallObjShowed = false;
}

void MainAniAI::ShowRandomTip() {
    engine::GameObject* bubble = mDialogTips.Get();
    if (bubble == nullptr) return;
    engine::Ref<engine::GameObject> ref(bubble);
    engine::Tweens::Scale(bubble->GetTransform(), Vec3(1), 0.3f)
        .SetEase(engine::Ease::InBack)
        .OnComplete([ref] {
            if (ref) ref->SetActive(true);
        });
    SetBubbleCollider(bubble, false);
}

void MainAniAI::OnRandomGameTips() {
    if (mSelected) return;
    auto& gm = GameManager::Instance();
    try {
        if (mCurTip == PageNumber::None) {
            if (gm.CurrentTipsCount >= gm.MaxTipsCount) return;
            ShowTips(gm.RandomGame(Key()));
            ++gm.CurrentTipsCount;
        } else {
            HideTips();
            --gm.CurrentTipsCount;
        }
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("MainAniAI: no game tip: ") + e.what());
    }
}

void MainAniAI::OnClickTips() {
    if (mSelected)
        OnTouchTips.Raise(this);
    else
        OnSelected.Raise(this);
}
