#include "framework/app/ApplicationScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/GltfModel.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIWidget.h"
#include "framework/media/Common.h"
#include "framework/util/ToolUtils.h"
#include "game_model/Animal.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniTemplate.h"

ENGINE_REGISTER(ApplicationScene)

void ApplicationScene::Describe(engine::TypeBuilder<ApplicationScene>& t) {
    t.Method("LoadFirstScene", &ApplicationScene::LoadFirstScene)
        .Method("SaveImageToPhotosAlbumCallBack",
                &ApplicationScene::SaveImageToPhotosAlbumCallBack);
}

void ApplicationScene::OnApplicationStart() {
    ShowGame("game", 1);
    ShowGame("game_", -1);
    mTitleLoad = engine::SceneManager::LoadSceneAsync(kTitleScene);
    mTitleLoad->AllowSceneActivation = false;
    mTitleLoad->BuildBudget = kTitleBuildPerFrame;
    // Once the title has taken over, the caches' entries are its own.
    mTitleLoad->Completed.Add(
        [self = engine::Ref<ApplicationScene>(this)](engine::AsyncOperation&) {
            if (self) self->mWarm.clear();
        },
        this);
    mWarmSteps = {&ApplicationScene::WarmPhysics, &ApplicationScene::WarmTitlePuppy,
                  &ApplicationScene::WarmTitleWidgets};
    Invoke("LoadFirstScene", SPLASH_WAIT_TIME);
}

void ApplicationScene::SuperLateUpdate() {
    // After the title's build, so that no splash frame does both.
    if (mTitleLoad && mTitleLoad->Progress() < 0.9f) return;
    if (mWarmNext < mWarmSteps.size()) (this->*mWarmSteps[mWarmNext++])();
}

void ApplicationScene::WarmTitleWidgets() {
    // The built, still hidden widgets make their images, and lay out once, which puts their
    // glyphs in the fonts; they lay out again when they show.
    for (engine::Scene* scene : engine::World::Current().Scenes()) {
        if (scene->IsLoaded() || scene->Name() != kTitleScene) continue;
        for (engine::GameObject* root : scene->RootObjects())
            for (engine::UIWidget* w : root->GetComponentsInChildren<engine::UIWidget>(true)) {
                w->MainTexture();
                w->Geometry();
            }
    }
}

void ApplicationScene::WarmPhysics() {
    engine::Physics::Install(engine::World::Current());
}

namespace {

void CollectModels(const engine::TemplateNode& node, std::vector<std::string>& out) {
    for (const auto& c : node.components)
        if (c.type == "ModelInstance")
            for (const auto& [info, value] : c.settings)
                if (info != nullptr && info->name == "Model" && value.is_string())
                    out.push_back(value.get<std::string>());
    for (const auto& child : node.children) CollectModels(child, out);
}

}  // namespace

void ApplicationScene::WarmTitlePuppy() {
    // The puppy the title runs in is the in-memory selection, as it will be then.
    const auto* row =
        game_model::AniTemplate::Tem(game_model::GameManager::Instance().SelectedAniKey);
    if (row == nullptr) return;
    auto tmpl = engine::Resources::LoadTemplate(std::string(game_model::Animal::kPrefabFolder) +
                                                row->PrefabName);
    if (!tmpl) return;
    std::vector<std::string> models;
    CollectModels(tmpl->Root(), models);
    mWarm.push_back(tmpl);
    for (const auto& m : models)
        if (auto model = engine::Resources::Load<engine::Model>(m)) mWarm.push_back(model);
}

void ApplicationScene::ShowGame(const std::string& icon, int dir) {
    engine::GameObject* go = engine::GameObject::Find(icon);
    if (go == nullptr) {
        // The splash is decoration: the title page still comes.
        engine::Log::Warning("ShowGame: no splash object " + icon);
        return;
    }
    engine::Tweens::Scale(go->GetTransform(), engine::Vec3(1, float(dir), 1), 0.6f)
        .SetEase(engine::Ease::OutBack)
        .SetDelay(0.6f);
}

void ApplicationScene::LoadFirstScene() {
    // The built title takes over at the start of the next frame, as a plain load would; one
    // that could not be read or built is asked for again the plain way, which logs why.
    const auto load = std::move(mTitleLoad);
    if (load && !load->Failed())
        load->AllowSceneActivation = true;
    else
        engine::SceneManager::LoadScene(kTitleScene);
}

void ApplicationScene::SaveImageToPhotosAlbumCallBack(std::string msg) {
    engine::Log::Info(" -- msg: " + msg);
    game_model::GameManager::Instance().ShowDialog(1011, 3);
    ToolUtils::ShowInterstitial();
}

void ApplicationScene::OnMoreGameEvent(MoreGameEvent e) {
    switch (e) {
        case MoreGameEvent::Show:
        case MoreGameEvent::Close:
        case MoreGameEvent::Selected:
            Common::PlaySoundEffectOneShot("Common:button");
            break;
    }
}
