#pragma once
// The result popup of a timed activity: a gold, silver or copper cup with its title by the
// time taken, this time and the best time counting up, and a mark for a new record.
#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine
class JumpyNumber;

class EvalutePopup : public PopupBoxBase {
    ENGINE_COMPONENT(EvalutePopup, PopupBoxBase)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/EvaluatePopup";
    enum class Cup { None, Gold, Silver, Copper };

    int UseTime = 0;
    int RecordTime = 0;

    engine::Ref<engine::GameObject> GoldCup, SilverCup, CopperCup;
    engine::Ref<engine::UISprite> mPerfectSpr, mGreatSpr, mGoodSpr;
    engine::Ref<JumpyNumber> mDone, mBest;
    engine::Ref<engine::UILabel> mCoinLable;
    engine::Ref<engine::UISprite> mNewRecord;

    // Under "UI Root/Screen_Center"; hidden until shown.
    static EvalutePopup* Generate();
    static Cup CupFor(float time);
    void ShowRewardCup(float time);

    static void Describe(engine::TypeBuilder<EvalutePopup>& t);

protected:
    void SuperAwake() override;
    void SuperStart() override;
    void OnShowedOver() override;

private:
    void Init();
};
