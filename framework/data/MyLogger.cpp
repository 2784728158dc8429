/*
 * Builds one text line per message and hands it to a sink picked by the type string and by whether
 * an object was passed. The sinks are static std::function members that start as the small
 * functions below and can be swapped at run time; Reset puts the defaults back. SaveDebugInfo
 * stands apart from that path: it writes LogStr to a file and reports its own failures straight to
 * the engine log.
 */
#include "framework/data/MyLogger.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace VantorHelper {

namespace {
void Plain(const std::string& m) {
    engine::Log::Info(m);
}
void Error(const std::string& m) {
    engine::Log::Error(m);
}
void Warning(const std::string& m) {
    engine::Log::Warning(m);
}
void Exception(const std::exception& e) {
    engine::Log::Info(e.what());
}
// The context object is already named in the line itself.
void PlainCtx(const std::string& m, const engine::GameObject*) {
    engine::Log::Info(m);
}
void ErrorCtx(const std::string& m, const engine::GameObject*) {
    engine::Log::Error(m);
}
void WarningCtx(const std::string& m, const engine::GameObject*) {
    engine::Log::Warning(m);
}
void ExceptionCtx(const std::exception& e, const engine::GameObject*) {
    engine::Log::Info(e.what());
}
}  // namespace

MyLogger::LogDelegate MyLogger::Log = Plain;
MyLogger::LogDelegate MyLogger::LogError = Error;
MyLogger::LogDelegate MyLogger::LogWarning = Warning;
MyLogger::LogExceptionDelegate MyLogger::LogException = Exception;
MyLogger::LogContextDelegate MyLogger::LogContext = PlainCtx;
MyLogger::LogContextDelegate MyLogger::LogErrorContext = ErrorCtx;
MyLogger::LogContextDelegate MyLogger::LogWarningContext = WarningCtx;
MyLogger::LogExceptionContextDelegate MyLogger::LogExceptionContext = ExceptionCtx;

void MyLogger::Reset() {
    Log = Plain;
    LogError = Error;
    LogWarning = Warning;
    LogException = Exception;
    LogContext = PlainCtx;
    LogErrorContext = ErrorCtx;
    LogWarningContext = WarningCtx;
    LogExceptionContext = ExceptionCtx;
    LogStr.clear();
    StrNum = 0;
    // The next SaveDebugInfo truncates the file again instead of appending.
    hasClear = false;
}

std::string MyLogger::Now() {
    // A fixed, culture-free form: the same line whatever the user's locale.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The text takes 19 characters and a terminator, so it fits.
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
    return buf;
}

std::string MyLogger::FormatLine(const std::string& type, const std::string& value,
                                 const engine::GameObject* obj) {
    std::string line = "[" + Now() + "][" + type + "]:" + value;
    if (obj) line += "[@" + obj->Name() + "]";
    return line;
}

void MyLogger::MyLogException(const std::exception& e, const engine::GameObject* context) {
    MyLog("Exception", e.what(), context);
}

void MyLogger::MyLog(const std::string& type, const std::string& value,
                     const engine::GameObject* obj) {
    const std::string line = FormatLine(type, value, obj);
    // Copies, so that a sink which replaces the sinks or calls Reset while it runs does not
    // destroy the function being run.
    LogDelegate plain;
    LogContextDelegate withContext;
    if (type == "E") {
        plain = LogError;
        withContext = LogErrorContext;
    } else if (type == "W") {
        plain = LogWarning;
        withContext = LogWarningContext;
    } else if (type == "Exception") {
        plain = Log;
        withContext = LogContext;
    } else {
        return;  // "I" lines are for the developer's console only
    }
    // With an object only the context sink is tried: if that is empty the line is dropped, with no
    // fallback to the plain one.
    if (obj) {
        if (withContext) withContext(line, obj);
    } else if (plain) {
        plain(line);
    }
}

std::string MyLogger::path() {
    return engine::Application::PersistentDataPath() + "/DebugInfo.text";
}

bool MyLogger::SaveDebugInfo() {
    const std::filesystem::path file = path();
    std::error_code ec;
    // An error here is ignored because the open below fails too when the folder is missing.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | (hasClear ? std::ios::app : std::ios::trunc));
    if (!out) {
        engine::Log::ErrorF("SaveDebugInfo: cannot write {}", file.string());
        return false;
    }
    // Set only once the open has truncated the file; a failed open leaves it false, so the next
    // try still truncates.
    hasClear = true;
    out << LogStr << '\n';
    // Closing flushes the buffer, so a full disk shows up in the check below and is not lost in
    // the destructor.
    out.close();
    if (!out) {
        engine::Log::ErrorF("SaveDebugInfo: writing {} failed", file.string());
        return false;
    }
    return true;
}

}  // namespace VantorHelper
