#pragma once
// Levelled log lines of the utility library: "[time][type]:message[@context]". Errors and
// warnings reach the engine log, exceptions its plain log, "I" lines are dropped. The sinks
// may be replaced. Main thread only.
#include <exception>
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace VantorHelper {

class MyLogger {
public:
    using LogDelegate = std::function<void(const std::string&)>;
    using LogExceptionDelegate = std::function<void(const std::exception&)>;
    using LogContextDelegate = std::function<void(const std::string&, const engine::GameObject*)>;
    using LogExceptionContextDelegate =
        std::function<void(const std::exception&, const engine::GameObject*)>;

    static LogDelegate Log;
    static LogDelegate LogError;
    static LogDelegate LogWarning;
    static LogExceptionDelegate LogException;
    static LogContextDelegate LogContext;
    static LogContextDelegate LogErrorContext;
    static LogContextDelegate LogWarningContext;
    static LogExceptionContextDelegate LogExceptionContext;

    static inline std::string LogStr;
    static inline int StrNum = 0;
    static inline bool hasClear = false;

    static void MyLog(const std::string& message) { MyLog("I", message, nullptr); }
    static void MyLog(const std::string& message, const engine::GameObject* context) {
        MyLog("I", message, context);
    }
    static void MyLogWarning(const std::string& message,
                             const engine::GameObject* context = nullptr) {
        MyLog("W", message, context);
    }
    static void MyLogError(const std::string& message,
                           const engine::GameObject* context = nullptr) {
        MyLog("E", message, context);
    }
    static void MyLogException(const std::exception& e,
                               const engine::GameObject* context = nullptr);
    static void MyLog(const std::string& type, const std::string& value,
                      const engine::GameObject* obj);

    // The formatted line without routing it anywhere; `now` as written in every line.
    static std::string FormatLine(const std::string& type, const std::string& value,
                                  const engine::GameObject* obj);
    static std::string Now();

    // The debug file lives in the writable data folder (the read-only one is not ours to
    // write); the folder is made when missing. False, with a log line, when it cannot be
    // written.
    static std::string path();
    static bool SaveDebugInfo();
    // Back to the sinks and state of a fresh process.
    static void Reset();
};

}  // namespace VantorHelper
