// Real SIGKILLs at random moments of a child process that buys, places, sells and unlocks
// over the real save file. After every kill the next start's recovery must leave the gems and
// what they bought worth exactly what the round began with: nothing lost, nothing free.
// One start in ten is the harness program started from cold; the others are forks of this
// test made while it holds no store open, so each opens the save file afresh as a start does.
// PUPPY_KILLS sets the number of kills.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "KillSafety.h"
#include "engine/store/PrefStore.h"
#include "game_model/GameManager.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using killsafety::kStartGems;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultKills = 300;  // each start costs several times as much there
#else
constexpr int kDefaultKills = 1000;
#endif
constexpr int kKillsPerRound = 10;  // then a fresh store, so unlocks keep happening

int KillCount() {
    const char* v = std::getenv("PUPPY_KILLS");
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : kDefaultKills;
}

struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string buffer;

    Child(const fs::path& dir, unsigned seed, bool cold) {
        int fds[2];
        if (pipe(fds) != 0) return;
        out = fds[0];
        if (!cold) {
            pid = fork();
            if (pid == 0) {
                close(fds[0]);
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, STDERR_FILENO);
                dup2(null, STDOUT_FILENO);
                _exit(killsafety::RunChild(dir.string(), seed, fds[1]));
            }
            close(fds[1]);
            return;
        }
        posix_spawn_file_actions_t acts;
        posix_spawn_file_actions_init(&acts);
        posix_spawn_file_actions_adddup2(&acts, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&acts, fds[0]);
        posix_spawn_file_actions_addopen(&acts, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string exe = std::string(PUPPY_TEST_BIN_DIR) + "/building_kill_child";
        const std::string d = dir.string(), s = std::to_string(seed);
        char* args[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(d.c_str()),
                        const_cast<char*>(s.c_str()), nullptr};
        if (posix_spawn(&pid, exe.c_str(), &acts, nullptr, args, environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&acts);
        close(fds[1]);
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }

    // The child's READY line; empty when it ended or went silent first.
    std::string ReadyLine() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            const size_t nl = buffer.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                if (line.rfind("READY ", 0) == 0) return line;
                continue;
            }
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) continue;
            char chunk[512];
            const ssize_t n = read(out, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer.append(chunk, size_t(n));
        }
        return {};
    }

    // Kills it (when it still runs) and says how it ended.
    int KillAndWait() {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};

// Recovery in this process, then the round's worth, once no child runs.
killsafety::Worth SettledWorth(const fs::path& dir, std::string& fault) {
    engine::PrefStore::SetDataDir(dir);
    killsafety::Recover();
    const killsafety::Worth w = killsafety::ReadWorth(fault);
    engine::PrefStore::ResetDefault();
    return w;
}

TEST(BuildingKills, KillsWhileBuyingPlacingSellingAndUnlockingLoseNoGemsAndGiveNothingFree) {
    const int wanted = KillCount();
    const fs::path root = fs::path(PUPPY_TEST_BIN_DIR) / "kill-safety";
    std::mt19937 rng(20261228);
    int kills = 0, heldEnds = 0, starts = 0, round = 0;
    int foundBuilding = 0, foundUnlock = 0;
    while (kills < wanted) {
        const fs::path dir = root / ("round" + std::to_string(round++));
        fs::remove_all(dir);
        engine::PrefStore::SetDataDir(dir);
        game_model::GameManager::Instance().SetGemCount(kStartGems);
        engine::PrefStore::ResetDefault();

        for (int k = 0; k < kKillsPerRound && kills < wanted; ++starts) {
            Child child(dir, rng(), starts % 10 == 0);
            ASSERT_GT(child.pid, 0) << "the harness child did not start";
            // One kill in ten lands during the start itself, before or inside its recovery.
            const bool early = rng() % 10 == 0;
            const int delayUs = int(rng() % (early ? 3000 : 4000));
            if (!early) {
                const std::string line = child.ReadyLine();
                ASSERT_FALSE(line.empty()) << "start " << starts << " gave no READY line";
                std::istringstream in(line.substr(6));
                int gems = -1, buildings = -1, puppies = -1;
                std::string found, fault;
                in >> gems >> buildings >> puppies >> found >> fault;
                ASSERT_EQ(fault, "ok") << line;
                ASSERT_GE(gems, 0) << line;
                ASSERT_EQ(gems + buildings + puppies, kStartGems)
                    << "after kill " << kills << " (round " << round << "): " << line;
                foundBuilding += found.find('b') != std::string::npos;
                foundUnlock += found.find('u') != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            const int status = child.KillAndWait();
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
                ++kills;
                ++k;
            } else {
                // The only way out on its own: a held building ends the page.
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
                ++heldEnds;
            }
        }
        std::string fault;
        const killsafety::Worth w = SettledWorth(dir, fault);
        EXPECT_EQ(fault, "");
        ASSERT_EQ(w.Total(), kStartGems) << "at the end of round " << round;
        fs::remove_all(dir);
    }
    std::cout << kills << " kills over " << starts << " starts; a building step was found "
              << foundBuilding << " times, an unlock " << foundUnlock << " times; " << heldEnds
              << " pages ended holding a building\n";
}

}  // namespace
