#pragma once
// The arrow-swipe page's timer: counts whole seconds up to three minutes, and keeps two
// counters whose first one floats a small "+1" label at each increase.
#include <string>

#include "engine/core/Core.h"

namespace engine {
class UILabel;
}

class P007CountDownPanel : public engine::Component {
    ENGINE_COMPONENT(P007CountDownPanel, engine::Component)
public:
    using EventTimeOver = engine::Event<void()>;
    static constexpr int sMaxTime = 180;
    static constexpr const char* kTemplate = "UI/Game/Prefabs/P007/P007CountDownPanel";
    static constexpr float kSlideSeconds = 0.5f;
    inline static const engine::Vec3 kHiddenPos{50, 0, 0};
    inline static const engine::Vec3 kShownPos{-225, 0, 0};

    EventTimeOver OnTimeOver;
    bool Pause = false;
    engine::Ref<engine::UILabel> mCountDownLable;
    engine::Ref<engine::UILabel> mCurrCountLable;
    engine::Ref<engine::UILabel> mAllCountLable;
    engine::Ref<engine::GameObject> Tip01, Tip02, Tip03;

    // Under "Screen_TopRight", beyond the right edge; null when the page has no such anchor.
    static P007CountDownPanel* Generate();

    int Duration() const { return mDuration; }
    void Duration(int seconds);
    int CurrCount() const { return mCurrCount; }
    void CurrCount(int count);
    int AllCount() const { return mAllCount; }
    void AllCount(int count);

    // Not run by the panel itself: the page that uses it calls it.
    void Init();
    void Show();
    void Hide();
    void Tick();
    // One more on the first counter, marked by a floating "prefix1" that rises by offset.
    void PlusCount(const engine::Color& color, const std::string& prefix, float offset);

    static void Describe(engine::TypeBuilder<P007CountDownPanel>& t);

private:
    static void Write(engine::UILabel* label, int value);
    int mDuration = 0;
    int mCurrCount = 0;
    int mAllCount = 0;
};
