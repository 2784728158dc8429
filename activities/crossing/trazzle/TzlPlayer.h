#pragma once
// The crossing runner's player: hops one grid cell at a time by keys or by the controller's
// "Move", rides what lane objects attach it to, scores for each new row, collects coins,
// dies and respawns on request, and plays the puppy below it by its clip roles.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Settings.h"

namespace engine {
class Animation;
}
namespace game_model {
class Animal;
}

namespace Trazzle {

class TzlPlayer : public engine::Component {
    ENGINE_COMPONENT(TzlPlayer, engine::Component)
public:
    static constexpr float kArrive = 0.1f;

    // Settings.
    float speed = 2.8f;
    int moveScore = 1;
    engine::Ref<engine::GameObject> moveLimits;
    float moveHeight = 0;
    engine::Ref<engine::Animation> animatorObject;
    std::vector<engine::AssetPath> deathEffect;
    bool isInvulnerable = false;
    std::vector<engine::AssetPath> soundMove, soundCoin;
    std::string soundSourceTag = "GameController";

    // State.
    engine::Ref<engine::GameObject> gameController;
    engine::Ref<game_model::Animal> mAniAI;
    std::string animationMove, animationCoin, animationVictory;  // clip names, "" for none
    bool isMoving = false;
    engine::Vec3 previousPosition{0};
    float moveDelay = 0;
    std::string nextMove = "stop";
    std::string currentMove;
    int moveProgress = 0;
    engine::Ref<engine::Transform> attachedToObject;
    bool isVictorious = false;

    // Shared by every player of the scene.
    static inline float speedMultiplier = 1;
    static inline engine::Vec3 targetPosition{0};

    void Start() override;
    void Update() override;

    // Called by name.
    void Init();
    void Move(std::string moveDirection);
    void CancelMove(float moveDelayTime);
    void ChangeHeight(engine::Transform* targetHeight);
    void AddCoin(int addValue);
    void Die(int deathType);
    void Spawn();
    void SetPlayerSpeed(float setValue);
    void AttachToThis(engine::Transform* attachedObject);
    void AttachAnimation(engine::Transform* attachTarget);
    void Detach();
    void Victory();

    // Where a hop in a direction lands from p, on the grid (x and z to the nearest whole
    // number, halves to even); false for a word that names no direction.
    static bool HopTarget(const std::string& word, engine::Vec3 p, float height,
                          engine::Vec3& target, engine::Vec3& facing);

    static void Describe(engine::TypeBuilder<TzlPlayer>& t);

private:
    engine::Coroutine AttachRoutine(engine::Ref<engine::Transform> target);
    engine::Animation* Clips() const;
    void PlayIdle();
    void PlayRandom(const std::vector<engine::AssetPath>& sounds) const;
};

}  // namespace Trazzle
