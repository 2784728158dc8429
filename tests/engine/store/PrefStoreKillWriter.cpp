// Writes to a store without end, telling the parent over a pipe about every write that has
// returned, until the parent kills it. Used by the kill test of the preference store.
//   test_engine_store_writer STORE_FILE FIRST_INDEX REPORT_FD
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "engine/store/PrefStore.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    engine::PrefStore store(argv[1]);
    if (store.InMemory()) return 3;
    const std::int64_t first = std::strtoll(argv[2], nullptr, 10);
    const int fd = std::atoi(argv[3]);
    for (std::int64_t i = first;; ++i) {
        const std::string key = fmt::format("k{}", i);
        bool ok = false;
        // All three kinds, so each one's write path is killed mid-way at some point.
        switch (i % 3) {
            case 0:
                ok = store.SetInt(key, static_cast<int>(i));
                break;
            case 1:
                ok = store.SetFloat(key, static_cast<float>(i) * 0.5f);
                break;
            default:
                ok = store.SetString(key, fmt::format("value {}", i));
                break;
        }
        ok = ok && store.SetInt("counter", static_cast<int>(i));
        if (!ok) return 4;
        // Eight bytes is far below PIPE_BUF, so each report arrives whole or not at all.
        if (write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) return 5;
    }
}
