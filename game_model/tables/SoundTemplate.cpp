/*
 * Fills the sound table on the first call of Dic, deriving each key from the clip name so that the
 * two can't drift apart.
 */
#include "game_model/tables/SoundTemplate.h"

namespace game_model {

namespace {

SoundTemplate::Table Build() {
    SoundTemplate::Table table;
    // Every key holds one clip, named after its part behind "Common:".
    const auto add = [&table](const char* name, bool isLoop, float volume) {
        // "button" becomes the key "Common:button", which Tem finds either from that whole text or
        // from the two parts "Common" and "button". Keys compare by exact characters, so
        // "Common:Button" would miss.
        table.Add({.key = JoinKey("Common", name),
                   .PlayMode = "NoRepetitionRandom",
                   .Name = name,
                   .Delay = 0.0f,
                   .IsLoop = isLoop,
                   .Volume = volume});
    };
    add("button", false, 1.0f);
    add("camera", false, 1.0f);
    // The one clip played below full volume.
    add("ballhit", false, 0.3f);
    add("Hit001", false, 1.0f);
    add("Click001", false, 1.0f);
    // Background music, one track per kind of page.
    add("Bg001", true, 1.0f);
    add("Bg002", true, 1.0f);
    add("Bg003", true, 1.0f);
    add("Dogbark", false, 1.0f);
    add("Eat001", false, 1.0f);
    add("ShuaZi", false, 1.0f);
    add("boom", false, 1.0f);
    add("pour_01", false, 1.0f);
    add("Fire", false, 1.0f);
    add("Fail", false, 1.0f);
    add("Win", false, 1.0f);
    return table;
}

}  // namespace

constinit SoundTemplate::Table SoundTemplate::msData;
constinit std::once_flag SoundTemplate::msIsInit;

const SoundTemplate::Table& SoundTemplate::Dic() {
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
