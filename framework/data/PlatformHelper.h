#pragma once
// What the utility library asks of the platform: a version text and the data folder.
#include <string>

namespace VantorHelper {

class PlatformHelper {
public:
    static std::string Version() { return ""; }
    // The data folder, whatever the name.
    static std::string GetURL(const std::string& name);
};

}  // namespace VantorHelper
