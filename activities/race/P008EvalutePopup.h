#pragma once
// The race's result: the place reached and the gems it pays, over a barely dimmed page. A
// touch once it has popped in, or three seconds later, finishes it; it stays up until the
// page switch takes it away.
#include <array>

#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"
#include "framework/util/Delegates.h"

class DragObject;

class P008EvalutePopup : public PopupBoxBase {
    ENGINE_COMPONENT(P008EvalutePopup, PopupBoxBase)
public:
    enum class Ranking { Ranking_1 = 0, Ranking_2 = 1, Ranking_3 = 2 };
    static constexpr const char* kTemplate = "UI/Game/Prefabs/P008/EvaluatePopup";
    static constexpr float kAutoFinish = 3;

    int CurRanking = 0;
    int GemCount = 0;
    engine::Event<void()> OnFinish;

    // Under "UI Root/Screen_Right"; pops in after a second.
    static P008EvalutePopup* Popup(int ranking, int gemcount, std::function<void()> callback);

    // Called by name, or by a touch.
    void DoFinish();
    bool Finished() const { return mFinished; }

    static void Describe(engine::TypeBuilder<P008EvalutePopup>& t);

protected:
    void SuperAwake() override;
    void SuperStart() override;
    void OnShowedOver() override;

private:
    bool OnTouchMe(DragObject* sender);
    std::array<engine::Ref<engine::GameObject>, 3> mRankingsObj;
    engine::Ref<DragObject> mTouchBoard;
    bool mFinished = false;
};
