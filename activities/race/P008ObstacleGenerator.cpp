/*
 * Places one randomly chosen obstacle, or none, when the component awakes. The key list is split,
 * one entry is drawn and the spot is shifted; the key's table row then decides which kind of
 * obstacle becomes its child.
 */
#include "activities/race/P008ObstacleGenerator.h"

#include "activities/race/P008Obstacle.h"
#include "engine/core/Random.h"

ENGINE_REGISTER(P008ObstacleGenerator)

void P008ObstacleGenerator::Describe(engine::TypeBuilder<P008ObstacleGenerator>& t) {
    t.Setting("ObstacleKeys", &P008ObstacleGenerator::ObstacleKeys)
        .Setting("RandomDis", &P008ObstacleGenerator::RandomDis);
}

// "3;;5" gives "3", "" and "5", and an empty list gives one empty entry. The result therefore has
// at least one element, which Awake() relies on when it draws an index.
std::vector<std::string> P008ObstacleGenerator::SplitKeys(const std::string& keys) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = keys.find(';', start);
        out.push_back(
            keys.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

void P008ObstacleGenerator::Awake() {
    const std::vector<std::string> keys = SplitKeys(ObstacleKeys);
    const std::string& key = keys[size_t(engine::Random::Range(0, int(keys.size())))];
    engine::Transform& t = GetTransform();
    const float r = engine::Random::Range(-RandomDis, RandomDis);
    // Done before the obstacle is created, so the child appears at the shifted spot.
    t.SetPosition(t.Position() - engine::Vec3(r, 0, 0));
    if (key.empty()) {
        engine::Object::Destroy(&GetGameObject());
        return;
    }
    const game_model::P008ObstacleTemplate* row = game_model::P008ObstacleTemplate::Tem(key);
    if (row == nullptr) {
        engine::Log::Warning("P008ObstacleGenerator: no obstacle row " + key);
        return;
    }
    // A Type outside 1 to 3 leaves the spot without an obstacle.
    switch (row->Type) {
        case 1:
            P008FenceObs::Create(key, &GetGameObject());
            break;
        case 2:
            P008ParticleObs::Create(key, &GetGameObject());
            break;
        case 3:
            P008CloudObs::Create(key, &GetGameObject());
            break;
        default:
            break;
    }
}
