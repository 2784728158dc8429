// A killed game loses no write that had returned: a child process writes and reports each
// write, the test kills it at random moments and then looks for every reported write.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder, removed again however the test ends.
struct TempDir {
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "prefstore-kill-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    fs::path path;
};

struct Round {
    std::vector<std::int64_t> reported;
    int status = 0;
};

// Starts the writer, lets it run for `runFor` (counted from its first report when
// `fromFirstWrite`, else from its start), kills it and collects what it reported.
Round RunWriterAndKill(const fs::path& file, std::int64_t first, std::chrono::microseconds runFor,
                       bool fromFirstWrite) {
    Round round;
    // Only the write end reaches the child.
    int fds[2];
    if (pipe(fds) != 0 || fcntl(fds[0], F_SETFD, FD_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return round;
    }
    const std::string writer = std::string(PUPPY_TEST_BIN_DIR) + "/test_engine_store_writer";
    const std::string firstArg = std::to_string(first);
    const std::string fdArg = std::to_string(fds[1]);
    const char* args[] = {writer.c_str(), file.c_str(), firstArg.c_str(), fdArg.c_str(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        execv(writer.c_str(), const_cast<char* const*>(args));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        ADD_FAILURE() << "fork failed";
        return round;
    }
    std::int64_t value;
    if (fromFirstWrite) {
        // Sanitizer builds start slowly; the kill must still land amid the writes.
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 20000) == 1 &&
            read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            round.reported.push_back(value);
    }
    std::this_thread::sleep_for(runFor);
    kill(pid, SIGKILL);
    waitpid(pid, &round.status, 0);

    // The pipe keeps what was written before the kill; read to its end.
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
        round.reported.push_back(value);
    close(fds[0]);
    return round;
}

TEST(PrefStoreKillTest, EveryReportedWriteSurvivesSigkill) {
    const TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path file = dir.path / PrefStore::kFileName;

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> runForUs(0, 30000);
    std::bernoulli_distribution fromFirstWrite(0.75);
    constexpr int kRounds = 40;
    std::int64_t next = 0;
    std::int64_t total = 0;

    for (int r = 0; r < kRounds; ++r) {
        // The other rounds' kills may land while the child is still opening, or creating,
        // the store.
        const bool amidWrites = fromFirstWrite(rng);
        const Round round =
            RunWriterAndKill(file, next, std::chrono::microseconds(runForUs(rng)), amidWrites);
        // Guards against a writer that never got to write: the round would prove nothing.
        ASSERT_TRUE(!amidWrites || !round.reported.empty()) << "round " << r;
        ASSERT_TRUE(WIFSIGNALED(round.status) && WTERMSIG(round.status) == SIGKILL)
            << "round " << r << ": the writer ended by itself, status " << round.status;

        LogCapture log;
        const PrefStore store(file);
        ASSERT_FALSE(store.InMemory());
        for (const std::int64_t i : round.reported) {
            const std::string key = fmt::format("k{}", i);
            switch (i % 3) {
                case 0:
                    ASSERT_EQ(store.GetInt(key, -1), static_cast<int>(i)) << "round " << r;
                    break;
                case 1:
                    ASSERT_EQ(store.GetFloat(key, -1.f), static_cast<float>(i) * 0.5f)
                        << "round " << r;
                    break;
                default:
                    ASSERT_EQ(store.GetString(key), fmt::format("value {}", i)) << "round " << r;
                    break;
            }
        }
        if (!round.reported.empty()) {
            EXPECT_GE(store.GetInt("counter", -1), static_cast<int>(round.reported.back()))
                << "round " << r;
            next = round.reported.back() + 1;
        }
        total += static_cast<std::int64_t>(round.reported.size());
        // A kill must never leave a file the store refuses.
        for (const auto& line : log.Lines())
            ASSERT_NE(line.level, LogLevel::Error) << "round " << r << ": " << line.text;
    }
    RecordProperty("reported_writes", std::to_string(total));
}

}  // namespace
}  // namespace engine
