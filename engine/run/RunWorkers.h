#pragma once
// How many threads a run may use and how much picture memory they may hold.

#include <cstdint>

namespace vellumark {

struct RunWorkers {
    // Threads that read, decode and encode beside the window's thread; 1 (or
    // less) keeps the whole run on the window's thread.
    int count = 1;
    // Bytes of streams and pictures the workers may hold at once; one picture
    // is always allowed, so that a picture larger than the budget still goes.
    uint64_t memoryBudget = 0;
};

// One worker per core this process may run on, and a quarter of the physical
// memory, so that a folder of very large photos never drives the machine into
// swapping.
RunWorkers RunWorkersForThisMachine();

} // namespace vellumark
