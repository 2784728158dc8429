#include "framework/data/XMLTool.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/scene/Resources.h"

namespace XMLData {

namespace {

void LogError(const std::string& line) {
    if (VantorHelper::MyLogger::LogError) VantorHelper::MyLogger::LogError(line);
}

using Clock = std::chrono::steady_clock;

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
        const int left = MsLeft(deadline);
        if (left <= 0) return false;
        const int r = poll(&p, 1, left);
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

std::optional<std::string> ReadLocal(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

std::optional<std::string> XMLTool::HttpGet(const std::string& url, int timeoutMs,
                                            std::string& error) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    constexpr std::string_view kScheme = "http://";
    if (!url.starts_with(kScheme)) {
        error = "only http:// addresses are fetched";
        return std::nullopt;
    }
    std::string rest = url.substr(kScheme.size());
    const size_t slash = rest.find('/');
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
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostPort.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        error = "cannot resolve " + hostPort;
        return std::nullopt;
    }
    Fd sock;
    sock.fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                     found->ai_protocol);
    const int rc = sock.fd < 0 ? -1 : connect(sock.fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (sock.fd < 0 || (rc != 0 && errno != EINPROGRESS)) {
        error = "cannot connect";
        return std::nullopt;
    }
    if (rc != 0) {
        int soErr = 0;
        socklen_t len = sizeof soErr;
        if (!WaitFor(sock.fd, POLLOUT, deadline) ||
            getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &soErr, &len) != 0 || soErr != 0) {
            error = "connection timed out or failed";
            return std::nullopt;
        }
    }
    const std::string request =
        "GET " + target + " HTTP/1.0\r\nHost: " + hostPort + "\r\nConnection: close\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
        if (!WaitFor(sock.fd, POLLOUT, deadline)) {
            error = "timed out sending the request";
            return std::nullopt;
        }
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
        if (response.size() > FetchMaxBytes) {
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
    if (sp == std::string::npos || response.compare(sp + 1, 3, "200") != 0) {
        error = "http status " + response.substr(sp + 1, 3);
        return std::nullopt;
    }
    return response.substr(headEnd + 4);
}

std::optional<std::string> XMLTool::ReadSource(const std::string& path) {
    if (path.find("://") != std::string::npos) {
        std::string error;
        if (path.starts_with("file://")) {
            // Local addresses only reach into the data folder.
            std::error_code ec;
            const auto base =
                std::filesystem::weakly_canonical(engine::Application::PersistentDataPath(), ec);
            const auto file = std::filesystem::weakly_canonical(path.substr(7), ec);
            const auto rel = file.lexically_relative(base);
            if (ec || rel.empty() || rel.native().starts_with("..")) {
                LogError("load " + path + " error.refused: outside the data folder");
                return std::nullopt;
            }
            auto text = ReadLocal(file);
            if (!text) LogError("File does not exist : " + path);
            return text;
        }
        auto body = HttpGet(path, FetchTimeoutMs, error);
        if (!body) LogError("load " + path + " error." + error);
        return body;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        LogError("File does not exist : " + path);
        return std::nullopt;
    }
    auto text = ReadLocal(path);
    if (!text) LogError("File does not exist : " + path);
    return text;
}

std::optional<std::string> XMLTool::ReadResource(const std::string& resourcePath) {
    const auto file = engine::Resources::PathOf(resourcePath, ".xml");
    std::optional<std::string> text;
    if (!file.empty()) text = ReadLocal(file);
    if (!text) LogError("load data error.no text resource " + resourcePath);
    return text;
}

namespace {

// Loads the file for an edit; throws with the reason.
pugi::xml_document LoadForEdit(const std::string& filepath, std::filesystem::path& file) {
    std::string error;
    const auto writable = xml_files::WritablePath(filepath, error);
    if (!writable) throw std::runtime_error(error);
    file = *writable;
    pugi::xml_document doc;
    if (!xml_files::ParseFile(doc, file, error)) throw std::runtime_error(error);
    return doc;
}

pugi::xml_node Select(const pugi::xml_document& doc, const std::string& xpath) {
    const pugi::xml_node node = doc.select_node(xpath.c_str()).node();
    if (!node) throw std::runtime_error("no node at " + xpath);
    return node;
}

pugi::xml_node ChildAt(const pugi::xml_node& node, int index) {
    int i = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling(), ++i)
        if (i == index) return c;
    throw std::runtime_error("no child at position " + std::to_string(index));
}

void SaveEdit(const pugi::xml_document& doc, const std::filesystem::path& file) {
    std::string error;
    if (!xml_files::Save(doc, file, error)) throw std::runtime_error(error);
}

template <class Fn>
void Edit(const std::string& filepath, Fn fn) {
    try {
        std::filesystem::path file;
        pugi::xml_document doc = LoadForEdit(filepath, file);
        fn(doc);
        SaveEdit(doc, file);
    } catch (const pugi::xpath_exception& e) {
        LogError(std::string(" data error.") + e.what());
    } catch (const std::exception& e) {
        LogError(std::string(" data error.") + e.what());
    }
}

}  // namespace

void XMLTool::ModifyXmlInformation(const std::string& filepath, int index,
                                   const std::string& nodeName, const std::string& attriName,
                                   const std::string& value) {
    Edit(filepath, [&](pugi::xml_document& doc) {
        pugi::xml_node child = ChildAt(Select(doc, nodeName), index);
        if (child.type() != pugi::node_element)
            throw std::runtime_error("the child is not an element");
        pugi::xml_attribute a = child.attribute(attriName.c_str());
        if (!a) a = child.append_attribute(attriName.c_str());
        a.set_value(value.c_str());
    });
}

void XMLTool::RemoveXmlInfomation(const std::string& filepath, int index,
                                  const std::string& nodeName) {
    Edit(filepath, [&](pugi::xml_document& doc) {
        pugi::xml_node child = ChildAt(Select(doc, nodeName), index);
        while (child.first_attribute()) child.remove_attribute(child.first_attribute());
        while (child.first_child()) child.remove_child(child.first_child());
    });
}

void XMLTool::AddXmlInformation(const std::string& filepath, const std::string& attrName,
                                const std::string& eleName, const std::string& nodeName,
                                const std::string& value) {
    Edit(filepath, [&](pugi::xml_document& doc) {
        pugi::xml_node parent = Select(doc, attrName);
        pugi::xml_node e = parent.append_child(eleName.c_str());
        if (!e) throw std::runtime_error("cannot add <" + eleName + ">");
        e.append_attribute(nodeName.c_str()) = value.c_str();
    });
}

int XMLTool::GeXmlLineCount(const std::string& filepath, const std::string& nodeName) {
    pugi::xml_document doc;
    std::string error;
    if (!xml_files::ParseFile(doc, filepath, error)) throw std::runtime_error(error);
    int n = 0;
    for (pugi::xml_node c = Select(doc, nodeName).first_child(); c; c = c.next_sibling()) ++n;
    return n;
}

}  // namespace XMLData
