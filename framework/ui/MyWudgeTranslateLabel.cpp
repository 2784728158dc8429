#include "framework/ui/MyWudgeTranslateLabel.h"

#include "engine/ui/UILabel.h"
#include "game_model/GameManager.h"

void MyWudgeTranslateLabel::Awake() {
    if (LocalLanguageID == 0) return;
    // The language is chosen once at launch, so the text is set once.
    if (auto* label = GetComponent<engine::UILabel>())
        label->SetText(game_model::GameManager::Instance().GetString(LocalLanguageID));
}

void MyWudgeTranslateLabel::Describe(engine::TypeBuilder<MyWudgeTranslateLabel>& t) {
    t.Setting("LocalLanguageID", &MyWudgeTranslateLabel::LocalLanguageID);
}

ENGINE_REGISTER(MyWudgeTranslateLabel)
