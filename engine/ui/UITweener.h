#pragma once
// The widget kit's own tween components: a factor runs 0 -> 1 over Duration (after Delay) and
// each tween samples its property from From to To. Once stops and runs OnFinished; Loop starts
// over; PingPong turns around at each end. They run on unscaled time unless told otherwise,
// so menus animate while the game is paused.
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Ease.h"
#include "engine/ui/EventDelegate.h"

namespace engine {

enum class UITweenStyle { Once, Loop, PingPong };

class UITweener : public Component {
    ENGINE_COMPONENT(UITweener, Component)
public:
    float Duration = 1;
    float Delay = 0;
    UITweenStyle Style = UITweenStyle::Once;
    engine::Ease Method = engine::Ease::Linear;
    bool IgnoreTimeScale = true;
    int TweenGroup = 0;
    std::vector<EventDelegate> OnFinished;
    // The tween running its OnFinished right now.
    static UITweener* Current;

    float Factor() const { return mFactor; }
    // Plays toward To (forward) or From (reverse) from where the factor stands.
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    void Toggle();
    // Back to the start of the current direction, sampled at once.
    void ResetToBeginning();
    // Jumps to the end of the current direction and finishes.
    void Finish();
    void Sample(float factor, bool finished);
    bool Forward() const { return mAmountPerDelta >= 0; }

    void Update() override;

    static void Describe(TypeBuilder<UITweener>& t);

protected:
    virtual void OnUpdate(float /*eased*/, bool /*finished*/) {}
    // Configures an existing or new tween of type T on `go` and plays it forward.
    template <typename T>
    static T* BeginTween(GameObject& go, float duration) {
        T* t = go.GetComponent<T>();
        if (!t) t = go.AddComponent<T>();
        t->mStarted = false;
        t->Duration = duration;
        t->mFactor = 0;
        t->mAmountPerDelta = 1;
        t->Style = UITweenStyle::Once;
        t->SetEnabled(true);
        return t;
    }

private:
    float AmountPerDelta() const;
    float mFactor = 0;
    float mAmountPerDelta = 1;  // sign is the direction
    float mStartTime = 0;
    bool mStarted = false;
};

class TweenPosition : public UITweener {
    ENGINE_COMPONENT(TweenPosition, UITweener)
public:
    Vec3 From{0}, To{0};
    bool Worldspace = false;
    Vec3 Value() const;
    void SetValue(const Vec3& v);
    static TweenPosition* Begin(GameObject& go, float duration, const Vec3& pos);
    static void Describe(TypeBuilder<TweenPosition>& t);

protected:
    void OnUpdate(float f, bool finished) override;
};

class TweenScale : public UITweener {
    ENGINE_COMPONENT(TweenScale, UITweener)
public:
    Vec3 From{1}, To{1};
    static TweenScale* Begin(GameObject& go, float duration, const Vec3& scale);
    static void Describe(TypeBuilder<TweenScale>& t);

protected:
    void OnUpdate(float f, bool finished) override;
};

// Euler angles in degrees, interpolated per axis so a 180-degree turn keeps its direction.
class TweenRotation : public UITweener {
    ENGINE_COMPONENT(TweenRotation, UITweener)
public:
    Vec3 From{0}, To{0};
    static TweenRotation* Begin(GameObject& go, float duration, const Vec3& euler);
    static void Describe(TypeBuilder<TweenRotation>& t);

protected:
    void OnUpdate(float f, bool finished) override;
};

// The alpha of the widget or panel on the same object.
class TweenAlpha : public UITweener {
    ENGINE_COMPONENT(TweenAlpha, UITweener)
public:
    float From = 1, To = 1;
    float Value() const;
    void SetValue(float a);
    static TweenAlpha* Begin(GameObject& go, float duration, float alpha);
    static void Describe(TypeBuilder<TweenAlpha>& t);

protected:
    void OnUpdate(float f, bool finished) override;
};

class TweenColor : public UITweener {
    ENGINE_COMPONENT(TweenColor, UITweener)
public:
    Color From = Color::White(), To = Color::White();
    static TweenColor* Begin(GameObject& go, float duration, const Color& c);
    static void Describe(TypeBuilder<TweenColor>& t);

protected:
    void OnUpdate(float f, bool finished) override;
};

}  // namespace engine
