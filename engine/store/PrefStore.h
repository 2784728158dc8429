#pragma once
// The preference store: integer, float and text values under text keys, kept in one SQLite
// file so the player's progress survives across launches. Each kind is kept apart: a key
// holds one value of one kind, and reading it as another kind gives the caller's default,
// the way the phone game's store behaves. Every write commits on its own, so a killed
// process loses no write that had returned.
//
// Never throws: a store that cannot be used logs an error and carries on (in memory when
// its file cannot be had), so a broken disk never stops the game.
// All methods may be called from any thread.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class PrefKind { Int, Float, String };

// "int", "float" or "string"; for state dumps.
const char* PrefKindName(PrefKind kind);

// Alternatives in the order of PrefKind.
using PrefValue = std::variant<int, float, std::string>;

struct PrefEntry {
    std::string key;
    PrefValue value;

    PrefKind Kind() const { return static_cast<PrefKind>(value.index()); }
    bool operator==(const PrefEntry&) const = default;
};

class PrefStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    // Opens or creates the store at `file`, creating its folder. A file that is no store of
    // ours is moved aside (never deleted) and a fresh store is started in its place; when
    // no file can be had at all the store lives in memory. An empty path means in memory.
    explicit PrefStore(const std::filesystem::path& file);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // A missing key, or a key holding another kind, reads as `def`.
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.f) const;
    std::string GetString(std::string_view key, std::string_view def = "") const;

    // Replaces whatever the key held, of any kind. False (and an error logged) when the
    // write failed; the key then keeps its old value.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    // Deleting a missing key is not an error.
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // Every write is committed by the time it returns; kept for callers written against a
    // store that buffers.
    void Save() {}

    // Every key with its value, sorted by the key's bytes.
    std::vector<PrefEntry> Entries() const;

    // The file in use; empty while the store lives in memory.
    std::filesystem::path Path() const;
    bool InMemory() const { return Path().empty(); }

    // The process-wide store, opened on first use as DataDir()/prefs.sqlite and opened
    // again when SetDataDir has changed the folder since.
    static PrefStore& Default();
    // Overrides the data folder (the game's command line sets it); an empty path clears it.
    static void SetDataDir(const std::filesystem::path& dir);
    // SetDataDir's folder, else $PUPPY_DATA_DIR, else $XDG_DATA_HOME/puppyyard, else
    // ~/.local/share/puppyyard. Empty when none of them is known.
    static std::filesystem::path DataDir();
    // Closes the default store and forgets SetDataDir; the next Default() starts over.
    static void ResetDefault();

private:
    struct Connection;
    struct DeferredTag {};

    explicit PrefStore(DeferredTag);
    // The object behind Default(), not yet opened.
    static PrefStore& Instance();
    template <typename F>
    auto Locked(F&& f) const;

    mutable std::mutex mMutex;
    std::unique_ptr<Connection> mConn;
};

}  // namespace engine
