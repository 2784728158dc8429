// Plugs the achievements, the food bar and the unlock popup into the yard when this library
// loads: the yard calls them through its hooks and knows none of these types.
#include "engine/core/Core.h"
#include "framework/ui/DragObject.h"
#include "game_model/GameManager.h"
#include "home/popups/AchievementEnter.h"
#include "home/popups/AchievementPopup.h"
#include "home/popups/FeedGameBox.h"
#include "home/popups/UIUnLock.h"
#include "home/world/MainScene.h"

namespace {

engine::Ref<AchievementEnter> sEnter;
engine::Ref<FeedGameBox> sFeedBox;

void CreateAchievementEnter(MainScene& page) {
    // The yard's start-up is the first place after a restart where a purchase a killed
    // process left half done can be finished, before any puppy reads its lock.
    UIUnLock::FinishPendingUnlock();
    AchievementEnter* enter = AchievementEnter::Generate();
    sEnter = enter;
    if (enter == nullptr) return;
    engine::Ref<MainScene> ref(&page);
    enter->OnClickAchievement.Add(
        [ref] {
            if (ref) ref->OnClickAchievementBtn();
        },
        &page);
    // On screen from the start, so the entry and its photo countdown can be reached.
    enter->Show(game_model::GameManager::Instance().SelectAniKey());
}

void ShowAchievementPopup(MainScene& /*page*/, int dogKey, std::function<void()> onHidden) {
    AchievementPopup* popup = AchievementPopup::Generate();
    if (popup == nullptr) {
        if (onHidden) onHidden();
        return;
    }
    // The state is the puppy's own at this moment, not what the entry last showed (possibly
    // for another puppy, or never): otherwise a puppy's reached gift could never be taken.
    popup->PopupPanel(dogKey, AchievementEnter::QueryState(dogKey), sEnter.Get(),
                      std::move(onHidden), 0);
}

void CreateFeedBox(MainScene& page) {
    FeedGameBox* box = FeedGameBox::Generate();
    sFeedBox = box;
    if (box == nullptr) return;
    engine::Ref<MainScene> ref(&page);
    box->OnEventIsShow = [ref](bool b) {
        if (ref) ref->OnEventIsShow(b);
    };
    // The yard does nothing with a picked food: its handler only unbinds itself.
    auto token = std::make_shared<uint64_t>(0);
    engine::Ref<FeedGameBox> boxRef(box);
    *token = box->OnItemSelected.Add(
        [boxRef, token](DragObject*) {
            if (boxRef) boxRef->OnItemSelected.Remove(*token);
        },
        &page);
}

struct Registrar {
    Registrar() {
        auto& hooks = MainScene::Hooks();
        hooks.CreateAchievementEnter = CreateAchievementEnter;
        hooks.ShowAchievementPopup = ShowAchievementPopup;
        hooks.ShowUnlock = [] { UIUnLock::Show(); };
        hooks.CreateFeedBox = CreateFeedBox;
        hooks.ShowFeedBox = [] {
            if (sFeedBox) sFeedBox->Show([] {});
        };
        hooks.ShowFeedSwap = [](bool b) {
            if (sFeedBox) sFeedBox->ShowSwap(b);
        };
    }
};

const Registrar sRegistrar;

}  // namespace
