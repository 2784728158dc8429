/*
 * Gives an owner a panel to create with Generate, show or hide, and listen to through OnGoback and
 * OnTakePhoto.
 */
#pragma once
// The close-up's back and photo buttons at the right edge; they slide in and out.
#include "engine/core/Core.h"

class NearViewGoback : public engine::Component {
    ENGINE_COMPONENT(NearViewGoback, engine::Component)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/NearViewGoBack";
    engine::Event<void()> OnTakePhoto;
    engine::Event<void()> OnGoback;

    static NearViewGoback* Generate();
    void Show(float delay);
    void Hide();
    void OnClickGoback() { OnGoback.Raise(); }
    void OnClickPhoto() { OnTakePhoto.Raise(); }
    bool IsShown() const { return mShown; }

    void Start() override;
    static void Describe(engine::TypeBuilder<NearViewGoback>& t);

private:
    // Finds the two buttons and adds their click handlers on the first call; later calls return at
    // once.
    void Bind();
    void SetButtons(bool on);
    engine::Ref<engine::GameObject> mForward;
    engine::Ref<engine::GameObject> mGoback;
    bool mBound = false;
    bool mShown = false;
};
