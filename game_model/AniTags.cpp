/*
 * Ties the AniTags fields to setting names, so a puppy model's stored template can supply its clip
 * names, clip lists, scale and spine name.
 */
#include "game_model/AniTags.h"

namespace game_model {

void AniTags::Describe(engine::TypeBuilder<AniTags>& t) {
    // Stored templates refer to these strings, so a renamed field must keep its old string, odd
    // spellings such as "AniIdel1" included.
    t.Setting("_idleAnimations", &AniTags::_idleAnimations)
        .Setting("_lockAnimations", &AniTags::_lockAnimations)
        .Setting("AniIdel1", &AniTags::AniIdel1)
        .Setting("AniIdel2", &AniTags::AniIdel2)
        .Setting("AniIdel3", &AniTags::AniIdel3)
        .Setting("AniWalk", &AniTags::AniWalk)
        .Setting("AniRun", &AniTags::AniRun)
        .Setting("AniSleep", &AniTags::AniSleep)
        .Setting("AniCry", &AniTags::AniCry)
        .Setting("AniEat", &AniTags::AniEat)
        .Setting("AniJump", &AniTags::AniJump)
        .Setting("AtoB", &AniTags::AtoB)
        .Setting("BtoA", &AniTags::BtoA)
        .Setting("CtoSleep", &AniTags::CtoSleep)
        .Setting("AniPlay", &AniTags::AniPlay)
        .Setting("Scale", &AniTags::Scale)
        .Setting("SpineName", &AniTags::SpineName);
}

ENGINE_REGISTER(AniTags)

}  // namespace game_model
