#pragma once
// The runner's scene and link actions for its buttons; going to the yard ends the page with
// the reward of the run.
#include <string>

#include "engine/core/Core.h"

namespace Trazzle {

class TzlLoadLevel : public engine::Component {
    ENGINE_COMPONENT(TzlLoadLevel, engine::Component)
public:
    void GoMain();
    void RestartLevel();
    void LoadLevel(std::string levelName);
    void LoadURL(std::string urlName);
    static void Describe(engine::TypeBuilder<TzlLoadLevel>& t);
};

}  // namespace Trazzle
