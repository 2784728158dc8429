/*
 * Implements small helpers that work independently of each other, each acting on the object it
 * sits on and on components found there, such as a renderer, label or button. Some do their work
 * on every frame or physics step, others set up tweens once and let them run. Tween callbacks hold
 * a Ref and test it on each call, because the object may be destroyed before the tween ends.
 */
#include "framework/components/SceneComponents.h"

#include <cmath>
#include <cstdlib>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "framework/media/Common.h"
#include "framework/util/ToolUtils.h"

using namespace engine;

// ---- BillBoard ----

void BillBoard::OnUpdate() {
    Camera* cam = Camera::Main();
    if (!cam) return;
    Transform& t = GetTransform();
    // Looks along the camera's direction, not at the camera, so all billboards stay parallel. With
    // the camera facing (0, 0, 1), an object at (5, 0, 2) looks at (5, 0, 3).
    t.LookAt(t.Position() + cam->GetTransform().Forward(), Vec3(0, 1, 0));
}

// ---- ButtonEffect ----

void ButtonEffect::Start() {
    if (auto* button = GetComponent<UIButton>())
        EventDelegate::Add(button->OnClickList, this, "OnButtonEffect");
}

void ButtonEffect::OnButtonEffect() {
    auto* anim = GetComponent<Animation>();
    // Only the first click builds the animation; later clicks replay it, and an Animation already
    // on the object is used with its own clips.
    if (!anim) {
        anim = GetGameObject().AddComponent<Animation>();
        anim->PlayAutomatically = false;
        if (auto clip = Resources::Load<AnimationClip>("UI/Base/Animation/Button")) {
            // The loaded clip may be shared with other users, so the rename is done on a private
            // copy.
            auto copy = std::make_shared<AnimationClip>(*clip);
            copy->SetName("Button(Clone)");
            anim->SetClip(copy);
            anim->AddClip(copy, "Button(Clone)");
        }
    }
    anim->Play();
    if (NeedSoundEffect) Common::PlaySoundEffect("Common:button");
}

void ButtonEffect::Describe(TypeBuilder<ButtonEffect>& t) {
    t.Setting("NeedSoundEffect", &ButtonEffect::NeedSoundEffect)
        .Method("OnButtonEffect", &ButtonEffect::OnButtonEffect);
}

// ---- FlashObject ----

Tween FlashObject::ColorTween(const Color& to) {
    Material* m = mMat;
    // The material is a bare pointer, so the renderer's Ref stands in for its lifetime: the
    // callbacks touch the material only while the renderer exists. It is also the tween target,
    // which lets Tweens::Kill find these tweens.
    const Ref<Component> owner = mRenderer;
    return Tweens::To<Color>([m, owner] { return owner ? m->Color() : Color::White(); },
                             [m, owner](Color c) {
                                 if (owner) m->SetColor(c);
                             },
                             to, Flash)
        .SetEase(Ease::Linear)
        .SetTarget(owner.Get());
}

void FlashObject::Start() {
    auto* renderer = GetComponent<Renderer>();
    mMat = renderer ? renderer->GetMaterial() : nullptr;
    if (!mMat) return;
    mRenderer = renderer;
    // Clears what still runs on this renderer, such as the closing fade an earlier flasher leaves
    // behind in OnDestroy.
    Tweens::Kill(renderer);
    // A first leg leads from the current colour to From. The loop then goes to To and back, so it
    // starts and ends on the same colour and repeats without a jump; with Flash 0.6 one round
    // takes 1.2 seconds.
    ColorTween(From).OnComplete([this, self = Ref<Component>(this)] {
        if (!self || !mMat) return;
        mSeq = Tweens::Sequence().Append(ColorTween(To)).Append(ColorTween(From)).SetLoops(-1);
        mSeq.SetTarget(mRenderer.Get());
    });
}

void FlashObject::OnDestroy() {
    if (mSeq) mSeq.Kill();
    if (!mMat || !mRenderer) return;
    // Must come before the closing fade below, which has the same target and would be killed with
    // the rest.
    Tweens::Kill(mRenderer.Get());
    // Settles the material on To. The tween captures the renderer and not this component, so it
    // can finish after the component is gone.
    ColorTween(To);
}

void FlashObject::Describe(TypeBuilder<FlashObject>& t) {
    t.Setting("From", &FlashObject::From)
        .Setting("To", &FlashObject::To)
        .Setting("Flash", &FlashObject::Flash);
}

// ---- JumpyNumber ----

void JumpyNumber::Update() {
    mTickDelta += Time::DeltaTime();
    if (mTickDelta <= TickTime) return;
    // Time beyond the tick is dropped, so there is at most one step per frame, however long the
    // frame was.
    mTickDelta = 0;
    if (mValue != ResultValue) {
        const int diff = ResultValue - mValue;
        // The step is a share of what is left, so the count slows down near the goal: from 0 to
        // 100 at 0.2 it goes 20, then 36. Below a distance of 5 the share rounds down to 0, and
        // the minimum of 1 still brings it home. The clamp in the next line prevents overshooting
        // when the factor is above 1.
        const int step = std::max(1, int(std::floor(JumpyFactor * float(std::abs(diff)))));
        mValue += diff > 0 ? std::min(step, diff) : -std::min(step, -diff);
    }
    // Written on every tick, even at the goal, so a changed prefix appears too.
    if (auto* label = GetComponent<UILabel>()) label->SetText(PrefixStr + std::to_string(mValue));
}

void JumpyNumber::Describe(TypeBuilder<JumpyNumber>& t) {
    t.Setting("TickTime", &JumpyNumber::TickTime)
        .Setting("ResultValue", &JumpyNumber::ResultValue)
        .Setting("JumpyFactor", &JumpyNumber::JumpyFactor)
        .Setting("PrefixStr", &JumpyNumber::PrefixStr);
}

// ---- LabelFadeInout ----

LabelFadeInout* LabelFadeInout::Create(GameObject* parent, Vec3 pos, const std::string& des) {
    GameObject* go = GameObject::Create("_LabelFadeInout");
    ToolUtils::AddChild(parent, go, true);
    go->GetTransform().SetLocalPosition(pos);
    auto* self = go->AddComponent<LabelFadeInout>();
    auto* label = go->AddComponent<UILabel>();
    label->SetFont(Resources::Load<Font>("Font/Berlin"));
    label->SetText(des);
    self->Label = label;
    return self;
}

LabelFadeInout* LabelFadeInout::ShowFlyout(GameObject* parent, Vec3 pos, const std::string& des,
                                           Vec3 offset, Color color, float duration, int fsize) {
    LabelFadeInout* self = Create(parent, pos, des);
    UILabel* label = self->Label.Get();
    label->SetFontSize(fsize);
    // Starts fully transparent whatever alpha the caller passed; the tweens below change only
    // alpha and keep the colour.
    color.a = 0;
    label->SetColor(color);
    label->SetDepth(999);
    const Ref<UILabel> l(label);
    auto get = [l] { return l ? l->GetColor().a : 0.0f; };
    auto set = [l](float a) {
        if (!l) return;
        Color c = l->GetColor();
        c.a = a;
        l->SetColor(c);
    };
    // A third of the time fades in and the rest fades out: with a duration of 3, one second in,
    // then two seconds out, delayed by one. The drift spans the whole time.
    Tweens::To<float>(get, set, 1.0f, duration / 3).SetEase(Ease::Linear).SetTarget(label);
    Tweens::To<float>(get, set, 0.0f, 2 * duration / 3)
        .SetEase(Ease::Linear)
        .SetDelay(duration / 3)
        .SetTarget(label);
    Tweens::LocalMove(self->GetTransform(), pos + offset, duration).SetEase(Ease::Linear);
    // The extra 0.1 seconds lets the tweens end before the object is removed.
    self->GetGameObject().AddComponent<AutoDestroy>()->Delay = duration + 0.1f;
    return self;
}

// ---- ObjectShadow ----

ObjectShadow* ObjectShadow::Generate(GameObject* go, float height) {
    if (!go) return nullptr;
    GameObject* parent = go->Parent();
    // The shadow becomes a sibling of its target, not a child, so the target's rotation and scale
    // don't reach it.
    GameObject* shadow =
        ToolUtils::InstantiatePrefab("Entities/Items/Prefab/Shadow_Ani", parent, parent != nullptr);
    if (!shadow) return nullptr;
    auto* s = shadow->AddComponent<ObjectShadow>();
    s->Target = go;
    s->Height = height;
    return s;
}

void ObjectShadow::Start() {
    const auto& children = GetGameObject().Children();
    if (children.empty()) return;
    if (auto* r = children.front()->GetComponent<Renderer>()) mMaterial = r->SharedMaterial();
}

void ObjectShadow::FixedUpdate() {
    if (!Target) return;
    const Vec3 p = Target->GetTransform().Position();
    // Follows x and z only; a jumping target leaves its shadow on the ground.
    GetTransform().SetPosition(Vec3(p.x, Height, p.z));
}

void ObjectShadow::Describe(TypeBuilder<ObjectShadow>& t) {
    t.Setting("Height", &ObjectShadow::Height).Setting("Target", &ObjectShadow::Target);
}

// ---- RenderQueueAdjust ----

void RenderQueueAdjust::Update() {
    auto* r = GetComponent<Renderer>();
    if (!r) return;
    const auto m = r->SharedMaterial();
    if (!m) return;
    // The material is shared, so every renderer using it changes its queue as well.
    m->SetRenderQueue(RenderQueue);
    // Reached only once the queue has been set, so a run-once component keeps trying until there
    // is a renderer with a material.
    if (RunOnlyOnce) SetEnabled(false);
}

void RenderQueueAdjust::Describe(TypeBuilder<RenderQueueAdjust>& t) {
    t.Setting("RenderQueue", &RenderQueueAdjust::RenderQueue)
        .Setting("RunOnlyOnce", &RenderQueueAdjust::RunOnlyOnce);
}

// ---- UnitManager ----

void UnitManager::Generate() {
    for (int i = 0; i < 200; ++i) {
        // Even numbers give "Female" and odd ones "Male", 100 tries each; a prefab that fails is
        // skipped, so the list can be shorter than 200. Calling Generate again adds to the list.
        GameObject* unit = ToolUtils::InstantiatePrefab(i % 2 == 0 ? "Female" : "Male");
        if (!unit) continue;
        mUnitList.emplace_back(unit);
        const float x = Random::Range(-50.0f, 50.0f);
        const float z = Random::Range(-50.0f, 50.0f);
        unit->GetTransform().SetPosition(Vec3(x, 0, z));
    }
}

ENGINE_REGISTER(BillBoard)
ENGINE_REGISTER(ButtonEffect)
ENGINE_REGISTER(FlashObject)
ENGINE_REGISTER(JumpyNumber)
ENGINE_REGISTER(LabelFadeInout)
ENGINE_REGISTER(MonoTag)
ENGINE_REGISTER(ObjectShadow)
ENGINE_REGISTER(RenderQueueAdjust)
ENGINE_REGISTER(RenderVis)
ENGINE_REGISTER(UnitManager)
