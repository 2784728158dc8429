#pragma once
// The dress chest of the dress-up page: one tab per dress location, a list of entries per
// tab and a colour wheel of eight segments for the dress worn at the current location.
// Every choice is saved on the puppy at once.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "game_model/Animal.h"

namespace engine {
class UISprite;
class UIPanel;
class UIScrollView;
}  // namespace engine
class DragObject;
class DressChestItem;

class DressChest : public engine::Component {
    ENGINE_COMPONENT(DressChest, engine::Component)
public:
    using Location = game_model::Animal::DressLocation;
    using ED_Void = std::function<void()>;
    static constexpr const char* kTemplate = "UI/Game/Prefabs/DressChest";
    static constexpr const char* kHintKey = "[IsNeedHint]";
    static constexpr int colored_tape_angle_space = 45;
    static constexpr int colored_tape_angle_space_half = 22;
    static constexpr int kSegments = 8;
    static constexpr std::array<int, kSegments> kHueValue{-1, 0, 30, 310, 151, 184, 212, 288};

    struct DressTypeElements {
        engine::Ref<DragObject> TypeBtn;
        engine::Ref<engine::UISprite> TypeBtnSpr;
        engine::Ref<engine::UIScrollView> BoxScrollView;
        engine::Ref<engine::UIPanel> BoxPanel;
        std::vector<engine::Ref<DressChestItem>> Items;
        bool IsScrolled = false;
    };

    static DressChest* Generate(game_model::Animal* dog);

    // The segment (0..7) an angle in degrees falls in; segments are centred on multiples
    // of 45.
    static int SegmentOfAngle(float angle);
    // The hue index of a wheel collider's object name "1".."8"; none for any other name.
    static std::optional<int> SegmentOfName(std::string_view name);

    void RefreshAllDressItems();
    void RefreshDressItems(Location location, bool needFade);
    void SetDressLocation(Location location, float scrollDelay);
    void RefreshColoredTape();
    void ShowColoredTape(int hue, float duration);
    void HideColoredTape(float duration);
    void ChangeDressColor(int index);
    void PlayColoredTapeRoll();
    void OnColoredTapeAutoRoll();

    bool OnTouchTypeBtnBegin(DragObject* sender);
    void OnDressSelected(DressChestItem* entry);
    bool OnTouchColoredTapeBegin(DragObject* sender);
    bool OnColoredTapeMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTouchColoredTapeEnd(DragObject* sender);

    void Awake() override;
    void Start() override;

    ED_Void OnSwapDressLocation;
    ED_Void OnSelectDress;

    bool mIsNeedHint = true;
    int mHintAngle = 0;
    engine::Ref<game_model::Animal> mCurDog;
    std::map<Location, DressTypeElements> mDressElements;
    Location mCurDressLocation = Location::Count;
    engine::Ref<engine::GameObject> mColoredTapeWidget;
    engine::Ref<engine::GameObject> mColoredTapeBox;
    engine::Ref<engine::GameObject> mColoredTape;
    bool mIsMoved = false;
    float mAngle = 0;
    int mLastIndex = 0;

private:
    float TapeAngle() const;
    void RotateTape(float angle, float duration, engine::Ease ease);
    void SetTapeAngle(float angle);
    void SetWidgetTouch(bool on);
    std::string WornDress() const;
};
