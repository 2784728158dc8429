/*
 * Checks a web address and hands it to xdg-open, and keeps the table of named addresses. Open and
 * LinkSettings::Set share the check in IsAllowed, so an entry that Set stores is one Open accepts.
 * The table and the replaceable process start are both guarded by one mutex, which is not held
 * while a process is started.
 */
#include "framework/util/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace {

std::mutex gMutex;
UrlOpener::Spawner gSpawner;

// True means only that the process started; its exit status is read and dropped. argv must hold at
// least the program name.
bool SpawnDetached(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) return false;
    // xdg-open may wait for the browser; reap it off the main thread so no zombie stays.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

const std::map<std::string, std::string, std::less<>>& Defaults() {
    static const std::map<std::string, std::string, std::less<>> defaults{
        {LinkSettings::MoreGame, "https://play.google.com/store/apps/developer?id=Vantor"},
        {LinkSettings::Social, "https://www.facebook.com/"},
        {LinkSettings::SocialSecond, "https://twitter.com/"},
        {LinkSettings::StorePage,
         "https://play.google.com/store/apps/details?id=com.vantor.puppyyard"},
    };
    return defaults;
}

// Starts as a copy of the defaults on first use. It returns a reference to shared data, so callers
// hold gMutex for as long as they use it.
std::map<std::string, std::string, std::less<>>& Links() {
    static std::map<std::string, std::string, std::less<>> links = Defaults();
    return links;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    if (url.empty() || url.size() > 2048) return false;
    for (const char c : url) {
        // As a signed char, the bytes of non-ASCII UTF-8 text would be negative and fail the test
        // below; as unsigned they pass.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    std::string lower(url.substr(0, std::min<size_t>(url.size(), 8)));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t hostStart = 0;
    if (lower.starts_with("https://")) {
        hostStart = 8;
    } else if (lower.starts_with("http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    const std::string_view rest = url.substr(hostStart);
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        engine::Log::Warning("OpenURL refused: not an http(s) address");
        return false;
    }
    // Copied under the lock and called outside it, so a spawner may call SetSpawner without a
    // deadlock.
    Spawner spawner;
    {
        const std::lock_guard lock(gMutex);
        spawner = gSpawner;
    }
    const std::vector<std::string> argv{"xdg-open", url};
    const bool ok = spawner ? spawner(argv) : SpawnDetached(argv);
    if (!ok) engine::Log::Warning("OpenURL: the desktop could not open " + url);
    return ok;
}

void UrlOpener::SetSpawner(Spawner spawner) {
    const std::lock_guard lock(gMutex);
    gSpawner = std::move(spawner);
}

std::string LinkSettings::Get(std::string_view name) {
    const std::lock_guard lock(gMutex);
    const auto it = Links().find(name);
    // The copy is made while the lock is held, so a later Set cannot change the caller's text.
    return it == Links().end() ? std::string() : it->second;
}

bool LinkSettings::Set(std::string_view name, const std::string& url) {
    if (!UrlOpener::IsAllowed(url)) return false;
    const std::lock_guard lock(gMutex);
    // A name not yet in the table is added.
    Links()[std::string(name)] = url;
    return true;
}

void LinkSettings::Reset() {
    const std::lock_guard lock(gMutex);
    // Also drops names that Set added.
    Links() = Defaults();
}
