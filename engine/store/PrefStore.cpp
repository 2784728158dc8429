#include "engine/store/PrefStore.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Bumped when the table changes shape; a file of another version is not read.
constexpr int kSchemaVersion = 1;
// "PPYS" in the header, so a file of ours is told apart from any other SQLite file.
constexpr int kApplicationId = 0x50505953;
// Only a second copy of the game can hold the write lock; waiting longer would freeze
// the frame that writes.
constexpr int kBusyTimeoutMs = 250;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    // BETWEEN, not IN: an IN list costs a temporary table on every write.
    " kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 2),"
    // No declared type: the column stores what is bound, so text "12" stays text.
    " value"
    ") WITHOUT ROWID";

enum Stmt { kGet, kSet, kDelete, kDeleteAll, kList, kStmtCount };

constexpr std::array<const char*, kStmtCount> kStmtSql = {
    "SELECT kind, value FROM prefs WHERE key = ?1",
    "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, kind, value FROM prefs ORDER BY key",
};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Resets a cached statement on every way out, so it never holds a read lock between calls.
class StmtUse {
public:
    explicit StmtUse(sqlite3_stmt* s) : mStmt(s) {}
    ~StmtUse() {
        sqlite3_reset(mStmt);
        sqlite3_clear_bindings(mStmt);
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;
    sqlite3_stmt* operator*() const { return mStmt; }

private:
    sqlite3_stmt* mStmt;
};

// An empty view may have a null data pointer, which SQLite would bind as NULL.
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    return sqlite3_bind_text64(s, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    const int size = sqlite3_column_bytes(s, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// Decodes (kind, value) at `column`, `column + 1`; nullopt for a row that no write of ours
// could have made.
std::optional<PrefValue> ColumnValue(sqlite3_stmt* s, int column) {
    const int kind = sqlite3_column_int(s, column);
    const int type = sqlite3_column_type(s, column + 1);
    switch (kind) {
        case static_cast<int>(PrefKind::Int): {
            if (type != SQLITE_INTEGER) return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(s, column + 1);
            if (v < INT_MIN || v > INT_MAX) return std::nullopt;
            return PrefValue(std::in_place_index<0>, static_cast<int>(v));
        }
        case static_cast<int>(PrefKind::Float):
            // SQLite stores a NaN as NULL.
            if (type == SQLITE_NULL)
                return PrefValue(std::in_place_index<1>, std::numeric_limits<float>::quiet_NaN());
            if (type != SQLITE_FLOAT) return std::nullopt;
            return PrefValue(std::in_place_index<1>,
                             static_cast<float>(sqlite3_column_double(s, column + 1)));
        case static_cast<int>(PrefKind::String):
            if (type != SQLITE_TEXT) return std::nullopt;
            return PrefValue(std::in_place_index<2>, ColumnText(s, column + 1));
        default:
            return std::nullopt;
    }
}

std::string Quoted(const fs::path& p) {
    return fmt::format("'{}'", p.string());
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    const auto type = fs::symlink_status(p, ec).type();
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

// A name next to `file` that is free, also for the journal files that go with it.
fs::path BrokenName(const fs::path& file) {
    const std::string base = fmt::format("{}.broken-{}", file.string(), LocalStamp());
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? base : fmt::format("{}-{}", base, n);
        if (!Exists(name) && !Exists(name + "-wal") && !Exists(name + "-shm")) return name;
    }
}

// SQLite is not let near a file that plainly is no database: it would take a WAL file left
// beside it for its own and delete it.
std::optional<std::string> PlainlyForeign(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;  // missing, or no regular file: SQLite will say
    if (size == 0) {
        const auto walSize = fs::file_size(file.string() + "-wal", ec);
        if (!ec && walSize > 0) return "an empty file with a stale WAL file beside it";
        return std::nullopt;
    }
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    char head[sizeof kMagic] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    if (in.gcount() != static_cast<std::streamsize>(sizeof head) ||
        std::memcmp(head, kMagic, sizeof head) != 0)
        return "not a database";
    return std::nullopt;
}

// Why an open failed, and whether the file's content is to blame (then it is moved aside;
// a busy lock or a failing disk is no reason to set the player's progress aside).
struct OpenError {
    std::string message;
    bool fileIsBad = false;
    bool cantOpen = false;
};

bool CodeMeansBadFile(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_CANTOPEN:
            return true;
        default:
            return false;
    }
}

OpenError DbError(sqlite3* db, const char* what) {
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    return {fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : "out of memory"),
            CodeMeansBadFile(code), (code & 0xff) == SQLITE_CANTOPEN};
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// "file:" URI of a path, for the open flags a plain name cannot carry.
std::string FileUri(const fs::path& file, const char* query) {
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~')
            uri += static_cast<char>(c);
        else
            uri += fmt::format("%{:02X}", c);
    }
    return uri + "?" + query;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs a query whose first row's first column is an integer or a text.
std::optional<std::string> QueryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
    const StmtPtr s(raw);
    if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
    return ColumnText(s.get(), 0);
}

std::optional<long long> QueryInt(sqlite3* db, const char* sql) {
    auto text = QueryText(db, sql);
    if (!text) return std::nullopt;
    return std::strtoll(text->c_str(), nullptr, 10);
}

std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::array<char, 4096> buf{};
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_dir)
        return pw.pw_dir;
    return {};
}

fs::path ResolveDataDir(const std::optional<fs::path>& overrideDir) {
    if (overrideDir) return *overrideDir;
    if (const char* dir = std::getenv("PUPPY_DATA_DIR"); dir && *dir) return dir;
    // The XDG rules say a relative value is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "puppyyard";
    const std::string home = HomeDir();
    if (home.empty()) return {};
    return fs::path(home) / ".local" / "share" / "puppyyard";
}

fs::path StoreFileIn(const fs::path& dir) {
    return dir.empty() ? fs::path() : dir / PrefStore::kFileName;
}

struct DefaultSlot {
    std::mutex mutex;
    std::optional<fs::path> overrideDir;
    std::optional<fs::path> openedFile;  // what the default store is open on; none: open it
};

DefaultSlot& Slot() {
    static DefaultSlot slot;
    return slot;
}

}  // namespace

const char* PrefKindName(PrefKind kind) {
    switch (kind) {
        case PrefKind::Int:
            return "int";
        case PrefKind::Float:
            return "float";
        case PrefKind::String:
            return "string";
    }
    return "?";
}

struct PrefStore::Connection {
    fs::path file;  // empty in memory
    DbPtr db;       // declared before the statements so it is closed after them
    std::array<StmtPtr, kStmtCount> stmts;

    sqlite3_stmt* operator[](Stmt s) const { return stmts[s].get(); }

    // Opens `file` (":memory:" when empty) and checks it is a store of ours. `readOnlyUri`
    // opens that URI read-only instead, for a copy into memory.
    static std::unique_ptr<Connection> Open(const fs::path& file, OpenError& error,
                                            const std::string& readOnlyUri = {});
    // A store of ours the player may read but not write: its values copied into memory.
    static std::unique_ptr<Connection> OpenReadOnlyCopy(const fs::path& file);
    // Open, with the move-aside and the fallback to memory; logs what went wrong.
    static std::unique_ptr<Connection> OpenOrFallBack(const fs::path& file);

    std::string Failure(std::string_view what) const {
        return fmt::format("PrefStore: {} failed in {}: {}", what,
                           file.empty() ? std::string("memory") : Quoted(file),
                           sqlite3_errmsg(db.get()));
    }

    // `bindValue(statement, index)` binds the value and returns SQLite's code.
    bool Write(std::string_view key, PrefKind kind, const auto& bindValue, std::string& failure) {
        const StmtUse s((*this)[kSet]);
        // A failed bind (a text over SQLite's size limit) would leave NULL to be stored.
        if (BindText(*s, 1, key) != SQLITE_OK ||
            sqlite3_bind_int(*s, 2, static_cast<int>(kind)) != SQLITE_OK ||
            bindValue(*s, 3) != SQLITE_OK || sqlite3_step(*s) != SQLITE_DONE) {
            failure = Failure(fmt::format("writing '{}'", key));
            return false;
        }
        return true;
    }

    bool Delete(std::optional<std::string_view> key, std::string& failure) {
        const StmtUse s((*this)[key ? kDelete : kDeleteAll]);
        if ((key && BindText(*s, 1, *key) != SQLITE_OK) || sqlite3_step(*s) != SQLITE_DONE) {
            failure = Failure(key ? fmt::format("deleting '{}'", *key) : "deleting every key");
            return false;
        }
        return true;
    }

    std::optional<PrefValue> Read(std::string_view key, std::string& failure) const {
        const StmtUse s((*this)[kGet]);
        const int rc = BindText(*s, 1, key) == SQLITE_OK ? sqlite3_step(*s) : SQLITE_TOOBIG;
        if (rc == SQLITE_ROW) return ColumnValue(*s, 0);
        if (rc != SQLITE_DONE) failure = Failure(fmt::format("reading '{}'", key));
        return std::nullopt;
    }
};

std::unique_ptr<PrefStore::Connection> PrefStore::Connection::Open(const fs::path& file,
                                                                   OpenError& error,
                                                                   const std::string& readOnlyUri) {
    auto conn = std::make_unique<Connection>();
    conn->file = file;
    const bool readOnly = !readOnlyUri.empty();
    const bool memory = file.empty() && !readOnly;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(readOnly ? readOnlyUri.c_str()
                                   : memory ? ":memory:"
                                            : file.c_str(),
                                   &raw,
                                   (readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                                       SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                   nullptr);
    conn->db.reset(raw);
    sqlite3* db = raw;
    if (rc != SQLITE_OK) {
        error = DbError(db, "cannot open");
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file is known to be ours, closing must not checkpoint: that would write
    // into it and delete the WAL file beside it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Everything before the journal switch only reads: a file that turns out not to be
    // ours is set aside exactly as it was found.
    const auto tables = QueryInt(db, "SELECT count(*) FROM sqlite_schema");
    const auto version = QueryInt(db, "PRAGMA user_version");
    const auto appId = QueryInt(db, "PRAGMA application_id");
    if (!tables || !version || !appId) {
        error = DbError(db, "cannot read");
        return nullptr;
    }
    const bool fresh = *tables == 0 && *version == 0 && *appId == 0;
    if (readOnly && fresh) {
        error = {"an empty store", false};
        return nullptr;
    }
    if (!fresh) {
        if (*appId != kApplicationId || *version != kSchemaVersion) {
            error = {fmt::format("not a preference store of this game (application id {}, "
                                 "version {})",
                                 *appId, *version),
                     true};
            return nullptr;
        }
        const auto check = QueryText(db, "PRAGMA quick_check(1)");
        if (!check) {
            error = DbError(db, "cannot check");
            return nullptr;
        }
        if (*check != "ok") {
            std::string report = *check;
            std::replace(report.begin(), report.end(), '\n', ' ');
            error = {fmt::format("damaged: {}", report), true};
            return nullptr;
        }
    }

    if (!memory && !readOnly) {
        // WAL with synchronous=NORMAL: a commit is written to the WAL file before the write
        // returns, only its fsync is left to checkpoints. A killed process therefore loses
        // nothing that was committed (the data is in the OS's hands); only a power cut may
        // drop the last few commits, and never corrupts the file. FULL would fsync every
        // write, costing milliseconds on each tap for a failure the game does not guard.
        const auto mode = QueryText(db, "PRAGMA journal_mode=WAL");
        if (!mode) {
            error = DbError(db, "cannot switch to WAL");
            return nullptr;
        }
        if (*mode != "wal")
            Log::WarningF("PrefStore: {} stays in journal mode '{}'", Quoted(file), *mode);
        Exec(db, "PRAGMA synchronous=NORMAL");
    }

    if (fresh) {
        // Checked again under the write lock: another copy of the game may be creating the
        // file at the same moment.
        if (!Exec(db, "BEGIN IMMEDIATE")) {
            error = DbError(db, "cannot create the table");
            return nullptr;
        }
        const auto stillEmpty = QueryInt(db, "SELECT count(*) FROM sqlite_schema");
        const std::string ddl =
            fmt::format("{}; PRAGMA user_version = {}; PRAGMA application_id = {}", kCreateSchema,
                        kSchemaVersion, kApplicationId);
        if ((stillEmpty == 0 && !Exec(db, ddl.c_str())) || !Exec(db, "COMMIT")) {
            error = DbError(db, "cannot create the table");
            Exec(db, "ROLLBACK");
            return nullptr;
        }
    }

    for (int i = 0; i < kStmtCount; ++i) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, kStmtSql[i], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK) {
            // The version matched but the table does not: treat it as a foreign file.
            error = DbError(db, "unexpected table layout");
            error.fileIsBad = true;
            return nullptr;
        }
        conn->stmts[i].reset(s);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return conn;
}

std::unique_ptr<PrefStore::Connection> PrefStore::Connection::OpenReadOnlyCopy(
    const fs::path& file) {
    // A WAL store needs its -shm file, which a folder that cannot be written cannot hold:
    // then the file is read as it stands, without its journal.
    OpenError error;
    auto source = Open(file, error, FileUri(file, "mode=ro"));
    if (!source) {
        OpenError immutable;
        source = Open(file, immutable, FileUri(file, "immutable=1"));
        if (!source && !immutable.message.empty()) error = immutable;
    }
    OpenError memError;
    auto conn = Open({}, memError);
    if (!conn) {
        Log::ErrorF("PrefStore: cannot even open a store in memory: {}", memError.message);
        return nullptr;
    }
    if (!source) {
        Log::ErrorF(
            "PrefStore: {} is read-only here and cannot be read ({}); it is left as it "
            "is and progress is kept in memory only: changes will not be kept",
            Quoted(file), error.message);
        return conn;
    }
    size_t copied = 0;
    {
        const StmtUse list((*source)[kList]);
        while (sqlite3_step(*list) == SQLITE_ROW) {
            const StmtUse set((*conn)[kSet]);
            // The row is copied as stored: its kind and value columns as they are.
            if (sqlite3_bind_value(*set, 1, sqlite3_column_value(*list, 0)) == SQLITE_OK &&
                sqlite3_bind_value(*set, 2, sqlite3_column_value(*list, 1)) == SQLITE_OK &&
                sqlite3_bind_value(*set, 3, sqlite3_column_value(*list, 2)) == SQLITE_OK &&
                sqlite3_step(*set) == SQLITE_DONE)
                ++copied;
        }
    }
    Log::WarningF(
        "PrefStore: {} cannot be written here (its folder or the file is read-only): "
        "its {} saved values are used, but changes will not be kept",
        Quoted(file), copied);
    return conn;
}

std::unique_ptr<PrefStore::Connection> PrefStore::Connection::OpenOrFallBack(
    const fs::path& given) {
    // Absolute, so that logs name the real place and no path is read as a "file:" URI.
    std::error_code ec;
    const fs::path absolute = given.empty() ? given : fs::absolute(given, ec);
    const fs::path& file = ec ? given : absolute;

    auto inMemory = [] {
        OpenError memError;
        auto conn = Open({}, memError);
        if (!conn)
            Log::ErrorF("PrefStore: cannot even open a store in memory: {}", memError.message);
        return conn;
    };
    if (file.empty()) return inMemory();

    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            Log::ErrorF(
                "PrefStore: cannot create the folder {} ({}); progress is kept in memory "
                "only and is lost at exit",
                Quoted(file.parent_path()), ec.message());
            return inMemory();
        }
    }

    // Permission says nothing about content: a store the player may not read is left
    // where it is, one they may not write is read and played from memory.
    if (IsRegularFile(file)) {
        if (::access(file.c_str(), R_OK) != 0) {
            Log::ErrorF(
                "PrefStore: {} cannot be read by this player ({}); it is left as it is "
                "and progress is kept in memory only: changes will not be kept",
                Quoted(file), std::strerror(errno));
            return inMemory();
        }
        const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
        if (::access(file.c_str(), W_OK) != 0 || ::access(dir.c_str(), W_OK | X_OK) != 0)
            return OpenReadOnlyCopy(file);
    }

    OpenError error;
    if (auto reason = PlainlyForeign(file)) {
        error = {*reason, true};
    } else if (auto conn = Open(file, error)) {
        return conn;
    }
    if (error.fileIsBad && error.cantOpen && IsRegularFile(file)) {
        // Permission or a journal that cannot be made, not content: the file may well be ours.
        Log::ErrorF(
            "PrefStore: cannot open {} ({}); it is left as it is and progress is kept "
            "in memory only: changes will not be kept",
            Quoted(file), error.message);
        return inMemory();
    }
    if (!error.fileIsBad || !Exists(file)) {
        Log::ErrorF("PrefStore: cannot use {} ({}); progress is kept in memory only", Quoted(file),
                    error.message);
        return inMemory();
    }

    // The WAL files go along: left beside a fresh file they would be replayed into it.
    const fs::path aside = BrokenName(file);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path from = file.string() + suffix;
        if (!Exists(from)) continue;
        fs::rename(from, aside.string() + suffix, ec);
        if (ec) {
            Log::ErrorF(
                "PrefStore: {} cannot be read ({}) and cannot be moved aside to {} ({}); "
                "progress is kept in memory only",
                Quoted(file), error.message, Quoted(aside.string() + suffix), ec.message());
            return inMemory();
        }
    }

    OpenError retry;
    auto conn = Open(file, retry);
    if (!conn) {
        Log::ErrorF(
            "PrefStore: {} cannot be read ({}); moved it aside to {}, but a fresh store "
            "cannot be made either ({}); progress is kept in memory only",
            Quoted(file), error.message, Quoted(aside), retry.message);
        return inMemory();
    }
    Log::ErrorF("PrefStore: {} cannot be read ({}); moved it aside to {} and started a fresh store",
                Quoted(file), error.message, Quoted(aside));
    return conn;
}

PrefStore::PrefStore(const fs::path& file) : mConn(Connection::OpenOrFallBack(file)) {}

PrefStore::PrefStore(DeferredTag) {}

PrefStore::~PrefStore() = default;

// Runs f(connection, failure) under the lock and logs a failure after it: a log sink may do
// anything, even use this store.
template <typename F>
auto PrefStore::Locked(F&& f) const {
    std::string failure;
    auto result = [&] {
        const std::lock_guard lock(mMutex);
        return f(mConn.get(), failure);
    }();
    if (!failure.empty()) Log::Error(failure);
    return result;
}

int PrefStore::GetInt(std::string_view key, int def) const {
    return Locked([&](Connection* c, std::string& failure) {
        const auto v = c ? c->Read(key, failure) : std::nullopt;
        return v && v->index() == 0 ? std::get<0>(*v) : def;
    });
}

float PrefStore::GetFloat(std::string_view key, float def) const {
    return Locked([&](Connection* c, std::string& failure) {
        const auto v = c ? c->Read(key, failure) : std::nullopt;
        return v && v->index() == 1 ? std::get<1>(*v) : def;
    });
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
    return Locked([&](Connection* c, std::string& failure) {
        auto v = c ? c->Read(key, failure) : std::nullopt;
        return v && v->index() == 2 ? std::get<2>(std::move(*v)) : std::string(def);
    });
}

bool PrefStore::SetInt(std::string_view key, int value) {
    return Locked([&](Connection* c, std::string& failure) {
        return c && c->Write(
                        key, PrefKind::Int,
                        [value](sqlite3_stmt* s, int i) { return sqlite3_bind_int(s, i, value); },
                        failure);
    });
}

bool PrefStore::SetFloat(std::string_view key, float value) {
    return Locked([&](Connection* c, std::string& failure) {
        return c && c->Write(
                        key, PrefKind::Float,
                        [value](sqlite3_stmt* s, int i) {
                            // SQLite would store a NaN as NULL anyway; NULL reads back as NaN.
                            return std::isnan(value) ? sqlite3_bind_null(s, i)
                                                     : sqlite3_bind_double(s, i, value);
                        },
                        failure);
    });
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
    return Locked([&](Connection* c, std::string& failure) {
        return c && c->Write(
                        key, PrefKind::String,
                        [value](sqlite3_stmt* s, int i) { return BindText(s, i, value); }, failure);
    });
}

bool PrefStore::HasKey(std::string_view key) const {
    return Locked([&](Connection* c, std::string& failure) {
        return c && c->Read(key, failure).has_value();
    });
}

bool PrefStore::DeleteKey(std::string_view key) {
    return Locked(
        [&](Connection* c, std::string& failure) { return c && c->Delete(key, failure); });
}

bool PrefStore::DeleteAll() {
    return Locked(
        [&](Connection* c, std::string& failure) { return c && c->Delete(std::nullopt, failure); });
}

std::vector<PrefEntry> PrefStore::Entries() const {
    return Locked([&](Connection* c, std::string& failure) {
        std::vector<PrefEntry> out;
        if (!c) return out;
        const StmtUse s((*c)[kList]);
        int rc;
        while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
            // A row no write of ours could have made is left out of the list.
            if (auto v = ColumnValue(*s, 1)) out.push_back({ColumnText(*s, 0), std::move(*v)});
        }
        if (rc != SQLITE_DONE) failure = c->Failure("listing every key");
        return out;
    });
}

fs::path PrefStore::Path() const {
    const std::lock_guard lock(mMutex);
    return mConn ? mConn->file : fs::path();
}

fs::path PrefStore::DataDir() {
    DefaultSlot& slot = Slot();
    const std::lock_guard lock(slot.mutex);
    return ResolveDataDir(slot.overrideDir);
}

PrefStore& PrefStore::Instance() {
    static PrefStore store{DeferredTag{}};
    return store;
}

PrefStore& PrefStore::Default() {
    PrefStore& store = Instance();
    DefaultSlot& slot = Slot();
    const std::lock_guard lock(slot.mutex);
    if (!slot.openedFile) {
        const fs::path file = StoreFileIn(ResolveDataDir(slot.overrideDir));
        if (file.empty())
            Log::Error("PrefStore: no data folder is known; progress is kept in memory only");
        auto conn = Connection::OpenOrFallBack(file);
        {
            const std::lock_guard storeLock(store.mMutex);
            store.mConn = std::move(conn);
        }
        slot.openedFile = file;
    }
    return store;
}

void PrefStore::SetDataDir(const fs::path& dir) {
    DefaultSlot& slot = Slot();
    const std::lock_guard lock(slot.mutex);
    if (dir.empty())
        slot.overrideDir.reset();
    else
        slot.overrideDir = dir;
    // Opened again on the next Default() when the folder really changed.
    if (slot.openedFile && *slot.openedFile != StoreFileIn(ResolveDataDir(slot.overrideDir)))
        slot.openedFile.reset();
}

void PrefStore::ResetDefault() {
    PrefStore& store = Instance();
    DefaultSlot& slot = Slot();
    const std::lock_guard lock(slot.mutex);
    {
        const std::lock_guard storeLock(store.mMutex);
        store.mConn.reset();
    }
    slot.overrideDir.reset();
    slot.openedFile.reset();
}

}  // namespace engine
