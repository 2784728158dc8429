/*
 * Builds a scrolling row of game icons from the game table and slides it in and out behind a swap
 * button. Awake lays out the row once; Show refreshes it for one dog, brings in the button and
 * then opens the row through Swap. mGameIcons and mGameHLightIcons run in parallel, so one index
 * names both the icon and its highlight, and each icon object carries its table key as its name.
 * Touch handlers turn a tap or an upward drag into PickGame, which raises OnGameSelected for an
 * open game.
 */
#include "home/ui/MainGameBox.h"

#include <algorithm>

#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/tables/GameTemplate.h"
#include "home/ui/WidgetFade.h"

ENGINE_REGISTER(MainGameBox)

using engine::Vec3;
using game_model::GameManager;
using game_model::GameTemplate;

namespace {

// Height of the background when the row is closed; 0 is the open position.
constexpr float kSlidOut = -136;

// Animates a sprite's fill. The getter and setter test the reference, so the sprite may go away
// during the tween, and the target lets Tweens::Kill on the sprite stop it.
engine::Tween FillTo(engine::UISprite& s, float to, float duration) {
    engine::Ref<engine::UISprite> ref(&s);
    return engine::Tweens::To<float>([ref] { return ref ? ref->FillAmount() : 1.0f; },
                                     [ref](float f) {
                                         if (ref) ref->SetFillAmount(f);
                                     },
                                     to, duration)
        .SetTarget(&s);
}

}  // namespace

void MainGameBox::Describe(engine::TypeBuilder<MainGameBox>& t) {
    t.Method("OnClickSwap", &MainGameBox::OnClickSwap);
}

MainGameBox* MainGameBox::Generate() {
    engine::GameObject* go = ToolUtils::InstantiatePrefab(
        kPrefab, engine::GameObject::Find("UI Root/Screen_BottomLeft"), true);
    return go != nullptr ? go->AddComponent<MainGameBox>() : nullptr;
}

void MainGameBox::Awake() {
    engine::GameObject* go = &GetGameObject();
    mSwapBtn = ToolUtils::FindComponent<engine::UIButton>(go, "SwapButton");
    mGameTem = ToolUtils::FindGameObjectByNameInAllChildren(go, "GameTemplate");
    mBackground = ToolUtils::FindGameObjectByNameInAllChildren(go, "Background");
    mScrollViewPanel = ToolUtils::FindComponent<engine::UIPanel>(go, "ScrollView");
    mScrollView = ToolUtils::FindComponent<engine::UIScrollView>(go, "ScrollView");
    if (mSwapBtn) engine::EventDelegate::Add(mSwapBtn->OnClickList, this, "OnClickSwap");
    // Without these two parts no icon can be placed. The lists stay empty, and the other methods
    // cope with that.
    if (!mGameTem || !mScrollViewPanel) {
        engine::Log::Error("MainGameBox: the template lacks its icon or scroll view");
        return;
    }
    mGameTem->SetActive(true);

    const auto rows = GameTemplate::Lis();
    const int n = int(rows.size());
    const int w = int(ToolUtils::Pixel2Wudge(float(engine::Screen::Width())));
    auto* temSprite = mGameTem->GetComponent<engine::UISprite>();
    const int iw = temSprite != nullptr ? temSprite->Width() : 112;
    const int ih = temSprite != nullptr ? temSprite->Height() : 112;
    // Each icon takes its width plus a gap of 20, with no gap after the last: 5 icons of 112 give
    // 5 * 132 - 20 = 640.
    const int W = n * (iw + 20) - 20;
    // A row wider than the screen scrolls between the swap button and the close-up's photo
    // button rather than run under them.
    int clipX = w / 2, clipW = W, b = (w - W) / 2;
    // Otherwise the row is centred: with a width of 960 and a row of 640, b is 160 and the clip
    // centre is 480. If the row does not fit, the clip shrinks to the free room and the icons
    // start at its left edge.
    if (W > w - kSideRoom) {
        clipW = w - kSideRoom;
        clipX = kLeftRoom + clipW / 2;
        b = kLeftRoom;
    }
    // The region holds centre x, centre y, width and height, which is why clipX is a middle and
    // not an edge.
    mScrollViewPanel->BaseClipRegion = engine::Vec4(float(clipX), 0, float(clipW), 274);
    mScrollViewPanel->ClipOffset = engine::Vec2(0);

    int running = 0;
    for (int i = 0; i < n; ++i) {
        const GameTemplate& row = *rows[size_t(i)];
        engine::GameObject* icon =
            engine::Instantiate(*mGameTem, &mScrollViewPanel->GetTransform());
        if (icon == nullptr) continue;
        icon->SetLayer(mScrollViewPanel->GetGameObject().Layer());
        // The key becomes the object's name; Show and PickGame read it back to find the table row
        // and the page.
        icon->SetName(row.key);
        auto* drag = icon->AddComponent<DragObject>();
        // The icon itself must stay in place under the finger; OnIconMove only watches the
        // movement.
        drag->CanDragMove = false;
        drag->TouchEffectPositionBy = Vec3(0);
        drag->TouchEffectRotationBy = Vec3(0);
        drag->TouchEffectScaleBy = Vec3(0.03f);
        drag->EffectDuration = 0.4f;
        drag->OnTouchBegin.Add([this](DragObject* s) { return OnTouchIconBegin(s); }, this);
        drag->OnMoving.Add([this](DragObject* s, engine::Vec2 d) { return OnIconMove(s, d); },
                           this);
        drag->OnTouchEnd.Add([this](DragObject* s) { return OnTouchIconEnd(s); }, this);
        if (auto* s = icon->GetComponent<engine::UISprite>()) s->SetSpriteName(row.GameIcon_unopen);
        // Adds half the icon's width because the position is its centre: with b = 160 and a width
        // of 112, the first icon stands at x = 216 and the second at 348.
        icon->GetTransform().SetLocalPosition(
            Vec3(float(iw) * 0.5f + float(b + i * (iw + 20)), float(ih) * 0.5f + 4, 0));
        mGameIcons.emplace_back(drag);
        auto* hl = ToolUtils::FindComponent<engine::UISprite>(icon, "Icon");
        if (hl != nullptr) hl->SetSpriteName(row.GameIcon);
        // Added even when null, so that both lists keep the same length and order.
        mGameHLightIcons.emplace_back(hl);
        if (row.key == "P001") {
            mDressNew = ToolUtils::FindGameObjectByName(icon, "New");
            if (mDressNew) mDressNew->SetActive(GameManager::Instance().HasNewDressUp);
        }
        // After the last icon this is the full row width, for example 4 * 132 + 112 = 640, and it
        // sizes the drag area below.
        running = i * (iw + 20) + (i == n - 1 ? iw : 0);
    }
    // The template was switched on so that its copies start active; now it is hidden again.
    mGameTem->SetActive(false);

    // Lays a collider over the whole row, so that dragging in the gaps between icons scrolls too.
    engine::GameObject* widget =
        engine::GameObject::Create("widget", &mScrollViewPanel->GetTransform());
    widget->SetLayer(mScrollViewPanel->GetGameObject().Layer());
    auto* wd = widget->AddComponent<engine::UIWidget>();
    wd->SetDepth(1);
    wd->SetPivot(engine::UIPivot::BottomLeft);
    wd->SetDimensions(running, 96);
    wd->AutoResizeBoxCollider = true;
    engine::UIWidget::AddWidgetCollider(*widget);
    auto* dsv = widget->AddComponent<engine::UIDragScrollView>();
    dsv->ScrollView = mScrollView.Get();
    widget->GetTransform().SetLocalPosition(Vec3(float(b), 0, 0));
    mTouchWidget = wd;
}

void MainGameBox::Start() {
    if (mStarted) return;
    // Show sets mStarted as well, so a Start that comes after it cannot hide the box again.
    mStarted = true;
    // Hidden until the close-up opens it.
    if (mDogKey == 1001 && !mSwapShowed) GetGameObject().SetActive(false);
}

void MainGameBox::SetSwapEnabled(bool on) {
    if (!mSwapBtn) return;
    mSwapBtn->SetIsEnabled(on);
    home_ui::SetCollider(&mSwapBtn->GetGameObject(), on);
}

void MainGameBox::Show(int dogKey) {
    auto& gm = GameManager::Instance();
    if (mDressNew) mDressNew->SetActive(gm.HasNewDressUp);
    mDogKey = dogKey;
    // Set before the object is activated, because activation may lead to Start.
    mStarted = true;
    GetGameObject().SetActive(true);
    mLastGameIndex = 0;
    engine::Ref<MainGameBox> self(this);
    for (size_t i = 0; i < mGameIcons.size(); ++i) {
        DragObject* icon = mGameIcons[i].Get();
        if (icon == nullptr) continue;
        const std::string& name = icon->GetGameObject().Name();
        const GameTemplate* row = GameTemplate::Tem(name);
        const bool opened = gm.IsGameOpened(dogKey, name);
        if (auto* s = icon->GetGameObject().GetComponent<engine::UISprite>(); s && row)
            s->SetSpriteName(row->GameIcon_unopen);
        engine::UISprite* hl = mGameHLightIcons[i].Get();
        if (hl != nullptr) {
            hl->SetFillAmount(opened ? 1.0f : 0.0f);
            // Stops a fill left from an earlier Show, which would otherwise keep changing the
            // amount just set.
            engine::Tweens::Kill(hl);
        }
        // Ends up as the last opened game in row order, or 0 if none is open. ShakeLastGameIcon
        // uses it.
        if (opened) mLastGameIndex = int(i);
        const auto page = game_model::ToPage(name);
        if (gm.IsLastOpenedGame(dogKey, page)) {
            UiServices::PlaySoundEffect("Common:button");
            // The mark is removed at once, so the unlocking fill plays for one Show and not for
            // the next.
            gm.RemoveLastOpenedGame(dogKey, page);
            if (hl != nullptr) {
                // The highlight starts empty again and fills after 0.6 s within 0.45 s, so the
                // icon shakes about 1.05 s after Show.
                hl->SetFillAmount(0);
                FillTo(*hl, 1, 0.45f)
                    .SetEase(engine::Ease::Linear)
                    .SetDelay(0.6f)
                    .OnComplete([self] {
                        if (self) self->ShakeLastGameIcon();
                    });
            }
        }
    }
    if (mBackground) mBackground->GetTransform().SetLocalPosition(Vec3(0, kSlidOut, 0));
    if (mSwapBtn) {
        engine::Transform& st = mSwapBtn->GetTransform();
        engine::Tweens::Kill(&st);
        st.SetLocalPosition(Vec3(-52, 52, 0));
        // The button stays dead while it slides in, so a tap cannot swap the row before it opens
        // by itself.
        SetSwapEnabled(false);
        engine::Tweens::LocalMove(st, Vec3(52, 52, 0), 0.3f)
            .SetEase(engine::Ease::OutBack)
            .OnComplete([self] {
                if (!self) return;
                if (self->mScrollViewPanel)
                    engine::SpringPanel::Begin(self->mScrollViewPanel->GetGameObject(), Vec3(0), 5);
                self->SetSwapEnabled(true);
                self->Swap(true, nullptr);
            });
    }
    // The row has just been placed in its closed position. With the flag false, the Swap(true) at
    // the end of the button's slide really opens it instead of returning early.
    mSwapShowed = false;
}

void MainGameBox::SetGameIconsTouchAble(bool b) {
    for (auto& icon : mGameIcons)
        if (icon) home_ui::SetCollider(&icon->GetGameObject(), b);
    if (mTouchWidget) home_ui::SetCollider(&mTouchWidget->GetGameObject(), b);
}

void MainGameBox::Swap(std::function<void()> callback) {
    Swap(!mSwapShowed, std::move(callback));
}

void MainGameBox::Swap(bool b, std::function<void()> callback) {
    // Already in the wanted state: nothing moves, but the callback still runs so that a waiting
    // caller such as Hide can go on.
    if (b == mSwapShowed) {
        if (callback) callback();
        return;
    }
    // Records the target, not the finished state, so a tap during the slide turns the movement
    // round.
    mSwapShowed = b;
    if (!mBackground || !mSwapBtn) {
        if (callback) callback();
        return;
    }
    engine::Transform& bg = mBackground->GetTransform();
    engine::Transform& st = mSwapBtn->GetTransform();
    engine::Tweens::Kill(&bg);
    engine::Tweens::Kill(&st);
    // Icons cannot be touched while they move; the end of the background's slide turns them on
    // again.
    SetGameIconsTouchAble(false);
    engine::Ref<MainGameBox> self(this);
    auto done = [self, callback] {
        if (self) self->SetGameIconsTouchAble(true);
        if (callback) callback();
    };
    if (b) {
        engine::Tweens::LocalMove(bg, Vec3(0), 0.3f)
            .SetEase(engine::Ease::OutBack)
            .OnComplete(done);
        // When open, the button rides 44 units higher and is turned by half a circle; closing puts
        // both back.
        engine::Tweens::LocalMove(st, Vec3(52, 96, 0), 0.3f).SetEase(engine::Ease::OutBack);
        engine::Tweens::LocalRotate(st, Vec3(0, 0, 180), 0.6f).SetEase(engine::Ease::OutBack);
    } else {
        engine::Tweens::LocalMove(bg, Vec3(0, kSlidOut, 0), 0.3f)
            .SetEase(engine::Ease::InBack)
            .OnComplete(done);
        engine::Tweens::LocalMove(st, Vec3(52, 52, 0), 0.3f).SetEase(engine::Ease::InBack);
        engine::Tweens::LocalRotate(st, Vec3(0), 0.6f).SetEase(engine::Ease::OutBack);
    }
}

void MainGameBox::OnClickSwap() {
    Swap(!mSwapShowed, nullptr);
}

// Works in two steps: the row closes first, then the button leaves to the left, and only then is
// the object switched off. The button is disabled from the start so that no tap can reopen the
// row.
void MainGameBox::Hide() {
    SetSwapEnabled(false);
    engine::Ref<MainGameBox> self(this);
    Swap(false, [self] {
        if (!self || !self->mSwapBtn) return;
        engine::Transform& st = self->mSwapBtn->GetTransform();
        engine::Tweens::LocalMove(st, Vec3(-52, 52, 0), 0.3f)
            .SetEase(engine::Ease::InBack)
            .OnComplete([self] {
                if (self) self->GetGameObject().SetActive(false);
            });
    });
}

bool MainGameBox::OnTouchIconBegin(DragObject* sender) {
    sender->SetStartScale(Vec3(1));
    // Each touch starts as a possible tap; the first movement turns it into a drag.
    mIsMoved = false;
    mLastTouchPos = engine::UICamera::CurrentTouch != nullptr ? engine::UICamera::CurrentTouch->pos
                                                              : engine::Vec2(0);
    return false;
}

bool MainGameBox::OnIconMove(DragObject* sender, engine::Vec2 /*delta*/) {
    mIsMoved = true;
    const engine::Vec2 now = engine::UICamera::CurrentTouch != nullptr
                                 ? engine::UICamera::CurrentTouch->pos
                                 : mLastTouchPos;
    // Compares with where the touch began, in widget units: a rise of 101 picks the game, while
    // 100, a sideways drag or a downward one does not.
    if (ToolUtils::Pixel2Wudge(now.y - mLastTouchPos.y) > 100) {
        sender->GoBack(true);
        PickGame(sender);
        // Releases the scroll view, so the same touch does not go on dragging the row.
        if (mScrollView) mScrollView->Press(false);
    }
    return false;
}

bool MainGameBox::OnTouchIconEnd(DragObject* sender) {
    // A touch that moved was a scroll or has been handled in OnIconMove, so only a still one
    // counts as a tap.
    if (!mIsMoved) PickGame(sender);
    return false;
}

// A locked game raises no event; instead the last opened game's icon shakes to point at one that
// can be played.
void MainGameBox::PickGame(DragObject* icon) {
    const std::string& name = icon->GetGameObject().Name();
    UiServices::PlaySoundEffect("Common:button");
    if (GameManager::Instance().IsGameOpened(mDogKey, name))
        OnGameSelected.Raise(game_model::ToPage(name));
    else
        ShakeLastGameIcon();
}

void MainGameBox::ShakeLastGameIcon() {
    // The list is empty if Awake stopped early, so index 0 may not exist.
    if (mLastGameIndex < 0 || size_t(mLastGameIndex) >= mGameIcons.size()) return;
    DragObject* icon = mGameIcons[size_t(mLastGameIndex)].Get();
    if (icon == nullptr) return;
    engine::Transform& t = icon->GetTransform();
    // A second request during the one-second shake is dropped. The check works because the
    // sequence below names this transform as its target.
    if (engine::Tweens::IsTweening(&t)) return;
    engine::Tweens::Sequence()
        .Append(engine::Tweens::Scale(t, Vec3(1.2f), 0.5f).SetEase(engine::Ease::InBack))
        .Append(engine::Tweens::Scale(t, Vec3(1), 0.5f).SetEase(engine::Ease::OutBack))
        .SetTarget(&t);
}
