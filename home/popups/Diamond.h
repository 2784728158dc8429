#pragma once
// A scene's counter of the saved "DiamondCount" (apart from the game's gem total), with "+n"
// and "-n" labels that fly off it. The saved count never goes below zero.
#include "engine/core/Core.h"
#include "framework/util/Singleton.h"

namespace engine {
class UILabel;
}
class JumpyNumber;

class Diamond : public VantorHelper::VantorSingleton<Diamond> {
    ENGINE_COMPONENT(Diamond, VantorHelper::VantorSingleton<Diamond>)
public:
    static constexpr const char* kSaveKey = "DiamondCount";

    engine::Ref<engine::UILabel> mDiamondCountLabel;
    engine::Ref<engine::GameObject> Content;
    engine::Ref<JumpyNumber> mJumpNumber;

    static int GetDiamondCount();
    void Plus(int count);
    void Minus(int count);
    void Shake();

    void Start() override;
    static void Describe(engine::TypeBuilder<Diamond>& t);

protected:
    void RefreshArrowCount();

private:
    void Fly(const std::string& text, const engine::Color& colour);
};
