#pragma once
// A spot on the race track that, when the scene starts, picks one obstacle key from its
// list, shifts itself along x by a random amount and puts that obstacle there. An empty
// entry in the list stands for no obstacle.
#include <string>
#include <vector>

#include "engine/core/Core.h"

class P008ObstacleGenerator : public engine::Component {
    ENGINE_COMPONENT(P008ObstacleGenerator, engine::Component)
public:
    std::string ObstacleKeys;  // keys separated by ";"
    float RandomDis = 0;       // the largest shift along x

    // The entries between the separators, empty ones kept.
    static std::vector<std::string> SplitKeys(const std::string& keys);

    void Awake() override;
    static void Describe(engine::TypeBuilder<P008ObstacleGenerator>& t);
};
