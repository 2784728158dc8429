// A store the player may not read, or may not write, is still the player's progress: it is
// never moved aside. These run the store in a child process as an unprivileged user (root
// reads and writes anything), so the real permission checks of the system decide.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kSkip = 77;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ChildRun {
    bool skipped = false;
    std::string output;
};

// Runs `body` in a child that has dropped root to the unprivileged "nobody" (65534); its
// text comes back through a pipe.
ChildRun RunAsPlayer(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {true, "no pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                               setuid(65534) != 0 || geteuid() == 0))
            _exit(kSkip);
        const std::string out = body();
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    ChildRun run;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) run.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.skipped = WIFEXITED(status) && WEXITSTATUS(status) == kSkip;
    return run;
}

struct PermissionCase {
    const char* label;
    mode_t fileMode;
    // What the player's run must show: the saved value read (or the default), and a line.
    int seen;
    const char* says;
};

void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << c.label;
}

class PrefStorePermissionTest : public ::testing::TestWithParam<PermissionCase> {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "prefperm-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        mDir = tmpl;
        {
            PrefStore store(mDir / PrefStore::kFileName);
            ASSERT_FALSE(store.InMemory());
            ASSERT_TRUE(store.SetInt("gems", 42));
        }
        // The folder: the player may look in but not write (owned by another user when the
        // test runs as root, read-only to its owner otherwise).
        fs::permissions(mDir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        if (geteuid() != 0) fs::permissions(mDir, fs::perms::owner_write, fs::perm_options::remove);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(mDir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(mDir, ec);
    }
    fs::path mDir;
};

TEST_P(PrefStorePermissionTest, TheFileIsLeftWhereItIsAndThePlayerToldWhy) {
    const PermissionCase& c = GetParam();
    const fs::path file = mDir / PrefStore::kFileName;
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    const std::string before = ReadBytes(file);

    const ChildRun run = RunAsPlayer([&] {
        Log::SetConsole(false);
        LogCapture log;
        PrefStore store(file);
        const int seen = store.GetInt("gems", -1);
        // Play goes on from memory: a change holds for the session.
        const bool wrote = store.SetInt("gems", 50) && store.GetInt("gems") == 50;
        std::string lines;
        for (const auto& l : log.Lines()) lines += l.text + "\n";
        return fmt::format("{} {} {}\n{}", seen, store.InMemory(), wrote, lines);
    });
    if (run.skipped) GTEST_SKIP() << "cannot drop to an unprivileged user here";

    const auto nl = run.output.find('\n');
    ASSERT_NE(nl, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(0, nl), fmt::format("{} true true", c.seen)) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("changes will not be kept"), std::string::npos) << run.output;

    // Nothing was moved, replaced or written.
    EXPECT_EQ(ReadBytes(file), before);
    for (const auto& e : fs::directory_iterator(mDir))
        EXPECT_EQ(e.path().filename(), PrefStore::kFileName) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefStorePermissionTest,
    ::testing::Values(PermissionCase{"Unreadable", 0, -1, "cannot be read by this player"},
                      PermissionCase{"ReadOnlyFileAndFolder", 0644, 42, "its 1 saved values"},
                      PermissionCase{"WritableFileInReadOnlyFolder", 0666, 42,
                                     "its 1 saved values"}),
    [](const ::testing::TestParamInfo<PermissionCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace engine
