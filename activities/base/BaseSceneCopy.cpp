/*
 * Registers the empty page and exposes its two scene references as settings.
 */
#include "activities/base/BaseSceneCopy.h"

ENGINE_REGISTER(BaseSceneCopy)

void BaseSceneCopy::Describe(engine::TypeBuilder<BaseSceneCopy>& t) {
    t.Setting("Art", &BaseSceneCopy::Art).Setting("UIRoot", &BaseSceneCopy::UIRoot);
}
