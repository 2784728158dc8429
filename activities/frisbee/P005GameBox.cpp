/*
 * Builds and animates the frisbee tray and turns taps into two events, one for a choice and one
 * for its confirmation. Generate places the tray, Start collects the items and slides them in, and
 * OnTouchItemBegin compares the tapped item with mSelectedItem to tell a first tap from a second.
 * Colliders serve as the touch switch while an item is moving. Hide ends the picker's life: it
 * blocks further taps, slides the tray out, destroys it and then runs the caller's callback.
 */
#include "activities/frisbee/P005GameBox.h"

#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(P005GameBox)

using engine::GameObject;
using engine::Vec3;

namespace {
constexpr float kStep = 0.3f;
constexpr float kSlideAway = 1.0f;
}  // namespace

P005GameBox* P005GameBox::Generate() {
    GameObject* bottom = GameObject::Find("Screen_Bottom");
    if (bottom == nullptr) {
        engine::Log::Error("P005GameBox: no Screen_Bottom to hold the picker");
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, bottom, true);
    if (go == nullptr) return nullptr;
    return go->AddComponent<P005GameBox>();
}

// InitItems comes first because Show walks the list it fills.
void P005GameBox::Start() {
    InitItems();
    Show();
}

// Looks up Frisbee001 to Frisbee004. A missing one is skipped in both lists, so an index still
// pairs an item with its shower; the number survives in Tag, not in the index.
void P005GameBox::InitItems() {
    for (int i = 1; i <= kItems; ++i) {
        const std::string name = "Frisbee00" + std::to_string(i);
        GameObject* item = ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), name);
        if (item == nullptr) {
            engine::Log::Warning("P005GameBox: no item " + name);
            continue;
        }
        auto* drag = item->GetComponent<DragObject>();
        if (drag == nullptr) drag = item->AddComponent<DragObject>();
        drag->CanDragMove = false;
        drag->NoTouchEffect = true;
        drag->Tag = i;
        drag->OnTouchBegin.Add([this](DragObject* d) { return OnTouchItemBegin(d); }, this);
        mGameItems.emplace_back(drag);
        engine::Transform& t = item->GetTransform();
        // The shower is the item's first child, the part that swings; null when the item has no
        // child.
        mGameItemShowers.emplace_back(t.ChildCount() > 0 ? &t.GetChild(0)->GetGameObject()
                                                         : nullptr);
    }
}

// Items rise one after another: the delays are 0, 0.3, 0.6 and 0.9 seconds, so with four items the
// last one arrives after 1.2 seconds.
void P005GameBox::Show() {
    for (size_t k = 0; k < mGameItems.size(); ++k) {
        if (!mGameItems[k]) continue;
        engine::Transform& t = mGameItems[k]->GetTransform();
        const Vec3 p = t.LocalPosition();
        engine::Tweens::LocalMove(t, Vec3(p.x, kShownY, p.z), kStep)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(kStep * float(k));
    }
}

void P005GameBox::SetItemTouchable(DragObject& item, bool on) {
    if (auto* c = item.GetGameObject().GetComponent<engine::Collider>()) c->SetEnabled(on);
}

bool P005GameBox::OnTouchItemBegin(DragObject* sender) {
    if (sender == nullptr || mHiding) return false;
    if (sender != mSelectedItem.Get()) {
        OnItemSelected.Raise(sender);
        Common::PlaySoundEffect("Common:button");
        const engine::Ref<P005GameBox> self(this);
        for (size_t k = 0; k < mGameItems.size(); ++k) {
            DragObject* item = mGameItems[k].Get();
            if (item == nullptr) continue;
            engine::Transform& t = item->GetTransform();
            engine::Transform* shower =
                mGameItemShowers[k] ? &mGameItemShowers[k]->GetTransform() : nullptr;
            const Vec3 p = t.LocalPosition();
            // Drops the entrance, an unfinished raise or the endless swing before new tweens take
            // over the same transforms.
            engine::Tweens::Kill(&t);
            if (shower) engine::Tweens::Kill(shower);
            if (item == sender) {
                // Untouchable until the raise is done, so a quick double tap does not confirm a
                // frisbee that is still rising.
                SetItemTouchable(*item, false);
                const engine::Ref<DragObject> raised(item);
                engine::Tweens::LocalMove(t, Vec3(p.x, kRaisedY, p.z), kStep)
                    .SetEase(engine::Ease::OutBack)
                    .OnComplete([self, raised] {
                        if (!self || !raised) return;
                        self->SetItemTouchable(*raised, true);
                        self->bMovedUp = true;
                    });
                engine::Tweens::LocalRotate(t, Vec3(30, 30, 0), kStep)
                    .SetEase(engine::Ease::Linear);
                if (shower)
                    engine::Tweens::LocalRotate(*shower, Vec3(0, 0, 45), 1)
                        .SetRelative()
                        .SetEase(engine::Ease::Linear)
                        .SetLoops(-1, engine::LoopType::Yoyo);
            } else {
                engine::Tweens::LocalMove(t, Vec3(p.x, 0, p.z), kStep)
                    .SetEase(engine::Ease::OutBack);
                engine::Tweens::LocalRotate(t, Vec3(0), kStep).SetEase(engine::Ease::Linear);
                if (shower)
                    engine::Tweens::LocalRotate(*shower, Vec3(0), kStep)
                        .SetEase(engine::Ease::Linear);
                // This item's own raise may have been cut off above, before its completion could
                // turn the collider back on, so it is turned on here.
                SetItemTouchable(*item, true);
            }
        }
    } else if (bMovedUp) {
        // A listener may call Hide from inside this event. The tray is destroyed only after its
        // slide, so the sender is still there for the lines below.
        OnItemCompleted.Raise(sender);
    }
    mSelectedItem = sender;
    // The drag and the release of this touch belong to nobody.
    sender->RemoveEventFocus();
    return false;
}

// The flag goes up first, so taps are refused from this moment. The items drop in 0.3 seconds
// while the tray sinks by 200 in one second.
void P005GameBox::Hide(std::function<void()> callback) {
    mHiding = true;
    for (size_t k = 0; k < mGameItems.size(); ++k) {
        DragObject* item = mGameItems[k].Get();
        if (item == nullptr) continue;
        SetItemTouchable(*item, false);
        engine::Transform& t = item->GetTransform();
        engine::Transform* shower =
            mGameItemShowers[k] ? &mGameItemShowers[k]->GetTransform() : nullptr;
        engine::Tweens::Kill(&t);
        if (shower) engine::Tweens::Kill(shower);
        const Vec3 p = t.LocalPosition();
        engine::Tweens::LocalMove(t, Vec3(p.x, kHiddenY, p.z), kStep).SetEase(engine::Ease::Linear);
        engine::Tweens::LocalRotate(t, Vec3(0), kStep).SetEase(engine::Ease::Linear);
        if (shower)
            engine::Tweens::LocalRotate(*shower, Vec3(0), kStep).SetEase(engine::Ease::Linear);
    }
    engine::Transform& me = GetTransform();
    engine::Tweens::Kill(&me);
    const engine::Ref<P005GameBox> self(this);
    engine::Tweens::LocalMove(me, Vec3(0, -200, 0), kSlideAway)
        .SetRelative()
        .OnComplete([self, callback] {
            // Destruction is requested before the callback runs, so the callback must not rely on
            // this picker.
            if (self) engine::Object::Destroy(&self->GetGameObject());
            if (callback) callback();
        });
}
