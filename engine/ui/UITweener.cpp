/*
 * Moves a factor between 0 and 1 over time and hands its eased value to the OnUpdate of each tween
 * type, which writes it to a transform, widget or panel. Play sets the direction and enables the
 * component; Update then steps the factor, applies the style at the ends and, for Once, disables
 * the tween and runs OnFinished. The Begin functions reuse or add a tween on an object and take
 * the current value as From, so an interrupted tween carries on from where it stands.
 */
#include "engine/ui/UITweener.h"

#include <cmath>

#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

namespace engine {

ENGINE_REGISTER(UITweener)
ENGINE_REGISTER(TweenPosition)
ENGINE_REGISTER(TweenScale)
ENGINE_REGISTER(TweenRotation)
ENGINE_REGISTER(TweenAlpha)
ENGINE_REGISTER(TweenColor)

UITweener* UITweener::Current = nullptr;

void UITweener::Describe(TypeBuilder<UITweener>& t) {
    t.Setting("Duration", &UITweener::Duration)
        .Setting("Delay", &UITweener::Delay)
        .Enum("Style", &UITweener::Style,
              {{"Once", UITweenStyle::Once},
               {"Loop", UITweenStyle::Loop},
               {"PingPong", UITweenStyle::PingPong}})
        .Setting("IgnoreTimeScale", &UITweener::IgnoreTimeScale)
        .Setting("TweenGroup", &UITweener::TweenGroup)
        .Setting("OnFinished", &UITweener::OnFinished)
        .Method("PlayForward", &UITweener::PlayForward)
        .Method("PlayReverse", &UITweener::PlayReverse)
        .Method("ResetToBeginning", &UITweener::ResetToBeginning)
        .Method("Toggle", &UITweener::Toggle);
    std::vector<std::pair<std::string, engine::Ease>> eases;
    // Relies on the easing values running without gaps from 0 to InOutBounce; one placed after it
    // would not be listed.
    for (int i = 0; i <= static_cast<int>(engine::Ease::InOutBounce); ++i)
        eases.emplace_back(EaseName(static_cast<engine::Ease>(i)), static_cast<engine::Ease>(i));
    t.Enum("Method", &UITweener::Method, eases);
}

float UITweener::AmountPerDelta() const {
    // Factor change per second: a Duration of 0.5 gives 2. It is worked out anew on each call, so
    // a changed Duration takes effect mid-tween, and only the sign of the stored field matters.
    const float a = Duration > 0 ? 1.0f / Duration : 1000.0f;
    return mAmountPerDelta < 0 ? -a : a;
}

void UITweener::Play(bool forward) {
    mAmountPerDelta = std::fabs(AmountPerDelta()) * (forward ? 1.0f : -1.0f);
    SetEnabled(true);
    // Updates at once, so a fresh tween without delay shows its start value in this frame instead
    // of the next.
    Update();
}

void UITweener::Toggle() {
    // The direction outlives the end of a tween, so toggling a finished one plays it back.
    Play(!Forward());
}

void UITweener::ResetToBeginning() {
    // Clearing this makes the next Update start afresh, with Delay counted again.
    mStarted = false;
    mFactor = Forward() ? 0.0f : 1.0f;
    Sample(mFactor, false);
}

void UITweener::Finish() {
    mFactor = Forward() ? 1.0f : 0.0f;
    Sample(mFactor, true);
    // OnFinished is not run here; that happens only when Update reaches the end.
    SetEnabled(false);
}

void UITweener::Sample(float factor, bool finished) {
    // Clamps a copy before easing, so mFactor itself is left alone.
    const float f = math::Clamp01(factor);
    OnUpdate(Evaluate(Method, f), finished);
}

void UITweener::Update() {
    const float dt = IgnoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    const float now = IgnoreTimeScale ? Time::UnscaledTime() : Time::TimeSinceStart();
    if (!mStarted) {
        mStarted = true;
        // Measured on the clock chosen above, so IgnoreTimeScale decides whether the delay follows
        // the time scale too.
        mStartTime = now + Delay;
        // A fresh start steps nothing this frame, so the first sample is the start value.
        if (Delay > 0) return;
        Sample(mFactor, false);
        return;
    }
    if (now < mStartTime) return;
    mFactor += AmountPerDelta() * dt;
    if (Style == UITweenStyle::Loop) {
        // Keeps the fraction, so timing carries over the seam: 2.3 becomes 0.3, and -0.2 played in
        // reverse becomes 0.8.
        if (mFactor > 1) mFactor -= std::floor(mFactor);
        if (mFactor < 0) mFactor -= std::floor(mFactor);
    } else if (Style == UITweenStyle::PingPong) {
        // Bounce off either end and turn around.
        while (mFactor > 1 || mFactor < 0) {
            // 1.25 becomes 0.75 with the direction flipped. A long frame may need several folds:
            // 2.5 goes to -0.5, then 0.5, and two flips restore the direction.
            mFactor = mFactor > 1 ? 2 - mFactor : -mFactor;
            mAmountPerDelta = -mAmountPerDelta;
        }
    }
    if (Style == UITweenStyle::Once && (Duration <= 0 || mFactor >= 1 || mFactor <= 0)) {
        mFactor = math::Clamp01(mFactor);
        Sample(mFactor, true);
        // Disabled before the callbacks run, so one that plays this tween again is not undone
        // afterwards.
        SetEnabled(false);
        // Saved and restored because a callback may start another tween that finishes inside it
        // and sets Current itself.
        UITweener* prev = Current;
        Current = this;
        EventDelegate::Execute(OnFinished);
        Current = prev;
        return;
    }
    Sample(mFactor, false);
}

// ---- position ----

void TweenPosition::Describe(TypeBuilder<TweenPosition>& t) {
    t.Setting("From", &TweenPosition::From)
        .Setting("To", &TweenPosition::To)
        .Setting("Worldspace", &TweenPosition::Worldspace);
}
Vec3 TweenPosition::Value() const {
    return Worldspace ? GetTransform().Position() : GetTransform().LocalPosition();
}
void TweenPosition::SetValue(const Vec3& v) {
    if (Worldspace)
        GetTransform().SetPosition(v);
    else
        GetTransform().SetLocalPosition(v);
}
void TweenPosition::OnUpdate(float f, bool) {
    SetValue(From + (To - From) * f);
}
TweenPosition* TweenPosition::Begin(GameObject& go, float duration, const Vec3& pos) {
    auto* t = BeginTween<TweenPosition>(go, duration);
    // Read through Value, so a reused tween keeps its Worldspace setting and pos is taken in that
    // same space.
    t->From = t->Value();
    t->To = pos;
    // Without a duration the target is applied before returning, skipping any Delay.
    if (duration <= 0) t->Finish();
    return t;
}

// ---- scale ----

void TweenScale::Describe(TypeBuilder<TweenScale>& t) {
    t.Setting("From", &TweenScale::From).Setting("To", &TweenScale::To);
}
void TweenScale::OnUpdate(float f, bool) {
    GetTransform().SetLocalScale(From + (To - From) * f);
}
TweenScale* TweenScale::Begin(GameObject& go, float duration, const Vec3& scale) {
    auto* t = BeginTween<TweenScale>(go, duration);
    t->From = go.GetTransform().LocalScale();
    t->To = scale;
    if (duration <= 0) t->Finish();
    return t;
}

// ---- rotation ----

void TweenRotation::Describe(TypeBuilder<TweenRotation>& t) {
    t.Setting("From", &TweenRotation::From).Setting("To", &TweenRotation::To);
}
void TweenRotation::OnUpdate(float f, bool) {
    // Angles are blended as plain numbers, not along the shortest arc: from 350 to 10 passes
    // through 180 halfway.
    GetTransform().SetLocalRotation(math::Euler(From + (To - From) * f));
}
TweenRotation* TweenRotation::Begin(GameObject& go, float duration, const Vec3& euler) {
    auto* t = BeginTween<TweenRotation>(go, duration);
    t->From = go.GetTransform().LocalEulerAngles();
    t->To = euler;
    if (duration <= 0) t->Finish();
    return t;
}

// ---- alpha ----

void TweenAlpha::Describe(TypeBuilder<TweenAlpha>& t) {
    t.Setting("From", &TweenAlpha::From).Setting("To", &TweenAlpha::To);
}
float TweenAlpha::Value() const {
    // A widget takes precedence over a panel on the same object, here and in SetValue; with
    // neither, reading gives 1 and writing does nothing.
    if (auto* w = GetComponent<UIWidget>()) return w->Alpha();
    if (auto* p = GetComponent<UIPanel>()) return p->Alpha();
    return 1;
}
void TweenAlpha::SetValue(float a) {
    if (auto* w = GetComponent<UIWidget>())
        w->SetAlpha(a);
    else if (auto* p = GetComponent<UIPanel>())
        p->SetAlpha(a);
}
void TweenAlpha::OnUpdate(float f, bool) {
    SetValue(From + (To - From) * f);
}
TweenAlpha* TweenAlpha::Begin(GameObject& go, float duration, float alpha) {
    auto* t = BeginTween<TweenAlpha>(go, duration);
    t->From = t->Value();
    t->To = alpha;
    if (duration <= 0) t->Finish();
    return t;
}

// ---- colour ----

void TweenColor::Describe(TypeBuilder<TweenColor>& t) {
    t.Setting("From", &TweenColor::From).Setting("To", &TweenColor::To);
}
void TweenColor::OnUpdate(float f, bool) {
    if (auto* w = GetComponent<UIWidget>()) w->SetColor(Color::Lerp(From, To, f));
}
TweenColor* TweenColor::Begin(GameObject& go, float duration, const Color& c) {
    auto* t = BeginTween<TweenColor>(go, duration);
    // Without a widget From keeps its earlier value, and OnUpdate has nothing to colour.
    if (auto* w = go.GetComponent<UIWidget>()) t->From = w->GetColor();
    t->To = c;
    if (duration <= 0) t->Finish();
    return t;
}

}  // namespace engine
