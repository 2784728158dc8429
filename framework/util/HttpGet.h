#pragma once
// The one web fetcher of the game: a bounded GET of a plain http:// address on the calling
// thread. The whole fetch, connection included, ends at the time limit, the answer is
// capped in size, and the address is checked for characters that would change the request.
// https:// is refused: this build links no TLS library, and an unverified connection would
// be worse than none.
#include <cstddef>
#include <optional>
#include <string>

class HttpGet {
public:
    static constexpr size_t kDefaultMaxBytes = 16u << 20;

    // The body of a 200 answer; nullopt with `error` set on anything else.
    static std::optional<std::string> Fetch(const std::string& url, int timeoutMs,
                                            std::string& error, size_t maxBytes = kDefaultMaxBytes);
};
