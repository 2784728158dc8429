/*
 * Turns a path into checked text and checked JSON, reporting faults as a LoadError that begins
 * with the caller's display name. Text is read through one descriptor that closes itself, after
 * type and size have been tested on that same descriptor. JSON text is gone over twice: a SAX pass
 * throws at the first fault and names the nearest key, then a second parse builds the value.
 * Nothing is kept between calls.
 */
#include "engine/scene/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "engine/core/TypeInfo.h"

namespace engine {

namespace {

// Owns a descriptor so that the throws in Read close it on the way out. A negative value, which
// open returns on failure, is accepted and never closed. Copying is deleted because two owners
// would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : mFd(fd) {}
    ~Fd() {
        if (mFd >= 0) ::close(mFd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return mFd; }

private:
    int mFd;
};

}  // namespace

std::string DataFile::Read(const std::filesystem::path& file, std::string_view name,
                           size_t maxBytes) {
    const auto fail = [&](std::string_view why) {
        return LoadError(fmt::format("{}: {}", name, why));
    };
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0)
        throw fail(errno == ENOENT ? std::string("no such file")
                                   : fmt::format("cannot open ({})", std::strerror(errno)));
    // fstat asks about the descriptor already open, so the file tested is the file read even if
    // the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        throw fail(fmt::format("cannot read ({})", std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) throw fail("not a regular file");
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw fail(fmt::format("{} bytes is over the limit of {}", st.st_size, maxBytes));
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // The file may grow while it is read: never past the limit.
    while (true) {
        // A full buffer is not the end of the file, and a read into zero bytes would return 0 and
        // look like it, so the buffer grows first. A 10-byte file fills 10 bytes, grows to 4096,
        // reads 0 and is cut back to 10.
        if (got == text.size()) {
            // One byte past the limit tells a file of exactly maxBytes from a longer one: with a
            // limit of 100, got ends at 100 or at 101, and the test after the loop refuses the
            // second.
            if (text.size() >= maxBytes + 1) break;
            text.resize(std::min(maxBytes + 1, std::max<size_t>(text.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd.Get(), text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fail(fmt::format("cannot read ({})", std::strerror(errno)));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > maxBytes) throw fail(fmt::format("over the limit of {} bytes", maxBytes));
    text.resize(got);
    return text;
}

namespace {

// A first pass that builds nothing: it checks the nesting and the numbers and keeps the key
// each open level was entered by, so a fault is named where it is.
class Checker {
public:
    using json = nlohmann::json;
    explicit Checker(std::string_view name) : mName(name) {}

    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(json::number_integer_t) { return Value(); }
    bool number_unsigned(json::number_unsigned_t) { return Value(); }
    bool number_float(json::number_float_t, const json::string_t&) { return Value(); }
    bool string(json::string_t&) { return Value(); }
    bool binary(json::binary_t&) { return Value(); }
    bool start_object(std::size_t) { return Open(); }
    bool start_array(std::size_t) { return Open(); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(json::string_t& k) {
        mKey = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // Out of range is a number like 1e999; everything else is malformed text.
        if (dynamic_cast<const json::out_of_range*>(&e))
            throw LoadError(fmt::format("{}: key '{}': {}", mName, Where(), e.what()));
        throw LoadError(fmt::format("{}: malformed JSON: {}", mName, e.what()));
    }

private:
    // A value uses up the key before it; left in place, that key would be blamed for a fault found
    // later.
    bool Value() {
        mKey.clear();
        return true;
    }
    // mKeys has one entry per open level, empty for the outermost one and for levels directly
    // inside an array. 256 levels pass; the 257th throws before it is pushed.
    bool Open() {
        if (mKeys.size() >= static_cast<size_t>(DataFile::kMaxJsonDepth))
            throw LoadError(fmt::format("{}: key '{}': nests deeper than {} levels", mName, Where(),
                                        DataFile::kMaxJsonDepth));
        mKeys.push_back(std::move(mKey));
        mKey.clear();
        return true;
    }
    bool Close() {
        if (!mKeys.empty()) mKeys.pop_back();
        mKey.clear();
        return true;
    }
    // The key being read, else the innermost key that opened a level.
    std::string Where() const {
        // In {"a": [1, 1e999]} the 1 has cleared mKey and the stack is "", "a", so the fault is
        // put at 'a'. In {"b": 1e999} mKey still holds 'b'.
        if (!mKey.empty()) return mKey;
        for (auto it = mKeys.rbegin(); it != mKeys.rend(); ++it)
            if (!it->empty()) return *it;
        return {};
    }

    std::string_view mName;
    std::vector<std::string> mKeys;
    std::string mKey;
};

}  // namespace

nlohmann::json DataFile::ParseJson(std::string_view text, std::string_view name) {
    Checker checker(name);
    // The result can be ignored: the callbacks return true or throw, so coming back from here
    // means the text passed.
    nlohmann::json::sax_parse(text.begin(), text.end(), &checker);
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw LoadError(fmt::format("{}: malformed JSON: {}", name, e.what()));
    }
}

nlohmann::json DataFile::ReadJson(const std::filesystem::path& file, std::string_view name,
                                  size_t maxBytes) {
    return ParseJson(Read(file, name, maxBytes), name);
}

}  // namespace engine
