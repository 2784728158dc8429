#include "framework/app/ApplicationScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "framework/media/Common.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(ApplicationScene)

void ApplicationScene::Describe(engine::TypeBuilder<ApplicationScene>& t) {
    t.Method("LoadFirstScene", &ApplicationScene::LoadFirstScene)
        .Method("SaveImageToPhotosAlbumCallBack",
                &ApplicationScene::SaveImageToPhotosAlbumCallBack);
}

void ApplicationScene::OnApplicationStart() {
    ShowGame("game", 1);
    ShowGame("game_", -1);
    Invoke("LoadFirstScene", SPLASH_WAIT_TIME);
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
