/*
 * Checks the preference store against real SQLite files, each test in a temporary folder of its
 * own. Values are written through one PrefStore and read back both from that object and from a
 * second one opened on the same path, so that what reached the disk is tested too. The broken-file
 * cases first put something unusable at the path, then open the store and compare the bytes moved
 * aside, the logged errors and the fresh store. The default store, its folder and the environment
 * belong to the whole process, so TearDown and ScopedEnv put them back after a test.
 */
#include "engine/store/PrefStore.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream closes on return, so the bytes are in the file before a
// store opens it.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a file through a connection of its own, outside the store.
void RawExec(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT leaves only this helper; the calling test runs on, marked as failed.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closing here gives up the connection's locks, so a store opened next is not held up by it.
    sqlite3_close(db);
}

// The quotes matter when a log line is searched: a moved file's name begins with the store's own
// name, so without the closing quote a search for the store's path would also match the path it
// was moved to.
std::string Quoted(const fs::path& p) {
    return fmt::format("'{}'", p.string());
}

// Lists what was moved aside, one entry per store: the "-wal" and "-shm" companions are left out,
// so a database moved together with its WAL still counts as one.
std::vector<fs::path> BrokenFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("prefs.sqlite.broken-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm"))
            out.push_back(e.path());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Keeps error lines only, so that warnings or notes from the store do not upset the exact counts
// the tests expect.
std::vector<LogCapture::Line> Errors(const LogCapture& log) {
    std::vector<LogCapture::Line> out;
    for (auto& l : log.Lines())
        if (l.level == LogLevel::Error) out.push_back(l);
    return out;
}

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "prefstore-XXXXXX").string();
        // mkdtemp writes the final name over the X's in the string's own buffer, so mDir can be
        // set only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        mDir = tmpl;
    }
    void TearDown() override {
        // Must come before the folder is removed: the default store outlives a single test and may
        // still have a file open in there.
        PrefStore::ResetDefault();
        std::error_code ec;
        // With an error code a failed clean-up is ignored and does not throw out of TearDown.
        fs::remove_all(mDir, ec);
    }
    fs::path File() const { return mDir / PrefStore::kFileName; }

    fs::path mDir;
};

// Asking for another kind gives the caller's default, with no conversion, not even between int and
// float.
TEST_F(PrefStoreTest, EachKindIsReadOnlyAsItself) {
    PrefStore store(File());
    ASSERT_FALSE(store.InMemory());
    ASSERT_TRUE(store.SetInt("int", 5));
    ASSERT_TRUE(store.SetFloat("float", 2.5f));
    // Text that looks like a number: if SQLite were left to convert it, GetInt("string") would
    // give 5 where -9 is expected.
    ASSERT_TRUE(store.SetString("string", "5"));

    // Defaults that no stored value could be mistaken for.
    EXPECT_EQ(store.GetInt("int", -9), 5);
    EXPECT_EQ(store.GetInt("float", -9), -9);
    EXPECT_EQ(store.GetInt("string", -9), -9);
    EXPECT_EQ(store.GetFloat("int", -9.f), -9.f);
    EXPECT_EQ(store.GetFloat("float", -9.f), 2.5f);
    EXPECT_EQ(store.GetFloat("string", -9.f), -9.f);
    EXPECT_EQ(store.GetString("int", "d"), "d");
    EXPECT_EQ(store.GetString("float", "d"), "d");
    EXPECT_EQ(store.GetString("string", "d"), "5");
    // HasKey, unlike the getters, does not care about the kind.
    for (const char* key : {"int", "float", "string"}) EXPECT_TRUE(store.HasKey(key)) << key;
}

TEST_F(PrefStoreTest, MissingKeyReadsAsDefaultAndStaysMissing) {
    PrefStore store(File());
    EXPECT_EQ(store.GetInt("LEVEL_Ani_1001"), 0);
    EXPECT_EQ(store.GetInt("LEVEL_Ani_1001", 1), 1);
    EXPECT_EQ(store.GetFloat("SoundVolume"), 0.f);
    EXPECT_EQ(store.GetFloat("SoundVolume", 0.75f), 0.75f);
    EXPECT_EQ(store.GetString("[Dress]_1001_Hat"), "");
    EXPECT_EQ(store.GetString("[Dress]_1001_Hat", "Hat:1004"), "Hat:1004");
    EXPECT_FALSE(store.HasKey("LEVEL_Ani_1001"));
    // Nor may a read with a default leave that default behind as an entry.
    EXPECT_TRUE(store.Entries().empty());
}

TEST_F(PrefStoreTest, OverwriteReplacesValueAndKind) {
    PrefStore store(File());
    ASSERT_TRUE(store.SetInt("k", 1));
    ASSERT_TRUE(store.SetInt("k", 2));
    EXPECT_EQ(store.GetInt("k"), 2);

    ASSERT_TRUE(store.SetString("k", "x"));
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetString("k"), "x");

    ASSERT_TRUE(store.SetFloat("k", 1.5f));
    EXPECT_EQ(store.GetString("k", "none"), "none");
    // One entry, not three: a key has a single value whatever its kind, so a write of a new kind
    // must drop the old one.
    EXPECT_EQ(store.Entries(), (std::vector<PrefEntry>{{"k", PrefValue(1.5f)}}));
}

TEST_F(PrefStoreTest, DeleteKeyAndDeleteAllLastAcrossReopen) {
    {
        PrefStore store(File());
        store.SetInt("a", 1);
        store.SetFloat("b", 2.f);
        store.SetString("c", "3");
        EXPECT_TRUE(store.DeleteKey("b"));
        // Deleting a key that does not exist counts as success; false is left for a write that
        // failed.
        EXPECT_TRUE(store.DeleteKey("never-written"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetFloat("b", -1.f), -1.f);
    }
    {
        // A second store on the same file, opened after the first has closed, so the entries can
        // only come from disk.
        PrefStore store(File());
        EXPECT_EQ(store.Entries(), (std::vector<PrefEntry>{{"a", PrefValue(1)},
                                                           {"c", PrefValue(std::string("3"))}}));
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_TRUE(store.Entries().empty());
        // The store stays usable after being emptied.
        EXPECT_TRUE(store.SetInt("a", 7));
        // Empties the store again after the write of 7, so the reopen below proves that this
        // second DeleteAll was kept as well.
        EXPECT_TRUE(store.DeleteAll());
    }
    EXPECT_TRUE(PrefStore(File()).Entries().empty());
}

TEST_F(PrefStoreTest, AnyBytesRoundTripAsKeysAndTexts) {
    // Keys and texts are plain bytes with a length. The explicit lengths on the strings with zero
    // bytes are needed because a literal would otherwise end at the first zero. "a", "a\0b" and
    // "a\0c" must stay three keys; code that stopped at the zero would fold them all into "a". The
    // others try quotes, SQL and placeholder text, an empty key, bytes that are not UTF-8, and a
    // text of 1 MiB.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"小狗的帽子", "戴上红色的帽子"},
        {"🐶", "🦴🦴"},
        {"it's \"quoted\"", "'; DROP TABLE prefs; --"},
        {"x'); DELETE FROM prefs; --", "%s %d ?1 :name @v $v"},
        {"", ""},
        {"a", "plain"},
        {std::string("a\0b", 3), std::string("\0\0", 2)},
        {std::string("a\0c", 3), "other"},
        {"\xff\xfe", "\xc3\x28"},
        {"line\nbreak", "a\nb\n"},
        {"long", std::string(1 << 20, 'w')},
    };
    auto checkAll = [&](const PrefStore& store) {
        for (const auto& [key, value] : cases) {
            EXPECT_TRUE(store.HasKey(key)) << key;
            // "missing" is none of the stored texts, so a lost entry cannot pass as a match, nor
            // can an empty text read as absent.
            EXPECT_EQ(store.GetString(key, "missing"), value) << key;
        }
        // The count catches what the lookups might not, such as an extra entry.
        EXPECT_EQ(store.Entries().size(), cases.size());
    };
    {
        PrefStore store(File());
        for (const auto& [key, value] : cases) ASSERT_TRUE(store.SetString(key, value)) << key;
        checkAll(store);
    }
    checkAll(PrefStore(File()));
}

TEST_F(PrefStoreTest, NumbersRoundTripBitForBit) {
    const std::vector<int> ints = {0, -1, 1001, INT_MIN, INT_MAX};
    // Values that a detour through text or rounding could change: 0.1f is not exact in binary,
    // -0.0f differs from 0 only in its sign bit, and 1e-45f becomes the smallest subnormal. The
    // infinities and NaN are not finite numbers at all.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       1e-45f,
                                       FLT_MIN,
                                       FLT_MAX,
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    auto checkAll = [&](const PrefStore& store) {
        // The default of 42 is in neither list, so a value that was not stored shows up as a
        // mismatch.
        for (size_t i = 0; i < ints.size(); ++i)
            EXPECT_EQ(store.GetInt(fmt::format("i{}", i), 42), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i) {
            const float got = store.GetFloat(fmt::format("f{}", i), 42.f);
            // NaN is unequal even to itself, so only its being NaN is checked, not its bits.
            if (std::isnan(floats[i]))
                EXPECT_TRUE(std::isnan(got)) << got;
            else
                EXPECT_EQ(std::bit_cast<std::uint32_t>(got),
                          std::bit_cast<std::uint32_t>(floats[i]))
                    << floats[i] << " read back as " << got;
        }
    };
    {
        PrefStore store(File());
        for (size_t i = 0; i < ints.size(); ++i) store.SetInt(fmt::format("i{}", i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i) store.SetFloat(fmt::format("f{}", i), floats[i]);
        checkAll(store);
    }
    checkAll(PrefStore(File()));
}

TEST_F(PrefStoreTest, EntriesAreSortedByKeyBytesWithTheirKinds) {
    PrefStore store(File());
    store.SetString("中", "zh");
    store.SetInt("b", 2);
    store.SetFloat("a", 0.5f);
    store.SetString("B", "upper");
    const std::vector<PrefEntry> entries = store.Entries();
    // Order goes by unsigned bytes: "B" is 0x42, "a" 0x61, "b" 0x62 and "中" starts with 0xE4. An
    // order that ignores case would put "a" first, and one with signed bytes would put "中" first.
    const std::vector<PrefEntry> expected = {{"B", PrefValue(std::string("upper"))},
                                             {"a", PrefValue(0.5f)},
                                             {"b", PrefValue(2)},
                                             {"中", PrefValue(std::string("zh"))}};
    EXPECT_EQ(entries, expected);
    // Stops here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_STREQ(PrefKindName(entries[0].Kind()), "string");
    EXPECT_STREQ(PrefKindName(entries[1].Kind()), "float");
    EXPECT_STREQ(PrefKindName(entries[2].Kind()), "int");
}

struct BrokenCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Leaves something at the store's path that is no store of ours.
    std::function<void(const fs::path& file)> make;
};

// GoogleTest finds this by the argument's type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring a second Test base beside
// the one that comes with PrefStoreTest.
class PrefStoreBrokenFileTest : public PrefStoreTest,
                                public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(PrefStoreBrokenFileTest, IsMovedAsideAndAFreshStoreStarted) {
    GetParam().make(File());
    // Taken before the store is opened, as the path holds a different file afterwards.
    const std::string bytes = ReadBytes(File());
    const fs::path wal = File().string() + "-wal";
    // Empty when the case leaves no WAL; the check on the moved WAL is then skipped.
    const std::optional<std::string> walBytes =
        fs::exists(wal) ? std::optional(ReadBytes(wal)) : std::nullopt;

    // Starts after the file is made, because some cases use a PrefStore to build it and its log
    // lines must not count here.
    LogCapture log;
    {
        PrefStore store(File());
        EXPECT_FALSE(store.InMemory());
        // The fresh store takes the original path; only the broken file changes its name.
        EXPECT_EQ(store.Path(), File());
        EXPECT_TRUE(store.Entries().empty());
        EXPECT_TRUE(store.SetInt("[-GEM_COUNT-]", 12));
    }

    const auto broken = BrokenFiles(mDir);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(ReadBytes(broken[0]), bytes);
    if (walBytes) {
        EXPECT_EQ(ReadBytes(broken[0].string() + "-wal"), *walBytes);
    }
    const auto errors = Errors(log);
    // One error for the whole move, and it must name both the old place and the new one, so the
    // player can find the file.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(Quoted(File())), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find(Quoted(broken[0])), std::string::npos) << errors[0].text;

    // The fresh store is a real one: it keeps its value and opens without complaint.
    log.Clear();
    EXPECT_EQ(PrefStore(File()).GetInt("[-GEM_COUNT-]"), 12);
    EXPECT_TRUE(Errors(log).empty());
    EXPECT_EQ(BrokenFiles(mDir).size(), 1u);
}

// Repeatable noise: the same size and seed give the same bytes, which lets a test build the
// expected content again. Unsigned arithmetic wraps by definition. The byte comes from bits 16 to
// 23, since the low bits of such a generator repeat in short cycles. Seed 1 becomes 1103527590,
// shifted down 16838, so the first byte is 0xC6.
std::string Garbage(size_t size, unsigned seed) {
    std::string out(size, '\0');
    for (auto& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return out;
}

// The cases run from files that are no database at all, through sound databases that are not
// usable as this store, to a store damaged behind its header and files with a WAL left beside
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefStoreBrokenFileTest,
    ::testing::Values(
        BrokenCase{"Garbage", [](const fs::path& f) { WriteBytes(f, Garbage(8192, 1)); }},
        BrokenCase{"Text", [](const fs::path& f) { WriteBytes(f, "gems=12\nlevel=3\n"); }},
        BrokenCase{"DamagedHeader",
                   [](const fs::path& f) {
                       // The length of 16 keeps the zero that ends SQLite's signature. With 4080
                       // bytes of noise the file is 4096 bytes long, so it passes for SQLite by
                       // its first bytes only.
                       WriteBytes(f, std::string("SQLite format 3\0", 16) + Garbage(4080, 2));
                   }},
        BrokenCase{"OtherDatabase",
                   [](const fs::path& f) {
                       // SQLite opens this file without complaint, so it has to be turned down for
                       // what it holds, not for damage.
                       RawExec(f,
                               "CREATE TABLE scores(name TEXT, score INTEGER);"
                               "INSERT INTO scores VALUES('a', 1)");
                   }},
        BrokenCase{"NewerVersion",
                   [](const fs::path& f) {
                       // The temporary store closes at the end of this statement, before RawExec
                       // changes the version in its file.
                       PrefStore(f).SetInt("gems", 1);
                       RawExec(f, "PRAGMA user_version = 99");
                   }},
        BrokenCase{"DamagedPages",
                   [](const fs::path& f) {
                       {
                           // 400 texts of 200 bytes make 80000 bytes, enough to spread over many
                           // pages. The block closes the store before the file is read and
                           // overwritten.
                           PrefStore store(f);
                           for (int i = 0; i < 400; ++i)
                               store.SetString(fmt::format("key{}", i), std::string(200, 'v'));
                       }
                       // Keep the header, scramble the b-tree pages behind it.
                       std::string bytes = ReadBytes(f);
                       ASSERT_GT(bytes.size(), 8192u);
                       // Noise exactly as long as what follows the first 4096 bytes, so the file
                       // keeps its size: of 12288 bytes, the last 8192 would be replaced. A
                       // shorter or longer file would be another kind of damage.
                       const std::string junk = Garbage(bytes.size() - 4096, 3);
                       bytes.replace(4096, junk.size(), junk);
                       WriteBytes(f, bytes);
                   }},
        // A WAL file beside a broken store goes aside with it, untouched: SQLite would
        // otherwise claim it and delete it on close.
        BrokenCase{"GarbageWithStaleWal",
                   [](const fs::path& f) {
                       WriteBytes(f, Garbage(4096, 4));
                       WriteBytes(f.string() + "-wal", Garbage(1000, 5));
                   }},
        BrokenCase{"DamagedHeaderWithStaleWal",
                   [](const fs::path& f) {
                       WriteBytes(f, std::string("SQLite format 3\0", 16) + Garbage(4080, 6));
                       WriteBytes(f.string() + "-wal", Garbage(1000, 7));
                   }},
        BrokenCase{"EmptyWithStaleWal",
                   [](const fs::path& f) {
                       // SQLite takes a file of no bytes for a new, empty database, so only the
                       // WAL beside it shows that something was here before.
                       WriteBytes(f, "");
                       WriteBytes(f.string() + "-wal", Garbage(1000, 8));
                   }}),
    [](const ::testing::TestParamInfo<BrokenCase>& c) { return std::string(c.param.name); });

// Two moves shortly after one another, so a name that merely repeated the first would overwrite
// the file already rescued.
TEST_F(PrefStoreTest, EveryMoveAsideGetsItsOwnName) {
    LogCapture log;
    WriteBytes(File(), Garbage(4096, 10));
    PrefStore(File()).SetInt("first", 1);
    // Overwrites the store that the line above created, which makes the path broken for a second
    // time.
    WriteBytes(File(), Garbage(4096, 11));
    PrefStore(File()).SetInt("second", 2);

    const auto broken = BrokenFiles(mDir);
    ASSERT_EQ(broken.size(), 2u);
    std::vector<std::string> contents = {ReadBytes(broken[0]), ReadBytes(broken[1])};
    // The names need not sort in the order of the moves, so the contents are compared as a sorted
    // set.
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {Garbage(4096, 10), Garbage(4096, 11)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
    EXPECT_EQ(Errors(log).size(), 2u);
}

TEST_F(PrefStoreTest, FolderInThePlaceOfTheFileIsMovedAside) {
    fs::create_directories(File());
    WriteBytes(File() / "note.txt", "keep me");
    LogCapture log;

    // The folder is moved as a whole, with the note still inside, and a file store takes its
    // place.
    EXPECT_FALSE(PrefStore(File()).InMemory());
    const auto broken = BrokenFiles(mDir);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(ReadBytes(broken[0] / "note.txt"), "keep me");
    EXPECT_EQ(Errors(log).size(), 1u);
}

TEST_F(PrefStoreTest, FolderThatCannotBeMadeFallsBackToMemory) {
    // A regular file where a folder should be: no one, not even root, can create below it.
    WriteBytes(mDir / "blocker", "x");
    const fs::path dir = mDir / "blocker" / "data";
    LogCapture log;

    PrefStore store(dir / PrefStore::kFileName);
    EXPECT_TRUE(store.InMemory());
    // The message must name the folder that could not be made, as that is what the player has to
    // put right.
    EXPECT_TRUE(log.Contains(LogLevel::Error, dir.string()));
    EXPECT_TRUE(store.SetInt("[-GEM_COUNT-]", 3));
    EXPECT_TRUE(store.SetString("小狗", "汪"));
    EXPECT_EQ(store.GetInt("[-GEM_COUNT-]"), 3);
    EXPECT_EQ(store.GetString("小狗"), "汪");
    EXPECT_EQ(store.Entries().size(), 2u);

    // The same failure by way of the default store. The calls below must reach one and the same
    // object: a new memory store per call would lose "k".
    PrefStore::SetDataDir(dir);
    EXPECT_TRUE(PrefStore::Default().InMemory());
    EXPECT_TRUE(PrefStore::Default().SetInt("k", 1));
    EXPECT_EQ(PrefStore::Default().GetInt("k"), 1);
}

TEST_F(PrefStoreTest, FailedWriteLogsAndKeepsTheOldValue) {
    PrefStore store(File());
    ASSERT_TRUE(store.SetInt("gems", 5));

    // Another copy of the game holding the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for a first write and block
    // nothing yet. Readers are still let in, which is why the old value can be read below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        EXPECT_FALSE(store.SetInt("gems", 6));
        EXPECT_FALSE(store.DeleteKey("gems"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "'gems'"));
        EXPECT_EQ(store.GetInt("gems"), 5);
    }
    // Gives the lock back. The store must then accept the write it refused before: one failure
    // does not shut it for good.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(store.SetInt("gems", 6));
    EXPECT_EQ(PrefStore(File()).GetInt("gems"), 6);
}

TEST_F(PrefStoreTest, ThreadsShareOneStore) {
    PrefStore store(File());
    constexpr int kThreads = 4;
    constexpr int kWrites = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop changes it while the threads run.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = fmt::format("t{}_{}", t, i);
                store.SetInt(key, i);
                // Each thread has keys of its own, such as "t2_17", so no other thread can account
                // for a wrong value here.
                if (store.GetInt(key, -1) != i) ADD_FAILURE() << key;
                // Called only so that a full listing overlaps with the writes of other threads;
                // the result is not needed.
                store.Entries();
            }
        });
    }
    for (auto& th : threads) th.join();
    // 4 threads with 150 keys each make 600 entries; fewer would mean a lost write.
    EXPECT_EQ(store.Entries().size(), static_cast<size_t>(kThreads * kWrites));
}

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
    void Set(const char* name, const char* value) {
        // Only the first change of a name saves its value. Later ones, as in a loop over cases,
        // would save a value set by the test itself.
        if (!mSaved.contains(name)) {
            const char* old = std::getenv(name);
            // Keeps "not set" apart from "set to nothing", so that each is put back as it was.
            mSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // Each name here is already in mSaved, so Set adds nothing to the map while it is being
        // walked.
        for (const auto& [name, value] : mSaved)
            Set(name.c_str(), value ? value->c_str() : nullptr);
    }

private:
    std::map<std::string, std::optional<std::string>> mSaved;
};

TEST_F(PrefStoreTest, DataDirFollowsOverrideThenEnvironment) {
    struct Case {
        const char* override;
        const char* puppy;
        const char* xdg;
        const char* expected;
    };
    // A null pointer stands for "not set". The first filled column wins, and an empty
    // PUPPY_DATA_DIR counts as not set, so the fourth row falls through to the XDG folder.
    const Case cases[] = {
        {nullptr, "/p", "/x", "/p"},
        {"/o", "/p", "/x", "/o"},
        {nullptr, nullptr, "/x", "/x/puppyyard"},
        {nullptr, "", "/x", "/x/puppyyard"},
        // XDG says a relative path is to be ignored.
        {nullptr, nullptr, "relative", "/h/.local/share/puppyyard"},
        {nullptr, nullptr, "", "/h/.local/share/puppyyard"},
        {nullptr, nullptr, nullptr, "/h/.local/share/puppyyard"},
    };
    ScopedEnv env;
    env.Set("HOME", "/h");
    for (const Case& c : cases) {
        env.Set("PUPPY_DATA_DIR", c.puppy);
        env.Set("XDG_DATA_HOME", c.xdg);
        // An empty path clears the override. The third row depends on it: the "/o" of the row
        // before would otherwise still win.
        PrefStore::SetDataDir(c.override ? c.override : "");
        EXPECT_EQ(PrefStore::DataDir(), fs::path(c.expected))
            << (c.override ? c.override : "-") << " " << (c.puppy ? c.puppy : "-") << " "
            << (c.xdg ? c.xdg : "-");
    }
}

TEST_F(PrefStoreTest, DefaultStoreOpensInTheDataDirAndFollowsIt) {
    ScopedEnv env;
    env.Set("PUPPY_DATA_DIR", (mDir / "env").c_str());
    PrefStore& store = PrefStore::Default();
    EXPECT_EQ(store.Path(), mDir / "env" / PrefStore::kFileName);
    // Zero, so that a read with the default -1 can tell a stored value from a missing one.
    store.SetInt("where", 0);

    PrefStore::SetDataDir(mDir / "a");
    // Changing the folder reopens the same object, so a reference taken earlier stays usable and
    // follows along.
    EXPECT_EQ(&PrefStore::Default(), &store);
    EXPECT_EQ(PrefStore::Default().Path(), mDir / "a" / PrefStore::kFileName);
    EXPECT_EQ(PrefStore::Default().GetInt("where", -1), -1);
    PrefStore::Default().SetInt("where", 1);

    PrefStore::SetDataDir(mDir / "b");
    EXPECT_EQ(PrefStore::Default().GetInt("where", -1), -1);
    // Returning to a folder finds its values again: each folder has its own file and a switch
    // discards nothing.
    PrefStore::SetDataDir(mDir / "a");
    EXPECT_EQ(PrefStore::Default().GetInt("where", -1), 1);

    // Back to the environment's folder.
    PrefStore::ResetDefault();
    EXPECT_EQ(PrefStore::Default().GetInt("where", -1), 0);
    EXPECT_TRUE(fs::exists(mDir / "b" / PrefStore::kFileName));
}

}  // namespace
}  // namespace engine
