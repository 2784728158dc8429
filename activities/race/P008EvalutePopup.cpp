/*
 * Shows a race result and reports once that it is over. Popup() builds the box and stores the
 * result, SuperStart() fills in the mark and the gem count, and OnShowedOver() starts both the
 * touch listener and the timer. Either one ends in DoFinish(), which raises OnFinish a single
 * time.
 */
#include "activities/race/P008EvalutePopup.h"

#include <string>

#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(P008EvalutePopup)

using engine::GameObject;

void P008EvalutePopup::Describe(engine::TypeBuilder<P008EvalutePopup>& t) {
    t.Setting("CurRanking", &P008EvalutePopup::CurRanking)
        .Setting("GemCount", &P008EvalutePopup::GemCount)
        .Method("DoFinish", &P008EvalutePopup::DoFinish);
}

// Returns null when the holder or the prefab is missing; the callback is then dropped and never
// called, so a caller that waits for it must check the result.
P008EvalutePopup* P008EvalutePopup::Popup(int ranking, int gemcount,
                                          std::function<void()> callback) {
    GameObject* side = GameObject::Find("UI Root/Screen_Right");
    if (side == nullptr) {
        engine::Log::Error("P008EvalutePopup: no UI Root/Screen_Right to hold the popup");
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, side, true);
    if (go == nullptr) return nullptr;
    auto* popup = go->AddComponent<P008EvalutePopup>();
    popup->Show(1);
    // Both values are read once, in SuperStart(), so they must be set before that runs.
    popup->CurRanking = ranking;
    popup->GemCount = gemcount;
    if (callback) popup->OnFinish.Add(std::move(callback));
    return popup;
}

void P008EvalutePopup::SuperAwake() {
    PopupBoxBase::SuperAwake();
    // The podium behind stays in view.
    mMaskAlpha = 0.01f;
}

void P008EvalutePopup::SuperStart() {
    PopupBoxBase::SuperStart();
    const GameObject* root = &GetGameObject();
    for (size_t i = 0; i < mRankingsObj.size(); ++i) {
        // CurRanking counts from 0 but the objects from 1: a ranking of 0 shows "Ranking_1". All
        // marks are hidden first, so at most one is visible.
        mRankingsObj[i] = ToolUtils::FindGameObjectByNameInAllChildren(
            root, ("Ranking_" + std::to_string(i + 1)).c_str());
        if (mRankingsObj[i]) mRankingsObj[i]->SetActive(false);
    }
    // Only three marks: a place beyond them shows none.
    if (CurRanking >= 0 && CurRanking < int(mRankingsObj.size()) &&
        mRankingsObj[size_t(CurRanking)])
        mRankingsObj[size_t(CurRanking)]->SetActive(true);
    if (auto* num = ToolUtils::FindComponent<engine::UILabel>(root, "Num"))
        num->SetText(std::to_string(GemCount));
}

void P008EvalutePopup::OnShowedOver() {
    PopupBoxBase::OnShowedOver();
    // DoFinish() is public and may have run before the box finished popping in; then no listener
    // or timer is needed.
    if (mFinished) return;
    mTouchBoard = ToolUtils::FindComponent<DragObject>(&GetGameObject(), "TouchBoard");
    if (mTouchBoard)
        mTouchBoard->OnTouchBegin.Add([this](DragObject* d) { return OnTouchMe(d); }, this);
    Invoke("DoFinish", kAutoFinish);
}

bool P008EvalutePopup::OnTouchMe(DragObject* sender) {
    if (sender != nullptr) sender->RemoveEventFocus();
    DoFinish();
    return false;
}

void P008EvalutePopup::DoFinish() {
    if (mTouchBoard) mTouchBoard->OnTouchBegin.RemoveOwner(this);
    CancelInvoke("DoFinish");
    if (mFinished) return;
    // Set before the event is raised, so a listener that calls DoFinish() again does not raise it
    // twice.
    mFinished = true;
    OnFinish.Raise();
}
