#pragma once
// The page's hint bubble: a strip that widens from a 32-unit stub while a character slides
// in, the text fading in once it is open. It closes by itself after its time; a tap closes
// it sooner when the show allowed that.
#include <string>

#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"
#include "framework/util/Delegates.h"
#include "game_model/GameSeams.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine

class DragObject;

class DialogBox : public PopupBoxBase {
    ENGINE_COMPONENT(DialogBox, PopupBoxBase)
public:
    static constexpr int kStubWidth = 32;
    static constexpr int kOpenExtraWidth = 1500;

    engine::Ref<engine::UILabel> Label;
    engine::Ref<DragObject> Mask;
    engine::Ref<engine::UISprite> MaskSprite;
    engine::Ref<engine::UISprite> Background;
    engine::Ref<engine::GameObject> mEntity;
    float hideTime = 6;
    ED_Void HideDialogCallback;
    static inline std::string lableContent;
    static inline bool bHide = true;

    using PopupBoxBase::Hide;
    using PopupBoxBase::Show;
    void Show(const std::string& content, float hidetime, bool bAutoHide);
    void HideDialogue();
    // The last step of closing (not the popup base's Hide).
    void Hide();
    bool OnClickSkip(DragObject* sender);
    void ShowDialogue(const std::string& talkContent);
    void MoveIn();
    void MoveOut(ED_Void call);
    void Popup();
    // The delayed second half of closing: the strip narrows and fades.
    void NarrowStrip();

    // What GameManager::mDialogBox holds for this bubble.
    game_model::HintBubble* HintFace() const { return mHintFace.Get(); }

    void Start() override;

    static void Describe(engine::TypeBuilder<DialogBox>& t);

protected:
    void SuperAwake() override;

private:
    engine::Ref<game_model::HintBubble> mHintFace;
};

// Lets GameManager reach the bubble through its hint-bubble seam.
class DialogBoxHint : public game_model::HintBubble {
    ENGINE_COMPONENT(DialogBoxHint, game_model::HintBubble)
public:
    engine::Ref<DialogBox> Box;
    void Show(const std::string& text, float time, bool tapToHide) override;
    static void Describe(engine::TypeBuilder<DialogBoxHint>& t);
};
