/*
 * Answers a request for any name with the engine's persistent data folder.
 */
#include "framework/data/PlatformHelper.h"

#include "engine/core/Application.h"

namespace VantorHelper {

std::string PlatformHelper::GetURL(const std::string& /*name*/) {
    return engine::Application::PersistentDataPath();
}

}  // namespace VantorHelper
