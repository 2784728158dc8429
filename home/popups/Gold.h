#pragma once
// A scene's counter of the saved "Gold", with rising "+n"/"-n" labels and a shower of gold
// icons flying from a point of the screen into it. The saved gold never goes below zero.
#include <string>

#include "engine/core/Core.h"
#include "framework/util/Singleton.h"

namespace engine {
class Camera;
class UISprite;
}  // namespace engine
class JumpyNumber;

class Gold : public VantorHelper::VantorSingleton<Gold> {
    ENGINE_COMPONENT(Gold, VantorHelper::VantorSingleton<Gold>)
public:
    static constexpr const char* kSaveKey = "Gold";

    engine::Ref<JumpyNumber> Number;
    engine::Ref<engine::UISprite> GoldIcon;

    static int GetGold();
    void SetGold(int value);
    void PlusGold(int count, const engine::Color& color, const std::string& prefix,
                  float effectSpeed, float delay, bool needsound);
    void MinusGold(int count, const engine::Color& color);
    void PlusGold(engine::GameObject* startPoint, int times, int eachcount, float goldscale,
                  bool lowDepth);

    void Start() override;
    static void Describe(engine::TypeBuilder<Gold>& t);

protected:
    static engine::Camera* QueryCamera(const engine::GameObject* go);
    void OnShake();
};
