#pragma once
// The flying reward icon: a gem or experience icon pops up over a scene object, turns once
// on its way to a point of the heads-up display, bursts there with a rising "+n" and hands
// the count to its caller, who adds it. A count of 0 flies nothing and calls back at once.
#include <functional>

#include "engine/core/Core.h"

namespace engine {
class UISprite;
class UILabel;
class UITweener;
class ParticleSystem;
}  // namespace engine

class RewardsGetEffect : public engine::Component {
    ENGINE_COMPONENT(RewardsGetEffect, engine::Component)
public:
    enum class RewardsType { Exp = 0, Gem = 1 };
    using Callback = std::function<void(int)>;

    static constexpr float kPopSeconds = 0.4f;
    static constexpr float kFlyDelay = 0.3f;
    static constexpr float kFlySeconds = 0.6f;

    engine::Event<void(int)> OnFinished;
    int RewardsCount = 0;
    engine::Vec3 DestPos{0};

    engine::Ref<engine::UISprite> mIcon;
    engine::Ref<engine::UITweener> mTrail;
    engine::Ref<engine::UILabel> mNum;
    engine::Ref<engine::ParticleSystem> mPsEffect;

    // The template of a type: "UI/Game/Prefabs/GetGem" or ".../GetExp".
    static const char* TemplateOf(RewardsType type);
    // Returns the flying icon, or null when nothing flies (count 0, or no UI Root).
    static RewardsGetEffect* Show(int count, engine::GameObject* startTarget, engine::Vec3 despos,
                                  Callback callback, RewardsType type);

    void Start() override;
    static void Describe(engine::TypeBuilder<RewardsGetEffect>& t);

private:
    void Arrive();
};
