/*
 * Appends each lifecycle call with the object's path to one shared list, and registers both
 * components with the engine.
 */
#include "tests/engine/scene/TestComponents.h"

namespace scenetest {

std::vector<std::string>& Probe::Events() {
    // Created on first use, so it exists whichever caller comes first.
    static std::vector<std::string> events;
    return events;
}

void Probe::Awake() {
    // Copies the name now, so later changes to the reference do not alter the record.
    targetAtAwake = Target ? Target->Name() : std::string("(null)");
    Events().push_back("Awake " + GetGameObject().Path());
}
void Probe::OnEnable() {
    Events().push_back("OnEnable " + GetGameObject().Path());
}
void Probe::Start() {
    Events().push_back("Start " + GetGameObject().Path());
}
void Probe::OnDestroy() {
    Events().push_back("OnDestroy " + GetGameObject().Path());
}

}  // namespace scenetest

ENGINE_REGISTER(scenetest::Probe)
ENGINE_REGISTER(scenetest::Marker)
