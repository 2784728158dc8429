/*
 * Runs an idle loop with occasional special clips, and an info plate that shows a puppy's level
 * and reports taps. The plate is driven by its key: a new key marks it dirty, and Refresh then
 * fades the frame and rewrites the level. Its drag handlers share one flag that tells a tap from a
 * drag.
 */
#include "home/puppy/SmallComponents.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(PrincessIdle)
ENGINE_REGISTER(SelectPonyInfo)
ENGINE_REGISTER(Select)

// ---- PrincessIdle -------------------------------------------------------------------------

void PrincessIdle::Start() {
    PlayAnimation("Idle_01", engine::WrapMode::Loop, 0.3f, 0.9f);
    OnAnimationCompletedWithName.Add(
        [this](const std::string& n, Entity* s, int l) { OnAniCompleted(n, s, l); }, this);
}

// Idle_01 gives way to a special clip when its loop count reaches 2. The special is also started
// as a loop, so it is this handler that ends it, returning to Idle_01 at its first reported
// completion.
void PrincessIdle::OnAniCompleted(const std::string& name, Entity* /*sender*/, int loopTimes) {
    if (name == "Idle_01") {
        if (loopTimes == 2)
            PlayAnimation("Special_0" + std::to_string(engine::Random::Range(1, 4)),
                          engine::WrapMode::Loop, 0.3f, 0.9f);
        return;
    }
    PlayAnimation("Idle_01", engine::WrapMode::Loop, 0.3f, 0.9f);
}

// ---- SelectPonyInfo -----------------------------------------------------------------------

SelectPonyInfo* SelectPonyInfo::Generate(int key, std::function<void(SelectPonyInfo*)> onClick) {
    engine::GameObject* go = ToolUtils::InstantiatePrefab(
        kPrefab, engine::GameObject::Find("UI Root/Screen_Bottom"), true);
    if (go == nullptr) return nullptr;
    auto* info = go->AddComponent<SelectPonyInfo>();
    if (onClick) info->OnClick.Add(std::move(onClick));
    info->PonyKey(key);
    return info;
}

// Setting the same key again costs no refresh. A level change under an unchanged key therefore
// needs its own Dirty call to reach the label.
void SelectPonyInfo::PonyKey(int key) {
    if (key == mPonyKey) return;
    mPonyKey = key;
    Dirty();
}

// Called from both Start and Refresh, whichever comes first. The guard keeps the drag handlers
// from being added twice, which would raise OnClick twice for one tap.
void SelectPonyInfo::Bind() {
    if (mBound) return;
    mBound = true;
    engine::GameObject* go = &GetGameObject();
    mLevelNum = ToolUtils::FindComponent<engine::UILabel>(go, "LevelNum");
    mFrame = ToolUtils::FindComponent<engine::UISprite>(go, "Frame");
    mLockedIcon = ToolUtils::FindComponent<engine::UISprite>(go, "Locked");
    mOpenedIcon = ToolUtils::FindComponent<engine::UISprite>(go, "Opened");
    if (auto* drag = ToolUtils::FindComponent<DragObject>(go, "Frame")) {
        drag->OnTouchBegin.Add([this](DragObject* s) { return OnTouchFrameBegin(s); }, this);
        drag->OnMoving.Add([this](DragObject* s, engine::Vec2 d) { return OnFrameMoving(s, d); },
                           this);
        drag->OnTouchEnd.Add([this](DragObject* s) { return OnTouchFrameEnd(s); }, this);
    }
}

void SelectPonyInfo::Start() {
    Bind();
}

void SelectPonyInfo::Refresh() {
    Bind();
    DirtyObject::Refresh();
    // Key -1 stands for no puppy: the frame fades out and the label keeps its last text.
    if (mPonyKey == -1) {
        Hide(mFrame.Get());
        return;
    }
    Show(mFrame.Get());
    if (mLevelNum)
        mLevelNum->SetText(
            "Lv." + std::to_string(game_model::GameManager::Instance().QueryAniLevel(mPonyKey)));
}

void SelectPonyInfo::Show(engine::UISprite* sprite) {
    if (sprite == nullptr) return;
    // Ends a fade still running on this sprite, so that quick Show and Hide calls do not pull its
    // alpha both ways.
    engine::Tweens::Kill(sprite);
    fwui::AlphaTo(*sprite, 1, 0.3f);
}

void SelectPonyInfo::Hide(engine::UISprite* sprite) {
    if (sprite == nullptr) return;
    engine::Tweens::Kill(sprite);
    fwui::AlphaTo(*sprite, 0, 0.3f);
}

bool SelectPonyInfo::OnTouchFrameBegin(DragObject* /*sender*/) {
    mIsMoved = false;
    return false;
}

bool SelectPonyInfo::OnFrameMoving(DragObject* /*sender*/, engine::Vec2 /*delta*/) {
    mIsMoved = true;
    return false;
}

// Counts as a tap only if no move arrived since OnTouchFrameBegin cleared the flag; even a single
// small move makes it a drag.
bool SelectPonyInfo::OnTouchFrameEnd(DragObject* /*sender*/) {
    if (!mIsMoved) OnClick.Raise(this);
    return false;
}
