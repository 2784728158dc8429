/*
 * Fills a side panel with one item per building row, sorted under tabs, and slides it between
 * hidden, closed and open. Awake builds the pages and parks the panel out of view; Show then
 * brings it to the closed position, from which Open and Close move it. Clicks on tabs and items
 * dragged out come back through handlers owned by the shop, and the drags are passed on through
 * OnDragOut.
 */
#include "home/building/BuildingShop.h"

#include "engine/scene/SceneModule.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/components/CheckBox.h"
#include "framework/components/SceneComponents.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WudgeToolsExtends.h"
#include "framework/util/ToolUtils.h"
#include "game_model/tables/BuildingTemplate.h"

ENGINE_REGISTER(BuildingShop)

using engine::Vec3;

BuildingShop* BuildingShop::Generate() {
    engine::GameObject* parent = engine::GameObject::Find(kParent);
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, parent, true);
    return go != nullptr ? go->AddComponent<BuildingShop>() : nullptr;
}

void BuildingShop::FindTabs() {
    mTypeBtns.clear();
    // Counts down, so the front of mTypeBtns, which Awake selects, is the highest numbered tab
    // found.
    for (int n = 4; n >= 1; --n) {
        auto* box =
            ToolUtils::FindComponent<CheckBox>(&GetGameObject(), "Type_" + std::to_string(n));
        if (box == nullptr) continue;
        // Dropping the shop's earlier handler first keeps a repeated search from answering one
        // click twice.
        box->OnClick.RemoveOwner(this);
        box->OnClick.Add([this](CheckBox* s) { OnClickTypeBtn(s); }, this);
        mTypeBtns.emplace_back(box);
    }
}

void BuildingShop::Awake() {
    mItemTemplate =
        ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "BuildingItemTemplate");
    // Switched on while it is copied and off again after the loop, so that the clones start
    // active.
    if (mItemTemplate) mItemTemplate->SetActive(true);
    FindTabs();
    for (auto& tab : mTypeBtns) {
        if (!tab || !tab->TargetPage || !mItemTemplate) continue;
        int i = 0;
        for (const auto* row : game_model::BuildingTemplate::Lis()) {
            // A row belongs to the tab whose Tag equals its Type. The counter i moves only for
            // items really added, so the page has no gaps: the third item sits at -2 * kRowStep.
            if (row->Type != tab->Tag) continue;
            engine::GameObject* clone = engine::Instantiate(*mItemTemplate);
            if (clone == nullptr) continue;
            clone->SetName("Item_" + row->key);
            auto* item = clone->AddComponent<BuildingShopItem>();
            ToolUtils::AddChild(tab->TargetPage.Get(), clone, true);
            // The key must be numeric, since std::stoi throws on other text, and it has to be set
            // before Refresh draws the row.
            item->Key(std::stoi(row->key));
            // Rows of a tab not shown yet get no update: draw them now.
            item->Refresh();
            item->SetIsDirty(false);
            clone->GetTransform().SetLocalPosition(Vec3(12, -kRowStep * float(i), 0));
            item->OnDragOut.Add([this](BuildingShopItem* it, int id) { OnDragItemOut(it, id); },
                                this);
            ++i;
        }
        if (auto* sv = tab->TargetPage->GetComponent<engine::UIScrollView>()) sv->Press(false);
    }
    if (mItemTemplate) mItemTemplate->SetActive(false);
    // The first tab shows its page until the player picks another.
    if (!mTypeBtns.empty() && mTypeBtns.front()) mTypeBtns.front()->SetIsSelected(true);
    GetTransform().SetLocalPosition(Vec3(-c_hide_offset_x, 0, 0));
}

void BuildingShop::OnDestroy() {
    // The handlers capture this, so they must come off before the shop is gone.
    for (auto& tab : mTypeBtns)
        if (tab) tab->OnClick.RemoveOwner(this);
}

std::vector<BuildingShopItem*> BuildingShop::Items() const {
    return GetGameObject().GetComponentsInChildren<BuildingShopItem>(true);
}

// Resets the panel to closed whatever it was doing before, and swings the tabs in one after
// another.
void BuildingShop::Show() {
    if (mTypeBtns.empty()) FindTabs();
    for (size_t i = 0; i < mTypeBtns.size(); ++i) {
        CheckBox* tab = mTypeBtns[i].Get();
        if (tab == nullptr) continue;
        engine::Transform& t = tab->GetTransform();
        t.SetLocalRotation(engine::math::Euler(0, 0, 160));
        engine::Tweens::Kill(&t);
        // Each tab starts 0.2 s after the one before: with four, the last starts at 0.6 s and
        // settles at 1.0 s.
        engine::Tweens::LocalRotate(t, Vec3(0), 0.4f)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(0.2f * float(i));
    }
    engine::Tweens::Kill(&GetTransform());
    GetTransform().SetLocalPosition(Vec3(-c_closed_offset_x, 0, 0));
    mIsOpened = false;
}

void BuildingShop::SlideTo(float x, float seconds) {
    // Ends a slide still running, so a quick Open and Close do not pull the panel two ways; the
    // new one starts from where the panel is.
    engine::Tweens::Kill(&GetTransform());
    engine::Tweens::LocalMove(GetTransform(), Vec3(x, 0, 0), seconds);
}

void BuildingShop::Open() {
    if (mIsOpened) return;
    mIsOpened = true;
    SlideTo(0, 0.15f);
}

void BuildingShop::Close() {
    if (!mIsOpened) return;
    mIsOpened = false;
    SlideTo(-c_closed_offset_x, 0.15f);
}

// Leaves mIsOpened as it was, so a panel hidden while open ignores Open until Show or Close resets
// the flag.
void BuildingShop::Hide() {
    SlideTo(-c_hide_offset_x, 0.2f);
}

void BuildingShop::OnClickTypeBtn(CheckBox* sender) {
    // MonoTag marks a tab that has had its scroll, so the page scrolls by itself only on the first
    // click that finds the tab unselected.
    if (sender != nullptr && !sender->IsSelected() &&
        sender->GetGameObject().GetComponent<MonoTag>() == nullptr) {
        if (sender->TargetPage)
            WudgeToolsExtends::ScrollViewAutoScroll(
                sender->TargetPage->GetComponent<engine::UIScrollView>(), 5, 0.1f);
        sender->GetGameObject().AddComponent<MonoTag>();
    }
    // Runs for every click, also on the selected tab, so any tab opens a closed panel.
    Open();
    UiServices::PlaySoundEffect("Common:button");
}

void BuildingShop::OnDragItemOut(BuildingShopItem* item, int senderID) {
    OnDragOut.Raise(item, senderID);
}
