/*
 * Builds a labelled, clickable object under the screen's corner anchor, or under the UI root
 * without one; its click empties the default preference store.
 */
#include "home/world/MainDebug.h"

#include "engine/physics/Physics.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UI.h"

ENGINE_REGISTER(Main)
ENGINE_REGISTER(MainClearDataButton)

void Main::ClearData() {
    engine::PrefStore::Default().DeleteAll();
}

void Main::SuperStartDebug() {
    engine::GameObject* corner = engine::GameObject::Find("UI Root/Screen_TopLeft");
    if (corner == nullptr) corner = engine::GameObject::Find("UI Root");
    if (corner == nullptr) return;
    engine::GameObject* go = engine::GameObject::Create("BtnClearData", &corner->GetTransform());
    go->SetLayer(corner->Layer());
    // The position is the button's centre, with y pointing up: 400 + 120 / 2 = 460 and -(200 + 60
    // / 2) = -230.
    go->GetTransform().SetLocalPosition(engine::Vec3(460, -230, 0));
    auto* label = go->AddComponent<engine::UILabel>();
    label->SetText("清楚数据");
    label->SetDimensions(120, 60);
    label->SetDepth(900);
    go->AddComponent<engine::BoxCollider>()->Size = engine::Vec3(120, 60, 0);
    go->AddComponent<MainClearDataButton>();
}
