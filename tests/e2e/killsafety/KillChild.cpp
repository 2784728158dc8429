// The harness's child as a program of its own, for starts from cold: opens the store in the
// folder it is given, recovers, says what it found, then buys, places, sells and unlocks
// until it is killed (or a held building ends its page).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "KillSafety.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: building_kill_child DATA_DIR SEED\n");
        return 2;
    }
    return killsafety::RunChild(argv[1], static_cast<unsigned>(std::stoul(argv[2])), STDOUT_FILENO);
}
