#pragma once
// Opens web addresses with the desktop's opener. Only http and https addresses pass, and the
// opener is started with an argument vector, never through a shell, so an address cannot
// become a command.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class UrlOpener {
public:
    // Starts argv[0] (looked up in PATH) with argv; true when the process was started.
    using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

    // http:// or https:// with a host, no blanks or control characters, at most 2048 bytes.
    static bool IsAllowed(std::string_view url);
    static bool Open(const std::string& url);
    // Tests replace the process start; an empty spawner restores posix_spawnp.
    static void SetSpawner(Spawner spawner);
};

// The store and social addresses the pages open, with the game's own as defaults.
class LinkSettings {
public:
    static constexpr const char* MoreGame = "MoreGameUrl";
    static constexpr const char* Social = "SocialUrl";
    static constexpr const char* SocialSecond = "SocialUrl2";
    static constexpr const char* StorePage = "StorePageUrl";
    // The entry's address; "" for an unknown name.
    static std::string Get(std::string_view name);
    // A page's own address setting when it has one, else the shared entry: every page that
    // links to the same place opens the same address.
    static std::string Or(const std::string& url, std::string_view name) {
        return url.empty() ? Get(name) : url;
    }
    // False (and nothing changed) for an address IsAllowed refuses.
    static bool Set(std::string_view name, const std::string& url);
    static void Reset();
};
