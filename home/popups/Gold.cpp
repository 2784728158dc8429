/*
 * Changes the saved gold total and animates the change. Each change ends in SetGold, which clamps
 * and saves the amount and passes it on to the Number widget. The label form of PlusGold also
 * floats a coloured copy of that widget; the icon form sends copies of GoldIcon flying and calls
 * the label form as each one appears. Tween callbacks run after the call that made them has
 * returned, so they hold Refs and test them before use.
 */
#include "home/popups/Gold.h"

#include <algorithm>
#include <climits>

#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/components/SceneComponents.h"
#include "framework/media/Common.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WidgetTweens.h"
#include "game_model/UserData.h"

ENGINE_REGISTER(Gold)

using engine::Tweens;
using engine::Vec3;

void Gold::Describe(engine::TypeBuilder<Gold>& t) {
    t.Setting("Number", &Gold::Number).Setting("GoldIcon", &Gold::GoldIcon);
}

// The clamp on reading makes a negative saved value count as 0.
int Gold::GetGold() {
    return std::max(0, game_model::UserData::Instance().GetInt(kSaveKey, 0));
}

void Gold::SetGold(int value) {
    game_model::UserData::Instance().SetInt(kSaveKey, std::max(0, value));
    // The widget gets the total as read back, so it shows the clamped amount and not the argument.
    if (Number) Number->ResultValue = GetGold();
}

void Gold::Start() {
    if (Number) Number->ResultValue = GetGold();
}

// The label shows the amount asked for, while the total stops at zero: with 3 gold, a count of 5
// floats "-5" and leaves 0.
void Gold::MinusGold(int count, const engine::Color& color) {
    PlusGold(-count, color, "-", 1, 0, true);
}

void Gold::PlusGold(int count, const engine::Color& color, const std::string& prefix,
                    float effectSpeed, float delay, bool needsound) {
    // Skipped while the same sound is still playing, so a burst of calls does not stack it. It
    // comes before the zero test, so a count of 0 can still click.
    if (needsound && !Common::IsPlaySoundEffect("Common:button"))
        UiServices::PlaySoundEffect("Common:button");
    if (count == 0) return;
    // Reads the total when it is called, not when it is made, so delayed gains that overlap add up
    // instead of overwriting each other. The sum is taken in long long: 2147483000 + 1000 would
    // overflow an int and is held at 2147483647.
    const auto add = [count] {
        const long long sum = static_cast<long long>(GetGold()) + count;
        return int(std::clamp<long long>(sum, 0, INT_MAX));
    };
    // A delay of up to 0.01 s saves at once. A longer one saves when the label has faded in: with
    // delay 0.5 and effectSpeed 1, after 0.65 s.
    const bool now = delay <= 0.01f;
    if (now) SetGold(add());
    // With no label there is no tween to save a delayed amount later, so it is saved here. The
    // failed copy below does the same.
    if (!Number) {
        if (!now) SetGold(add());
        return;
    }
    engine::GameObject& src = Number->GetGameObject();
    engine::GameObject* go = engine::Instantiate(src, src.GetTransform().Parent());
    auto* label = go != nullptr ? go->GetComponent<engine::UILabel>() : nullptr;
    if (label == nullptr) {
        if (go != nullptr) engine::Object::Destroy(go);
        if (!now) SetGold(add());
        return;
    }
    go->SetLayer(src.Layer());
    // Removed at once, not at a later destroy, so that neither component is left on the copy when
    // its text and colour are set below.
    if (auto* j = go->GetComponent<JumpyNumber>()) engine::Object::DestroyImmediate(j);
    if (auto* c = go->GetComponent<engine::TweenColor>()) engine::Object::DestroyImmediate(c);
    engine::Transform& t = go->GetTransform();
    // Starts 10 units below the number and rises 60, so it ends 50 above it.
    t.SetLocalPosition(src.GetTransform().LocalPosition() - Vec3(0, 10, 0));
    t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
    t.SetLocalScale(Vec3(1));
    label->SetText(prefix + std::to_string(std::abs(count)));
    label->SetColor(color);
    label->SetAlpha(0.01f);
    engine::Ref<Gold> self(this);
    engine::Ref<engine::UILabel> ref(label);
    Tweens::LocalMove(t, t.LocalPosition() + Vec3(0, 60, 0), effectSpeed * 0.3f).SetDelay(delay);
    // Fading in and out takes 0.15 + 0.15 of effectSpeed, the same 0.3 as the rise, so the label
    // vanishes as it reaches the top.
    fwui::AlphaTo(*label, 1, effectSpeed * 0.15f)
        .SetDelay(delay)
        .OnComplete([self, ref, now, add, effectSpeed] {
            // Comes before the label test, so a label destroyed early does not cost the player the
            // delayed amount.
            if (!now && self) self->SetGold(add());
            if (!ref) return;
            fwui::AlphaTo(*ref, 0.01f, effectSpeed * 0.15f).OnComplete([ref] {
                if (ref) engine::Object::Destroy(&ref->GetGameObject());
            });
        });
}

// An object below a UIRoot is seen by the UI camera of its layer; anything else, null included,
// falls back to the main camera. The result can be null, which the caller checks.
engine::Camera* Gold::QueryCamera(const engine::GameObject* go) {
    for (const engine::Transform* t = go != nullptr ? &go->GetTransform() : nullptr; t != nullptr;
         t = t->Parent())
        if (t->GetGameObject().GetComponent<engine::UIRoot>() != nullptr)
            if (auto* cam = engine::UICamera::FindCameraForLayer(go->Layer()))
                return cam->GetGameObject().GetComponent<engine::Camera>();
    return engine::Camera::Main();
}

// Each icon brings its own eachcount: 5 icons of 10 add 50 in five steps.
void Gold::PlusGold(engine::GameObject* startPoint, int times, int eachcount, float goldscale,
                    bool lowDepth) {
    if (startPoint == nullptr || !GoldIcon) return;
    engine::Camera* from = QueryCamera(startPoint);
    engine::Camera* ui = QueryCamera(&GoldIcon->GetGameObject());
    if (from == nullptr || ui == nullptr) return;
    // The start point and the icon may be seen by different cameras, so screen coordinates serve
    // as the common ground between them.
    const Vec3 origin = from->WorldToScreenPoint(startPoint->GetTransform().Position());
    Vec3 target = ui->WorldToScreenPoint(GoldIcon->GetTransform().Position());
    // The same zero depth is used for the icons' start positions, so they fly within one plane.
    target.z = 0;
    target = ui->ScreenToWorldPoint(target);
    if (times <= 0) return;
    engine::GameObject& model = GoldIcon->GetGameObject();
    engine::Ref<Gold> self(this);
    for (int i = 0; i < times; ++i) {
        Vec3 p(origin.x + engine::Random::Range(-10 * goldscale, 10 * goldscale),
               origin.y + engine::Random::Range(0.0f, 20 * goldscale), 0);
        p = ui->ScreenToWorldPoint(p);
        engine::GameObject* go = engine::Instantiate(model, model.GetTransform().Parent());
        auto* icon = go != nullptr ? go->GetComponent<engine::UISprite>() : nullptr;
        if (icon == nullptr) continue;
        go->SetLayer(model.Layer());
        engine::Transform& t = go->GetTransform();
        t.SetPosition(p);
        t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
        t.SetLocalScale(Vec3(goldscale));
        icon->SetAlpha(0.001f);
        // Later icons lie above earlier ones. With GoldIcon at depth 20 the copies get 10, 11, 12
        // and so on; lowDepth starts them at -30 whatever the icon's depth.
        icon->SetDepth(lowDepth ? i - 30 : GoldIcon->Depth() + i - 10);
        engine::Ref<engine::UISprite> ref(icon);
        // Icons follow each other by 0.1 s: the fifth (i = 4) starts to appear at 0.4 s and is
        // fully visible at 0.7 s.
        fwui::AlphaTo(*icon, 1, 0.3f)
            .SetDelay(0.1f * float(i))
            .OnComplete([self, ref, eachcount, target] {
                // The gold is counted when the icon has appeared, not when it lands, and before
                // the icon's own test, so losing the icon does not lose the amount.
                if (self) self->PlusGold(eachcount, engine::Color(0.6f, 1, 0, 1), "+", 1, 0, true);
                if (!ref) return;
                engine::Transform& it = ref->GetTransform();
                Tweens::Scale(it, Vec3(1), 0.4f).SetEase(engine::Ease::Linear);
                Tweens::Move(it, target, 0.4f).SetEase(engine::Ease::Linear).OnComplete([ref] {
                    if (!ref) return;
                    Tweens::Scale(ref->GetTransform(), Vec3(2), 0.3f)
                        .SetEase(engine::Ease::InOutBack);
                    fwui::AlphaTo(*ref, 0, 0.3f).OnComplete([ref] {
                        if (ref) engine::Object::Destroy(&ref->GetGameObject());
                    });
                });
            });
    }
}

// A wobble that dies down over 0.38 s. It ends on scale 1 exactly, whatever the scale was before.
void Gold::OnShake() {
    engine::Transform& t = GetTransform();
    Tweens::Sequence()
        .Append(Tweens::Scale(t, Vec3(1.06f), 0.1f))
        .Append(Tweens::Scale(t, Vec3(0.94f), 0.09f))
        .Append(Tweens::Scale(t, Vec3(1.02f), 0.08f))
        .Append(Tweens::Scale(t, Vec3(0.98f), 0.07f))
        .Append(Tweens::Scale(t, Vec3(1), 0.04f))
        .SetTarget(&t);
}
