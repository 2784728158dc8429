#pragma once
// Counts calls of the global operator new, for the frame benchmarks and the steady-state
// guard. Linking AllocCounter.cpp into an executable replaces the global operator new and
// delete there; nothing else changes. The GL driver allocates with malloc from its own C code
// and on its own threads, so a count taken on the main thread around a frame is the game's,
// plus whatever the renderer (ours) and a shader compile (LLVM, C++) ask of operator new.
#include <cstdint>

namespace bench::allocs {

// Calls of operator new (any form) made by the calling thread since it began.
int64_t ThisThread() noexcept;
// Calls of operator new made by every thread of the process.
int64_t All() noexcept;

// Calls on this thread between its construction and Count().
class Scope {
public:
    Scope() noexcept : mStart(ThisThread()) {}
    int64_t Count() const noexcept { return ThisThread() - mStart; }

private:
    int64_t mStart;
};

}  // namespace bench::allocs
