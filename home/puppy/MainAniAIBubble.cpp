// The talk bubble over a yard puppy: the call bubble of the selected puppy and the game tips
// of the others, with the yard's shared budget of tips.
#include <algorithm>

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

// A bubble without a collider is left alone. Taps are switched here apart from visibility, so a
// bubble can still be on screen while it no longer takes them.
void SetBubbleCollider(engine::GameObject* bubble, bool on) {
    if (bubble == nullptr) return;
    if (auto* c = bubble->GetComponent<engine::Collider>()) c->SetEnabled(on);
}

}  // namespace

// Hangs the bubble on the "location_tips" child, or on the puppy itself when the model has none.
// When the prefab gives no object, mDialogTips stays unset, and the show and hide methods then
// return early.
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
    // Starting from scale 0 lets the first ShowTips grow the bubble from nothing.
    bubble->GetTransform().SetLocalScale(Vec3(0));
    bubble->SetActive(false);
    bubble->AddComponent<BillBoard>();
}

// Brings up the child called name over "BgTexture" and hides its siblings, so two tips never
// overlap. An unknown name leaves the bare background.
void MainAniAI::ShowTips(const std::string& name) {
    engine::GameObject* bubble = mDialogTips.Get();
    if (bubble == nullptr) return;
    SetBubbleCollider(bubble, true);
    bubble->SetActive(true);
    engine::Transform& t = bubble->GetTransform();
    ScaleBubble(1, engine::Ease::OutBack);
    for (int i = 0; i < t.ChildCount(); ++i) {
        engine::GameObject& c = t.GetChild(i)->GetGameObject();
        if (c.Name() != "BgTexture") c.SetActive(false);
    }
    if (engine::GameObject* shown = ToolUtils::FindGameObjectByName(bubble, name))
        shown->SetActive(true);
    // A deadline the puppy's tick watches rather than a delayed call: a tip every few
    // seconds then costs no timer.
    const float at = engine::Time::TimeSinceStart() + float(engine::Random::Range(12, 20));
    // Keeps the deadlines ascending, which HideDueTips relies on when it stops at the first later
    // one: 18.5 goes between 15 and 22.
    mTipHides.insert(std::upper_bound(mTipHides.begin(), mTipHides.end(), at), at);
}

// At 20 s with deadlines 15, 19 and 23, due becomes 2: the first two are removed, the bubble
// shrinks and 23 stays for a later tick.
void MainAniAI::HideDueTips() {
    const float now = engine::Time::TimeSinceStart();
    size_t due = 0;
    while (due < mTipHides.size() && mTipHides[due] <= now) ++due;
    if (due == 0) return;
    mTipHides.erase(mTipHides.begin(), mTipHides.begin() + std::ptrdiff_t(due));
    for (size_t i = 0; i < due; ++i) HideRandomTip();
}

void MainAniAI::ShowTips(PageNumber page) {
    ShowTips(std::string(game_model::PageName(page)));
    mCurTip = page;
}

// A game tip that is still held wins over the call bubble. mCurTip stays None here, so
// mCallObjShowed alone marks the call.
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
    ScaleBubble(0.01f, engine::Ease::InBack);
    SetBubbleCollider(bubble, false);
}

// The direction must be stored before the tween runs, since OnBubbleScaled reads it at the end: a
// target of 1 grows, 0.01 shrinks. SetAutoKill(false) keeps the finished tween for the next
// change.
void MainAniAI::ScaleBubble(float to, engine::Ease ease) {
    engine::GameObject* bubble = mDialogTips.Get();
    if (bubble == nullptr) return;
    mBubbleShrinking = to < 1;
    // Every show and hide replays the same tween towards its new size, so tips coming and
    // going make no tween; a killed one is made again.
    if (!mBubbleTween || !mBubbleTween.ChangeEndValue(Vec3(to))) {
        if (mBubbleTween) mBubbleTween.Kill();
        mBubbleTween = engine::Tweens::Scale(bubble->GetTransform(), Vec3(to), 0.3f)
                           .SetAutoKill(false)
                           .OnComplete([this] { OnBubbleScaled(); });
    }
    mBubbleTween.SetEase(ease);
}

// The flag holds the latest direction, so a show that interrupts a hide ends with the bubble
// active.
void MainAniAI::OnBubbleScaled() {
    if (engine::GameObject* bubble = mDialogTips.Get()) bubble->SetActive(!mBubbleShrinking);
}

void MainAniAI::WaitHideTips() {
    ShrinkBubble();
}

// Leaves mCurTip set, so the puppy still holds its place in the shared budget until
// OnRandomGameTips takes its hiding branch.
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
    ScaleBubble(1, engine::Ease::InBack);
    SetBubbleCollider(bubble, false);
}

// Alternates between taking and giving back a place in the shared count. With MaxTipsCount 2 and
// two tips held, a puppy without a tip returns at once, while a holder hides its own and brings
// the count to 1.
void MainAniAI::OnRandomGameTips() {
    if (mSelected) return;
    auto& gm = GameManager::Instance();
    try {
        if (mCurTip == PageNumber::None) {
            if (gm.CurrentTipsCount >= gm.MaxTipsCount) return;
            // The count rises only after the tip is shown, so an exception from RandomGame takes
            // no place.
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
