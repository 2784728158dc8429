/*
 * Fetches one web text over a raw socket, blocking the caller until the answer is complete or one
 * shared deadline passes. Fetch splits the address, has Resolve look the host up on a helper
 * thread, connects, sends the request and reads until the server closes, then cuts the body out of
 * the answer. WaitFor guards the socket steps with the same deadline, so a slow lookup leaves less
 * time for the rest. Fd and AddrInfo release the socket and the address list on every return path.
 */
#include "framework/util/HttpGet.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down: a remainder under 1 ms counts as expired, and a passed
// deadline gives 0 instead of a negative number, which poll would take as "wait forever".
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// Waits for `events` on the socket until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        // Measured again on each turn, so a wait interrupted by a signal (EINTR) resumes with the
        // time left and not the full span.
        const int left = MsLeft(deadline);
        if (left <= 0) return false;
        const int r = poll(&p, 1, left);
        // An error or hang-up on the socket also counts as ready; the caller's next socket call
        // then reports it.
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// getaddrinfo has no time limit of its own, so it runs on a thread of its own; a lookup
// that outlives the deadline is abandoned and frees its answer when it ends.
struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    // Both flags are read and written under m. Whichever is set first decides who frees the
    // answer: done hands it to the waiting caller, abandoned leaves it to the lookup thread.
    bool done = false;
    bool abandoned = false;
    addrinfo* result = nullptr;
};

struct AddrInfo {
    addrinfo* list = nullptr;
    ~AddrInfo() {
        if (list) freeaddrinfo(list);
    }
};

bool Resolve(const std::string& host, const std::string& port, Clock::time_point deadline,
             AddrInfo& out) {
    // Shared with the thread, because either side may finish first; host and port are captured by
    // copy for the same reason.
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // A failed lookup still sets done with a null result, so the caller wakes at once and does
        // not sit out the deadline.
        if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) found = nullptr;
        std::lock_guard lock(lookup->m);
        if (lookup->abandoned) {
            if (found) freeaddrinfo(found);
            return;
        }
        lookup->result = found;
        lookup->done = true;
        lookup->cv.notify_one();
    }).detach();
    std::unique_lock lock(lookup->m);
    if (!lookup->cv.wait_until(lock, deadline, [&] { return lookup->done; })) {
        lookup->abandoned = true;
        return false;
    }
    out.list = lookup->result;
    return out.list != nullptr;
}

}  // namespace

std::optional<std::string> HttpGet::Fetch(const std::string& url, int timeoutMs, std::string& error,
                                          size_t maxBytes) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    constexpr std::string_view kScheme = "http://";
    if (url.starts_with("https://")) {
        error = "https:// is not fetched: this build has no TLS";
        return std::nullopt;
    }
    if (!url.starts_with(kScheme)) {
        error = "only http:// addresses are fetched";
        return std::nullopt;
    }
    std::string rest = url.substr(kScheme.size());
    const size_t slash = rest.find('/');
    // "host:8080/a" gives hostPort "host:8080" and target "/a", then port "8080" and host "host".
    // Without a slash the target is "/", without a colon the port is "80".
    std::string hostPort = rest.substr(0, slash);
    const std::string target = slash == std::string::npos ? "/" : rest.substr(slash);
    std::string port = "80";
    if (const size_t colon = hostPort.rfind(':'); colon != std::string::npos) {
        port = hostPort.substr(colon + 1);
        hostPort.resize(colon);
    }
    // Header injection through the address: nothing but printable, space-free text.
    for (char c : hostPort + port + target)
        if (static_cast<unsigned char>(c) <= 32 || c == 127) {
            error = "bad character in the address";
            return std::nullopt;
        }
    if (hostPort.empty()) {
        error = "no host in the address";
        return std::nullopt;
    }
    AddrInfo found;
    if (!Resolve(hostPort, port, deadline, found)) {
        error = "cannot resolve " + hostPort;
        return std::nullopt;
    }
    // One address is tried, the first of the list; a failure there ends the fetch.
    const addrinfo* first = found.list;
    Fd sock;
    // Non-blocking, so that connect, send and recv return at once and the waiting happens in
    // WaitFor, where the deadline holds.
    sock.fd = socket(first->ai_family, first->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                     first->ai_protocol);
    const int rc = sock.fd < 0 ? -1 : connect(sock.fd, first->ai_addr, first->ai_addrlen);
    if (sock.fd < 0 || (rc != 0 && errno != EINPROGRESS)) {
        error = "cannot connect";
        return std::nullopt;
    }
    if (rc != 0) {
        // The socket turns writable when the connection attempt ends, well or badly; SO_ERROR
        // tells which.
        int soErr = 0;
        socklen_t len = sizeof soErr;
        if (!WaitFor(sock.fd, POLLOUT, deadline) ||
            getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &soErr, &len) != 0 || soErr != 0) {
            error = "connection timed out or failed";
            return std::nullopt;
        }
    }
    // HTTP/1.0 with "Connection: close" makes the server's close mark the end of the body, which
    // is what the read loop relies on.
    const std::string request =
        "GET " + target + " HTTP/1.0\r\nHost: " + hostPort + "\r\nConnection: close\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
        if (!WaitFor(sock.fd, POLLOUT, deadline)) {
            error = "timed out sending the request";
            return std::nullopt;
        }
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise
        // SIGPIPE could end the process. A partial send advances sent and the loop goes on from
        // there.
        const ssize_t n = send(sock.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            error = "send failed";
            return std::nullopt;
        }
        if (n > 0) sent += size_t(n);
    }
    std::string response;
    char buf[4096];
    for (;;) {
        if (!WaitFor(sock.fd, POLLIN, deadline)) {
            error = "timed out waiting for the answer";
            return std::nullopt;
        }
        const ssize_t n = recv(sock.fd, buf, sizeof buf, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            error = "receive failed";
            return std::nullopt;
        }
        response.append(buf, size_t(n));
        // The headers count towards maxBytes too. The check follows the append, so the text can
        // pass the limit by at most one buffer.
        if (response.size() > maxBytes) {
            error = "answer too large";
            return std::nullopt;
        }
    }
    const size_t headEnd = response.find("\r\n\r\n");
    if (headEnd == std::string::npos || !response.starts_with("HTTP/")) {
        error = "not an http answer";
        return std::nullopt;
    }
    const size_t sp = response.find(' ');
    // In "HTTP/1.1 200 OK" the first space is at 8 and the code is read from 9. Redirects are not
    // followed: a 301 ends as "http status 301".
    if (sp == std::string::npos || response.compare(sp + 1, 3, "200") != 0) {
        error = "http status " + response.substr(sp + 1, 3);
        return std::nullopt;
    }
    return response.substr(headEnd + 4);
}
