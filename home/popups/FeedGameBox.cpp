/*
 * Turns touches on the foods into OnItemSelected events and slides the bar in and out. Awake gives
 * each food it finds a DragObject, and the three touch handlers share mIsMoved, mPicked and
 * mLastTouchPos: the begin resets them, a move may pick the food, and the end deals with taps and
 * missing gems. Show, Hide and the swap button all pass through Swap(bool, callback), which keeps
 * mSwapShowed and blocks touches during a slide.
 */
#include "home/popups/FeedGameBox.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "home/hud/UIGetFreeVideo.h"
#include "home/popups/PopupsShared.h"

ENGINE_REGISTER(FeedGameBox)

using engine::Tweens;
using engine::Vec3;
using game_model::GameManager;

namespace {

// Without a current touch the fallback is used. OnItemMoving passes the press position, so the
// rise is then zero and nothing is picked.
engine::Vec2 TouchPos(engine::Vec2 fallback) {
    return engine::UICamera::CurrentTouch != nullptr ? engine::UICamera::CurrentTouch->pos
                                                     : fallback;
}

}  // namespace

void FeedGameBox::Describe(engine::TypeBuilder<FeedGameBox>& t) {
    t.Method("OnClickSwap", &FeedGameBox::OnClickSwap);
}

// Gives null when the prefab could not be made. The bar is set to the origin of its parent, the
// bottom left anchor.
FeedGameBox* FeedGameBox::Generate() {
    engine::GameObject* parent = engine::GameObject::Find(kParentName);
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, parent, true);
    if (go == nullptr) return nullptr;
    go->GetTransform().SetLocalPosition(Vec3(0));
    return go->AddComponent<FeedGameBox>();
}

void FeedGameBox::Awake() {
    // Prices in the order of the foods: Food001 costs 5 and Food005 costs 6. The loop below reads
    // one entry for each of the kFoods foods without a check, so the list must not be shorter.
    mGemCounts = {5, 2, 3, 4, 6};
    engine::GameObject* go = &GetGameObject();
    mSwapBtn = ToolUtils::FindComponent<engine::UIButton>(go, "SwapButton");
    mBackground = ToolUtils::FindGameObjectByNameInAllChildren(go, "Background");
    mScrollPanel = ToolUtils::FindComponent<engine::UIPanel>(go, "ScrollView");
    mScrollView = ToolUtils::FindComponent<engine::UIScrollView>(go, "ScrollView");
    if (mSwapBtn) engine::EventDelegate::Add(mSwapBtn->OnClickList, this, "OnClickSwap");

    const int w = int(ToolUtils::Pixel2Wudge(float(engine::Screen::Width())));
    if (mScrollPanel) {
        // The region is given as centre and size. The centre at w / 2 + 140 puts the left edge at
        // 140 for any width: with w = 1280 it runs from 140 to 1420.
        mScrollPanel->BaseClipRegion = engine::Vec4(float(w / 2 + 140), 0, float(w), 274);
        mScrollPanel->ClipOffset = engine::Vec2(0);
    }
    for (int k = 1; k <= kFoods; ++k) {
        const std::string name = "Food00" + std::to_string(k);
        engine::GameObject* food = ToolUtils::FindGameObjectByNameInAllChildren(go, name);
        if (food == nullptr) food = engine::GameObject::Find("//" + name);
        if (food == nullptr) {
            engine::Log::Warning("FeedGameBox: no " + name);
            // A missing food is left out, but the others keep their numbers and so their prices.
            continue;
        }
        auto* drag = food->AddComponent<DragObject>();
        // The item stays in its place while dragged; OnItemMoving measures the finger instead.
        drag->CanDragMove = false;
        drag->TouchEffectPositionBy = Vec3(0, 0, -150);
        drag->TouchEffectRotationBy = Vec3(0);
        drag->TouchEffectScaleBy = Vec3(0.1f);
        // Tags count from 1, and PriceOf takes the 1 off again.
        drag->Tag = k;
        if (auto* num = ToolUtils::FindComponent<engine::UILabel>(food, "Num"))
            num->SetText("X  " + std::to_string(mGemCounts[size_t(k - 1)]));
        drag->OnTouchBegin.Add([this](DragObject* s) { return OnTouchItemBegin(s); }, this);
        drag->OnMoving.Add([this](DragObject* s, engine::Vec2 d) { return OnItemMoving(s, d); },
                           this);
        drag->OnTouchEnd.Add([this](DragObject* s) { return OnTouchItemEnd(s); }, this);
        mGameItems.emplace_back(drag);
    }
    if (!mScrollPanel) return;
    // Adds a strip with a collider, tied to the scroll view, so that a drag starting between the
    // foods scrolls the bar too.
    engine::GameObject* widget =
        engine::GameObject::Create("widget", &mScrollPanel->GetTransform());
    widget->SetLayer(mScrollPanel->GetGameObject().Layer());
    auto* wd = widget->AddComponent<engine::UIWidget>();
    wd->SetDepth(1);
    wd->SetPivot(engine::UIPivot::BottomLeft);
    wd->SetDimensions(1200, 96);
    wd->AutoResizeBoxCollider = true;
    engine::UIWidget::AddWidgetCollider(*widget);
    auto* dsv = widget->AddComponent<engine::UIDragScrollView>();
    dsv->ScrollView = mScrollView.Get();
    widget->GetTransform().SetLocalPosition(Vec3(160, 0, 0));
    mTouchWidget = wd;
}

int FeedGameBox::PriceOf(const DragObject& food) const {
    // A tag of 0 wraps to a huge index and fails the range test below, so an untagged item has the
    // price 0.
    const size_t i = size_t(food.Tag - 1);
    return i < mGemCounts.size() ? mGemCounts[i] : 0;
}

bool FeedGameBox::CanAfford(const DragObject& food) const {
    return GameManager::Instance().QueryGemCount() >= PriceOf(food);
}

void FeedGameBox::SetSwapEnabled(bool on) {
    if (!mSwapBtn) return;
    mSwapBtn->SetIsEnabled(on);
    popups::SetCollider(&mSwapBtn->GetGameObject(), on);
}

void FeedGameBox::Show(std::function<void()> call) {
    // The body is put in its slid-out place and the flag cleared to match; with the flag still
    // set, Swap(true) would do nothing.
    if (mBackground) mBackground->GetTransform().SetLocalPosition(Vec3(0, kSlidOutY, 0));
    mSwapShowed = false;
    if (!mSwapBtn) {
        Swap(true, nullptr);
        if (call) call();
        return;
    }
    engine::Transform& st = mSwapBtn->GetTransform();
    Tweens::Kill(&st);
    // The button starts beyond the left edge and comes in first, switched off until it has
    // arrived. Only then does the body slide in, and call runs as that slide begins, not when it
    // ends.
    st.SetLocalPosition(Vec3(-52, 52, 0));
    SetSwapEnabled(false);
    engine::Ref<FeedGameBox> self(this);
    Tweens::LocalMove(st, Vec3(52, 52, 0), 0.3f)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([self, call] {
            if (!self) return;
            self->SetSwapEnabled(true);
            self->Swap(true, nullptr);
            if (call) call();
        });
}

void FeedGameBox::Hide() {
    SetSwapEnabled(false);
    engine::Ref<FeedGameBox> self(this);
    // The reverse of Show: the body leaves first, then the button. If the body is already out,
    // Swap runs this callback at once and the button leaves right away.
    Swap(false, [self] {
        if (!self || !self->mSwapBtn) return;
        Tweens::LocalMove(self->mSwapBtn->GetTransform(), Vec3(-52, 52, 0), 0.3f)
            .SetEase(engine::Ease::InBack)
            .OnComplete([self] {
                if (self) self->SetSwapEnabled(true);
            });
    });
}

void FeedGameBox::Swap(std::function<void()> callback) {
    Swap(!mSwapShowed, std::move(callback));
}

void FeedGameBox::Swap(bool b, std::function<void()> callback) {
    // Nothing to slide, so OnEventIsShow is not called, but the callback still runs because the
    // caller may be waiting for it.
    if (b == mSwapShowed) {
        if (callback) callback();
        return;
    }
    mSwapShowed = b;
    // A slide still running is stopped, so the new one starts from where the body and the button
    // are now.
    if (mBackground) Tweens::Kill(&mBackground->GetTransform());
    if (mSwapBtn) Tweens::Kill(&mSwapBtn->GetTransform());
    // Off while the bar moves, so that no food is picked in passing; done switches them on again
    // at the end.
    SetGameIconsTouchAble(false);
    if (OnEventIsShow) OnEventIsShow(b);
    engine::Ref<FeedGameBox> self(this);
    auto done = [self, callback] {
        if (self) self->SetGameIconsTouchAble(true);
        if (callback) callback();
    };
    if (!mBackground) {
        done();
        return;
    }
    const engine::Ease bodyEase = b ? engine::Ease::OutBack : engine::Ease::InBack;
    Tweens::LocalMove(mBackground->GetTransform(), b ? Vec3(0) : Vec3(0, kSlidOutY, 0), 0.3f)
        .SetEase(bodyEase)
        .OnComplete(done);
    if (mSwapBtn) {
        engine::Transform& st = mSwapBtn->GetTransform();
        // The button rides on the bar, at 96 when it is in and 52 when it is out. Its half turn
        // takes twice as long as the slide.
        Tweens::LocalMove(st, b ? Vec3(52, 96, 0) : Vec3(52, 52, 0), 0.3f).SetEase(bodyEase);
        Tweens::LocalRotate(st, b ? Vec3(0, 0, 180) : Vec3(0), 0.6f).SetEase(engine::Ease::OutBack);
    }
}

void FeedGameBox::ShowSwap(bool b) {
    if (mSwapBtn) mSwapBtn->GetGameObject().SetActive(b);
}

void FeedGameBox::SetGameIconsTouchAble(bool b) {
    for (auto& item : mGameItems)
        if (item) popups::SetCollider(&item->GetGameObject(), b);
    // The strip between the foods goes with them, or the bar could still be scrolled.
    if (mTouchWidget) popups::SetCollider(&mTouchWidget->GetGameObject(), b);
}

void FeedGameBox::OnSelectItem(DragObject* sender) {
    OnItemSelected.Raise(sender);
}

void FeedGameBox::OnClickSwap() {
    Swap(!mSwapShowed, nullptr);
    UiServices::PlaySoundEffect("Common:Click001");
}

bool FeedGameBox::OnTouchItemBegin(DragObject* /*sender*/) {
    mIsMoved = false;
    mPicked = false;
    // The place of the press. It is not updated during the move, so the rise is measured from
    // here.
    mLastTouchPos = TouchPos(engine::Vec2(0));
    UiServices::PlaySoundEffect("Common:Click001");
    return false;
}

bool FeedGameBox::OnItemMoving(DragObject* sender, engine::Vec2 /*delta*/) {
    mIsMoved = true;
    if (mPicked || sender == nullptr) return false;
    const engine::Vec2 now = TouchPos(mLastTouchPos);
    // Only the upward distance counts, so sideways scrolling picks nothing. A rise of exactly 100
    // units is not enough, and a food that costs too much stays in the bar.
    if (ToolUtils::Pixel2Wudge(now.y - mLastTouchPos.y) > kPickRise && CanAfford(*sender)) {
        // Set before the event is raised, so later moves and the end of this touch do not report
        // the food again.
        mPicked = true;
        sender->GoBack(true);
        OnItemSelected.Raise(sender);
        // Releases the scroll view, which would otherwise go on following the same finger.
        if (mScrollView) mScrollView->Press(false);
    }
    return false;
}

bool FeedGameBox::OnTouchItemEnd(DragObject* sender) {
    if (sender == nullptr || mPicked) return false;
    // An affordable food is reported on a tap; one dragged but not raised far enough does nothing.
    if (!mIsMoved && CanAfford(*sender)) {
        OnItemSelected.Raise(sender);
        return false;
    }
    // With 4 gems and a price of 5, a tap and a drag both end here, so the hint appears once, when
    // the finger lifts.
    if (!CanAfford(*sender)) {
        UIGetFreeVideo::Show();
        GameManager::Instance().ShowDialog(kShortOfGemsTextId, 3);
    }
    return false;
}
