/*
 * Runs the free-video popup: keeps a single one open, shows the watch counter and handles its two
 * buttons. Show reuses the open popup or clones a new one and remembers it in sOpen. The counter
 * is written on awake and again after each reward-video event, always from GameManager's count.
 */
#include "home/hud/UIGetFreeVideo.h"

#include "engine/ui/UI.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameConst.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(UIGetFreeVideo)

using game_model::GameManager;

namespace {

// Searching resumes after the inserted text, so a replacement that contains the searched text
// cannot loop forever. The searched text must not be empty, as that matches at every position.
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

}  // namespace

UIGetFreeVideo* UIGetFreeVideo::Show() {
    // A weak handle: a popup destroyed with its page reads empty, with nothing to count down.
    if (UIGetFreeVideo* open = sOpen.Get(); open != nullptr && !open->IsHiding()) return open;
    engine::GameObject* root = engine::GameObject::Find("UI Root");
    if (root == nullptr) {
        engine::Log::Error("UIGetFreeVideo: no UI Root to show the popup under");
        return nullptr;
    }
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, root, true);
    if (go == nullptr) return nullptr;
    // The component comes with the prefab rather than being added here, so a template without it
    // is an error and its clone is destroyed again.
    auto* popup = go->GetComponent<UIGetFreeVideo>();
    if (popup == nullptr) {
        engine::Log::Error("UIGetFreeVideo: the template carries no UIGetFreeVideo");
        engine::Object::Destroy(go);
        return nullptr;
    }
    sOpen = popup;
    // The base name is spelled out because the static Show of this class hides the inherited one.
    popup->PopupBoxBase::Show(0, nullptr);
    return popup;
}

void UIGetFreeVideo::SuperAwake() {
    PopupBoxBase::SuperAwake();
    ToolUtils::OnCompleteRewardVideoEvent.Add([this](int c) { didCompleteRewardedVideo(c); }, this);
    SetWatchAds();
}

void UIGetFreeVideo::SuperOnDestroy() {
    PopupBoxBase::SuperOnDestroy();
    ToolUtils::OnCompleteRewardVideoEvent.RemoveOwner(this);
}

// Below the cap the count is wrapped in a colour tag, so 3 becomes "[E51D03]3[-]"; at the cap it
// stays plain. The result fills {0} and the cap fills {1} in the localized text.
std::string UIGetFreeVideo::FormatCount(int n, bool atCap) {
    std::string text = GameManager::Instance().GetString(kCountTextId);
    const std::string count =
        atCap ? std::to_string(n)
              : "[" + std::string(kCountColour) + "]" + std::to_string(n) + "[-]";
    ReplaceAll(text, "{0}", count);
    ReplaceAll(text, "{1}", std::to_string(game_model::GameConst::MaxWatchCount));
    return text;
}

void UIGetFreeVideo::SetWatchAds() {
    if (!removeTip) return;
    removeTip->SetText(
        FormatCount(GameManager::Instance().QueryWatchAdsCount(), ToolUtils::IsMaxWatchAds()));
}

void UIGetFreeVideo::didCompleteRewardedVideo(int /*cnt*/) {
    SetWatchAds();
}

// Both buttons share this handler and are told apart by object name, so renaming them in the
// prefab breaks the clicks. Outside a click there is no current button and nothing happens.
void UIGetFreeVideo::OnButtonClick() {
    const engine::UIButton* button = engine::UIButton::Current;
    if (button == nullptr) return;
    const std::string& name = button->GetGameObject().Name();
    if (name == "ButtonClose") {
        // One close per popup: a second tap while it pops out neither hides nor sounds again.
        if (IsHiding()) return;
        // Cleared before the closing animation ends, so Current stops reporting this popup. The
        // test keeps a newer popup's handle intact.
        if (sOpen.Get() == this) sOpen = nullptr;
        Hide(nullptr, true);
        UiServices::PlaySoundEffect("Common:button");
    } else if (name == "ButtonGetFree") {
        ToolUtils::ShowAdReward();
        UiServices::PlaySoundEffect("Common:button");
    }
}

void UIGetFreeVideo::Describe(engine::TypeBuilder<UIGetFreeVideo>& t) {
    t.Setting("BtnGetFree", &UIGetFreeVideo::BtnGetFree)
        .Setting("removeTip", &UIGetFreeVideo::removeTip)
        .Method("OnButtonClick", &UIGetFreeVideo::OnButtonClick);
}
