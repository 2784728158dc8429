#pragma once
// Puts a text of the text tables, in the game language, on the label of its object when it
// wakes. Scenes and templates set the text number; 0 leaves the label's own text.
#include "engine/core/Core.h"

class MyWudgeTranslateLabel : public engine::Component {
    ENGINE_COMPONENT(MyWudgeTranslateLabel, engine::Component)
public:
    int LocalLanguageID = 0;

    void Awake() override;

    static void Describe(engine::TypeBuilder<MyWudgeTranslateLabel>& t);
};
