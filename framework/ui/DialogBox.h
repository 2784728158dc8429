#pragma once
// The page's hint bubble: a strip that widens from a 32-unit stub while a character slides
// in from the left edge, the text fading in once it is open. It closes by itself after its
// time; a tap closes it sooner when the show allowed that. The text wraps at the screen's
// right edge, whatever the screen's width.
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
    // How far left of its place the character waits: far enough to be out of view by the
    // time the bubble closes, 0.6 s into its 1 s slide.
    static constexpr float kSlideDistance = 320;
    // Room kept between the text and the screen's right edge.
    static constexpr int kLabelRightMargin = 40;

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

    // The character's place when out of view.
    static engine::Vec3 OutPosition() { return engine::Vec3(-kSlideDistance, 0, 0); }
    // Gives the label the width from its place to the screen's right edge.
    void FitLabel();

    // What GameManager::mDialogBox holds for this bubble.
    game_model::HintBubble* HintFace() const { return mHintFace.Get(); }

    void Start() override;

    static void Describe(engine::TypeBuilder<DialogBox>& t);

protected:
    void SuperAwake() override;

private:
    // The first-show set-up. Show runs it itself: a first show from a timer or an update
    // would otherwise draw one frame with the template's full dim before Start.
    void Prepare();
    engine::Ref<game_model::HintBubble> mHintFace;
    bool mPrepared = false;
};

// Lets GameManager reach the bubble through its hint-bubble seam.
class DialogBoxHint : public game_model::HintBubble {
    ENGINE_COMPONENT(DialogBoxHint, game_model::HintBubble)
public:
    engine::Ref<DialogBox> Box;
    void Show(const std::string& text, float time, bool tapToHide) override;
    static void Describe(engine::TypeBuilder<DialogBoxHint>& t);
};
