#include "engine/run/RunWorkers.h"

#include <sched.h>
#include <thread>
#include <unistd.h>

namespace vellumark {

namespace {

int UsableCores()
{
    // The cores this process may run on, which a container or taskset may
    // make fewer than the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

uint64_t PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return uint64_t {1} << 30;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

} // namespace

RunWorkers RunWorkersForThisMachine() { return {UsableCores(), PhysicalMemory() / 4}; }

} // namespace vellumark
